// The page around the game: loading, the veil whose first click starts the sound, the picture
// fitted to any screen, the pointer lock of the game run and what a lost one costs (nothing),
// touch steering, full screen, the end screen, the offline cache, the frame figures, and the
// mazes of a link's fragment and of the day, the data packages, and a new build found online.
"use strict";

var orvandelPage = (function () {
  var canvas = document.getElementById("canvas");
  var stage = document.getElementById("stage");
  var byId = function (id) { return document.getElementById(id); };
  var show = function (id, shown) { byId(id).hidden = !shown; };

  var canvasWidth = 640;
  var canvasHeight = 480;
  var wholeScaleSlack = 1 / 8;   // a whole scale is used when it leaves at most this much unused
  var tapTravel = 10;            // CSS pixels a finger may move and still tap
  var noticeMs = 6000;
  var pageTitle = document.title;

  // Figures read by the page test: times are performance.now() milliseconds since navigation.
  var stats = {
    firstFrame: null, frames: 0, work: [], latency: [],
    dataBytes: 0, ready: null, restReady: null, started: null, ended: null, exitStatus: null,
  };
  var wokeAt = null;
  var pendingInput = null;   // the time stamp of the oldest input not yet answered by a frame

  // The state of the page around the game.
  var started = false;       // the first click has been taken
  var steering = false;      // the game run hides the cursor: the light follows relative motion
  var pointerChanged = false;
  var everLocked = false;    // a lock was granted once: a refusal later is only for now
  var realPointer = false;   // Pointer Lock is refused here: the light follows the real pointer
  var paused = false;        // the lock or the focus went away during a level
  var lastInput = "mouse";   // "touch" once a finger was used, until the mouse is used again
  var coarse = (window.matchMedia && window.matchMedia("(pointer: coarse)").matches) ||
               (navigator.maxTouchPoints > 0 && !(window.matchMedia && window.matchMedia("(pointer: fine)").matches));
  var touchPlayer = function () { return coarse || lastInput === "touch"; };
  // A touch player's Leave button needs its own room beside the picture: the fit may change.
  var inputIs = function (kind) {
    if (lastInput === kind) return;
    lastInput = kind;
    fit();
  };
  var word = function () { return touchPlayer() ? "Tap" : "Click"; };

  var noteInput = function (e) {
    if (pendingInput === null) pendingInput = e.timeStamp;
  };
  ["mousemove", "mousedown", "mouseup", "keydown", "keyup", "touchstart", "touchmove", "touchend"].forEach(function (type) {
    document.addEventListener(type, noteInput, { capture: true, passive: true });
  });

  // -- the Data ----------------------------------------------------------------------------------
  // The title's first frame needs only the start package (the ten pictures the game loads at
  // start, fetched at once, beside the program); a touch screen also gets the touch package, its
  // own two of them. The rest (theme, slides, levels, sounds) is fetched after the first frame
  // and written into the game's files whole. Until it is there the game runs nothing but the
  // title under the veil, and the one file the title asks for from it, the theme, is read
  // when it has arrived: the first click that starts the game waits for the rest, so the game
  // finds every file of the Data as if it had all been there from the start.
  var firstPackages = coarse ? ["start", "touch"] : ["start"];
  var restFiles = {};
  orvandelPackages.files("rest").forEach(function (f) { restFiles[f] = true; });
  var restReady = false;
  var restFailed = null;
  var restShare = 0;          // the part of the rest downloaded, 0..1
  var afterRest = [];         // called once the rest is in place
  var whenRest = function (f) { if (restReady) f(); else afterRest.push(f); };
  var firstBytes = 0;
  var firstGot = {};
  firstPackages.forEach(function (name) { firstBytes += orvandelPackages.size(name); firstGot[name] = 0; });
  var firstProgress = function (name) {
    return function (bytes) {
      firstGot[name] = bytes;
      var done = 0;
      firstPackages.forEach(function (n) { done += firstGot[n]; });
      if (!restBeforeMain) loadingShown(firstBytes ? Math.min(1, done / firstBytes) : 0);
    };
  };
  var loadingShown = function (part) {
    byId("loading-bar").style.width = 100 * part + "%";
    byId("loading-text").textContent = "Loading… " + Math.round(100 * part) + " %";
  };
  // Fetched at once, beside the program's own download.
  var firstData = Promise.all(firstPackages.map(function (name) { return orvandelPackages.fetch(name, firstProgress(name)); }));
  var loadFailed = function (e) {
    byId("loading-text").textContent = "The game's files could not be loaded (" + (e && e.message || e) + "). Reload to try again.";
    show("loading", true);
    setVeil(null);
  };
  var writeFirstData = function () {
    Module.addRunDependency("orvandel-data");
    firstData.then(function (buffers) {
      buffers.forEach(function (buffer, i) { orvandelPackages.write(Module.FS, firstPackages[i], buffer); });
      stats.dataBytes = firstBytes;
      byId("loading-bar").style.width = "100%";
      Module.removeRunDependency("orvandel-data");
    }, loadFailed);
  };
  var restAsked = false;
  var restBeforeMain = false;   // a pack's own story is read as the game starts: the rest comes first
  var fetchRest = function () {
    if (restAsked) return;
    restAsked = true;
    orvandelPackages.fetch("rest", function (bytes, total) {
      restShare = total ? bytes / total : 0;
      waitingText();
      if (restBeforeMain && stats.firstFrame === null) loadingShown(restShare);
    }).then(function (buffer) {
      orvandelPackages.write(Module.FS, "rest", buffer);
      restReady = true;
      stats.restReady = performance.now();
      if (restBeforeMain) loadingShown(1);
      if (window.orvandelAfterData) window.orvandelAfterData(Module);   // the page test's hook
      afterRest.splice(0).forEach(function (f) { f(); });
    }, function (e) {
      restFailed = e;
      loadFailed(e);
    });
  };
  // The theme is read by the sound engine (sound/audio_web.cpp) as the title starts: a read of a
  // file of the rest before it has arrived is answered when it has, and only then is it known
  // whether the file is there (the sound log says so then).
  var holdReads = function (audio) {
    var read = null;
    var decode = null;
    var held = function (name) { return !restReady && restFiles[name.charAt(0) === "/" ? name : "/" + name]; };
    var heldRead = function (name) { return held(name) ? { orvandelHeld: name } : read(name); };
    var heldDecode = function (bytes, done) {
      if (!bytes || !bytes.orvandelHeld) { decode(bytes, done); return; }
      var log = Module.orvandelSoundLog || [];
      var entry = log.length && log[log.length - 1].file === bytes.orvandelHeld ? log[log.length - 1] : {};
      entry.found = undefined;
      whenRest(function () {
        var real = read(bytes.orvandelHeld);
        entry.found = real !== null;
        decode(real, done);
      });
    };
    // the engine sets its own read and decode after it is made: they are kept under these
    Object.defineProperty(audio, "read", { configurable: true, get: function () { return heldRead; },
                                           set: function (f) { read = f; } });
    Object.defineProperty(audio, "decode", { configurable: true, get: function () { return heldDecode; },
                                             set: function (f) { decode = f; } });
  };

  var noticeTimer = null;
  var notice = function (text, lasting) {
    byId("notice").textContent = text;
    show("notice", true);
    clearTimeout(noticeTimer);
    if (!lasting) noticeTimer = setTimeout(function () { show("notice", false); }, noticeMs);
  };

  // -- fitting the picture ------------------------------------------------------------------
  // The largest 4:3 box in the page (or the screen). Counted in device pixels, so a whole scale
  // is pixel for pixel on the screen; otherwise the picture is scaled crisp (pixelated), to a
  // whole number of device pixels, so pointer positions map through it exactly. The page's
  // buttons never cover it: where the box leaves them no band beside or above it (a window of
  // 4:3, which the picture fills), the box is chosen for the window less a band along its top,
  // and the picture sits below that band.
  var scaleFor = function (width, height) {
    var dpr = window.devicePixelRatio || 1;
    var largest = Math.max(0, Math.min(width / canvasWidth, height / canvasHeight) * dpr);
    var whole = Math.floor(largest);
    var scale = whole >= 1 && whole >= largest * (1 - wholeScaleSlack) ? whole : largest;
    return { width: Math.floor(canvasWidth * scale) / dpr, height: Math.floor(canvasHeight * scale) / dpr };
  };
  var fit = function () {
    var width = stage.clientWidth || window.innerWidth;
    var height = stage.clientHeight || window.innerHeight;
    var band = 0;
    var shown = scaleFor(width, height);
    if (!buttonsFit((width - shown.width) / 2, (height - shown.height) / 2)) {
      band = buttonsBand();
      shown = scaleFor(width, height - band);
    }
    // Through properties of the stage: emscripten's SDL sets or clears the canvas's own size at
    // every mode set and full-screen change, and its own is taken away again here.
    canvas.style.removeProperty("width");
    canvas.style.removeProperty("height");
    stage.style.setProperty("--canvas-width", shown.width + "px");
    stage.style.setProperty("--canvas-height", shown.height + "px");
    stage.style.setProperty("--band", band + "px");
    show("hint", coarse && height > width);
    var beside = (width - shown.width) / 2;
    var above = band + (height - band - shown.height) / 2;
    placeLeaveButton(width, height, beside, above, shown.height);
    placeCorner(beside, above);
  };
  // The page's buttons of the top right corner: in the band at the picture's right, stacked when
  // the band is too narrow for a row, else above the picture. Their sizes are taken while they
  // are shown and kept, so a level, which hides them, keeps the scale of the menus around it.
  var cornerMargin = 6;
  var cornerButtons = ["update-button", "day-button", "fullscreen-button"];
  var buttonSizes = {};
  var cornerSize = function () {
    var row = 0, column = 0, height = 0, count = 0;
    cornerButtons.forEach(function (id) {
      var b = byId(id);
      if (b.offsetWidth > 0) buttonSizes[id] = { width: b.offsetWidth, height: b.offsetHeight };
      var size = buttonSizes[id];
      // the notice of a new version counts while it is there; the others always
      if (!size || (id === "update-button" && b.hidden)) return;
      row += size.width;
      column = Math.max(column, size.width);
      height = Math.max(height, size.height);
      count++;
    });
    return { row: row + cornerMargin * Math.max(0, count - 1), column: column, height: height };
  };
  // The touch player's way out of a level: beside the picture, above it where there is room, else
  // in the band at its left. Never in a corner, where a phone keeps its own gestures, and of a
  // size a finger finds.
  var leaveSize = { width: 96, height: 44, gap: 8 };
  var buttonsFit = function (beside, above) {
    var corner = cornerSize();
    var cornerFits = beside >= corner.column + 2 * cornerMargin || above >= corner.height + 2 * cornerMargin;
    var leaveFits = !touchPlayer() || above >= leaveSize.height + leaveSize.gap || beside >= leaveSize.width + leaveSize.gap;
    return cornerFits && leaveFits;
  };
  var buttonsBand = function () {
    var band = cornerSize().height + 2 * cornerMargin;
    if (touchPlayer()) band = Math.max(band, leaveSize.height + leaveSize.gap);
    return Math.ceil(band);
  };
  var placeCorner = function (beside, above) {
    var corner = byId("corner");
    corner.classList.remove("stacked");
    corner.style.top = cornerMargin + "px";
    if (beside >= corner.offsetWidth + 2 * cornerMargin) return;
    if (above >= corner.offsetHeight + 2 * cornerMargin) {
      corner.style.top = (above - corner.offsetHeight) / 2 + "px";
      return;
    }
    corner.classList.add("stacked");
  };
  var placeLeaveButton = function (width, height, beside, above, shownHeight) {
    var button = byId("leave-button");
    var w = leaveSize.width, h = leaveSize.height, left, top;
    if (above >= h + leaveSize.gap) {
      left = (width - w) / 2;
      top = (above - h) / 2;
    } else {
      left = (beside - w) / 2;
      top = above + (shownHeight - h) / 2;
    }
    button.style.left = left + "px";
    button.style.top = top + "px";
    button.style.width = w + "px";
    button.style.height = h + "px";
  };
  // A window in the middle of a change can report a passing size: fit again once it has settled.
  var refit = function () {
    fit();
    requestAnimationFrame(fit);
    setTimeout(fit, 250);
  };
  window.addEventListener("resize", refit);
  window.addEventListener("orientationchange", refit);
  if (window.ResizeObserver) new ResizeObserver(fit).observe(stage);   // also what the window events miss
  if (window.matchMedia) {
    var dprQuery = window.matchMedia("(resolution: " + (window.devicePixelRatio || 1) + "dppx)");
    if (dprQuery.addEventListener) dprQuery.addEventListener("change", fit);
  }

  var fullscreenChanged = function () {
    if (Module._orvandel_fullscreen_changed) Module._orvandel_fullscreen_changed(document.fullscreenElement ? 1 : 0);
    refit();
  };
  document.addEventListener("fullscreenchange", fullscreenChanged);
  var enterFullscreen = function (full) {
    var pending = null;
    try {
      if (full && document.fullscreenElement !== stage) {
        if (!stage.requestFullscreen || document.fullscreenEnabled === false) throw new Error("none");
        pending = stage.requestFullscreen();
      } else if (!full && document.fullscreenElement) {
        pending = document.exitFullscreen();
      }
    } catch (e) {
      pending = Promise.reject(e);
    }
    if (pending && pending.catch) {
      pending.catch(function () {
        if (full) notice("Full screen is not allowed here.");
        fullscreenChanged();   // the game's own switch follows what really happened
      });
    }
  };
  byId("fullscreen-button").addEventListener("click", function (e) {
    e.stopPropagation();
    enterFullscreen(!document.fullscreenElement);
  });

  // -- the way out of a level by touch: what Esc does, for a player with no keyboard -----------
  var showLeaveButton = function () { show("leave-button", steering && touchPlayer()); };
  byId("leave-button").addEventListener("click", function (e) {
    e.stopPropagation();
    if (Module._orvandel_leave_level) Module._orvandel_leave_level();
  });

  // -- the veil: the first click, and a level waiting for the player to come back ------------
  var setVeil = function (text) {
    if (text === null) {
      show("veil", false);
      return;
    }
    byId("veil-text").textContent = text;
    show("veil", true);
  };
  var audio = function () { return Module.orvandelAudio; };
  var resumeSound = function () {
    var a = audio();
    if (a && a.context.state === "suspended" && !document.hidden) a.context.resume().catch(function () {});
  };
  var startWanted = false;
  var waitingText = function () {
    if (startWanted && !restReady && !restFailed) setVeil("Loading… " + Math.round(100 * restShare) + " %");
  };
  var begin = function () {
    if (!restReady) {
      // the click is kept: the game starts as soon as the rest of its files is there. The sound
      // may start only inside the player's gesture: now, with nothing to play yet.
      resumeSound();
      if (!startWanted) {
        startWanted = true;
        whenRest(begin);
      }
      waitingText();
      return;
    }
    if (started) return;
    started = true;
    stats.started = performance.now();
    setVeil(null);
    resumeSound();
    canvas.focus();
  };
  var pause = function () {
    if (!steering || paused) return;
    paused = true;
    setVeil(word() + " to go on");
  };
  var goOn = function (byTouch) {
    paused = false;
    setVeil(null);
    if (!byTouch && !realPointer) lock(true);
  };
  // The veil takes the click: nothing of it reaches the game.
  byId("veil").addEventListener("click", function (e) {
    e.stopPropagation();
    inputIs("mouse");
    if (!started) begin(); else if (paused) goOn(false);
  });
  // The veil is a button for the keyboard too: Enter or Space on it does what a click does.
  byId("veil").addEventListener("keyup", function (e) {
    if (e.key !== "Enter" && e.key !== " ") return;
    if (started && paused) goOn(false);
  });
  // Keys wait for the first click too; after it Esc and F10 belong to the game.
  ["keydown", "keyup", "keypress"].forEach(function (type) {
    window.addEventListener(type, function (e) {
      if (!started) {
        e.stopImmediatePropagation();
        if (type === "keyup" && (e.key === "Enter" || e.key === " ")) begin();
      }
      if (e.key === "F10") e.preventDefault();
    }, true);
  });

  // -- the pointer lock of the game run ---------------------------------------------------------
  var askedInGesture = false;   // the last request was made inside the player's click
  var lock = function (inGesture) {
    if (realPointer || touchPlayer() || document.pointerLockElement === canvas) return;
    askedInGesture = !!inGesture;
    if (!canvas.requestPointerLock) { refused(); return; }
    try {
      var pending = canvas.requestPointerLock();
      if (pending && pending.catch) pending.catch(function () {});
    } catch (e) {
      refused();
    }
  };
  // A refusal outside a click before any lock was granted may only want a click (some browsers
  // lock only inside one): the level's own first click, which starts the attempt, asks again, so
  // the level opens under the game's prompt alone. A lock refused inside a click before one was
  // ever granted is taken for "not allowed here" (a sandboxed frame): the light then follows the
  // real pointer. A refusal after a lock was granted waits under the veil, as a lost lock does.
  var refused = function () {
    if (!everLocked && !realPointer && !askedInGesture) return;
    if (everLocked || realPointer) {
      if (steering) pause();
      return;
    }
    realPointer = true;
    if (Module._orvandel_use_real_pointer) Module._orvandel_use_real_pointer(1);
    canvas.style.cursor = steering ? "crosshair" : "";
    notice("No pointer lock here: the light follows the pointer. After a crash, bring the pointer back to the light to pick it up.", true);
  };
  document.addEventListener("pointerlockerror", refused);
  document.addEventListener("pointerlockchange", function () {
    var locked = document.pointerLockElement === canvas;
    if (locked) {
      everLocked = true;
      if (paused) goOn(true);
    } else if (steering) {
      pause();
    }
  });
  // Leaving the tab or the window during a level pauses it as a lost lock does; the sound
  // sleeps while the tab is hidden.
  document.addEventListener("visibilitychange", function () {
    var a = audio();
    if (document.hidden) {
      pause();
      if (a && a.context.state === "running") a.context.suspend().catch(function () {});
    } else if (started) {
      resumeSound();
    }
  });
  window.addEventListener("blur", function () { pause(); });
  // The page's own mouse events (a tap in the menus) are no sign of a mouse.
  canvas.addEventListener("mousedown", function (e) {
    if (!e.isTrusted) return;
    inputIs("mouse");
    showLeaveButton();
    if (steering) lock(true);
  });
  canvas.addEventListener("contextmenu", function (e) { e.preventDefault(); });

  // -- touch ------------------------------------------------------------------------------------
  // One finger at a time. In the menus and slides a finger on the canvas is the mouse: it presses
  // where it lands and releases where it lifts. In the game run a drag anywhere on the page
  // steers the light by the finger's motion, like a trackpad, and a tap is a click.
  var finger = null;
  var mouseAt = function (type, x, y) {
    canvas.dispatchEvent(new MouseEvent(type, { clientX: x, clientY: y, button: 0, buttons: type === "mouseup" ? 0 : 1,
                                                bubbles: true, cancelable: true, view: window }));
  };
  var overCanvas = function (x, y) {
    var b = canvas.getBoundingClientRect();
    return x >= b.left && x < b.right && y >= b.top && y < b.bottom;
  };
  var touchOfFinger = function (list) {
    for (var i = 0; finger && i < list.length; i++) if (list[i].identifier === finger.id) return list[i];
    return null;
  };
  var onControl = function (e) { return e.target && e.target.closest && e.target.closest("button"); };
  window.addEventListener("touchstart", function (e) {
    if (onControl(e)) return;
    e.preventDefault();
    e.stopPropagation();
    inputIs("touch");
    showLeaveButton();
    if (finger) return;   // a second finger does nothing
    var t = e.changedTouches[0];
    finger = { id: t.identifier, x0: t.clientX, y0: t.clientY, x: t.clientX, y: t.clientY, travel: 0,
               mouse: started && !paused && !steering && overCanvas(t.clientX, t.clientY) };
    if (finger.mouse) {
      mouseAt("mousemove", t.clientX, t.clientY);
      mouseAt("mousedown", t.clientX, t.clientY);
    }
  }, { capture: true, passive: false });
  window.addEventListener("touchmove", function (e) {
    if (onControl(e)) return;
    e.preventDefault();
    e.stopPropagation();
    var t = touchOfFinger(e.changedTouches);
    if (!t) return;
    var dx = t.clientX - finger.x;
    var dy = t.clientY - finger.y;
    finger.x = t.clientX;
    finger.y = t.clientY;
    finger.travel = Math.max(finger.travel, Math.abs(t.clientX - finger.x0) + Math.abs(t.clientY - finger.y0));
    if (finger.mouse) {
      mouseAt("mousemove", t.clientX, t.clientY);
    } else if (steering && started && !paused && Module._orvandel_steer_by) {
      var b = canvas.getBoundingClientRect();
      var k = b.width > 0 ? canvasWidth / b.width : 1;
      Module._orvandel_steer_by(dx * k, dy * k);
    }
  }, { capture: true, passive: false });
  var fingerUp = function (e) {
    if (onControl(e)) return;
    e.preventDefault();
    e.stopPropagation();
    var t = touchOfFinger(e.changedTouches);
    if (!t) return;
    var was = finger;
    finger = null;
    var tap = was.travel <= tapTravel && e.type === "touchend";
    if (was.mouse) {
      // a cancelled touch lifts outside every box
      if (e.type === "touchend") mouseAt("mouseup", t.clientX, t.clientY); else mouseAt("mouseup", -1e4, -1e4);
    } else if (!started) {
      if (tap) begin();
    } else if (paused) {
      if (tap) goOn(true);
    } else if (steering && tap && Module._orvandel_steer_button) {
      Module._orvandel_steer_button(1);
      Module._orvandel_steer_button(0);
    }
  };
  window.addEventListener("touchend", fingerUp, { capture: true, passive: false });
  window.addEventListener("touchcancel", fingerUp, { capture: true, passive: false });

  // -- the module -------------------------------------------------------------------------------
  // On a touch screen the waiting notice says "Tap", and the title has no line about F10: the
  // content has its own pictures for them (the touch package).
  var forTouch = function () {
    if (!coarse) return;
    [["/Data/ann-tap.bmp", "/Data/ann.bmp"], ["/Data/bcMenu-tap.bmp", "/Data/bcMenu.bmp"]].forEach(function (pair) {
      try {
        Module.FS.writeFile(pair[1], Module.FS.readFile(pair[0]));
      } catch (e) {}
    });
  };

  // -- levels as links ----------------------------------------------------------------------
  // A link's fragment is a pack of mazes, read by the game's own decoder (maze/level_link_web.cpp),
  // which also judges each maze as the level checker does. Its levels go into the game's files in
  // place of the shipped ones, and the files after the pack's last are taken away, so the
  // shipped levels do not carry on after it. A refused link changes no file: the page gives the
  // decoder's reason and the shipped levels are played.
  var maxLinkMazes = 9;
  var decodeLink = function (fragment) {
    var bytes = new TextEncoder().encode(fragment);
    var at = Module._malloc(bytes.length + 1);
    if (!at) return { levels: [], reason: "the link is too long to read" };
    Module.HEAPU8.set(bytes, at);
    var count = Module._orvandel_decode_level_link(at, bytes.length);
    Module._free(at);
    var levels = [];
    for (var i = 0; i < count; i++) levels.push(Module.UTF8ToString(Module._orvandel_level_link_text(i)));
    return { levels: levels, reason: count > 0 ? "" : Module.UTF8ToString(Module._orvandel_level_link_reason()) };
  };
  // The story as told for a pack: the content tells it again for packs of one to eight mazes
  // (Data/packs/N/: the mode menu's picture and the gate's slide, whose words name the count),
  // and a pack of N is played with those files in place of the shipped ones of the same name.
  // The shipped bytes are kept, so the shipped levels get their own story back.
  var shippedStory = {};   // a file of the Data: its shipped bytes, or null where there was none
  var storyFolder = function (count) { return "/Data/packs/" + count + "/"; };
  var hasStory = function (count) {
    return Object.keys(restFiles).some(function (f) { return f.indexOf(storyFolder(count)) === 0; });
  };
  var tellStory = function (count) {
    var FS = Module.FS;
    Object.keys(shippedStory).forEach(function (file) {
      if (shippedStory[file]) FS.writeFile(file, shippedStory[file]);
      else if (FS.analyzePath(file).exists) FS.unlink(file);
    });
    shippedStory = {};
    var folder = storyFolder(count);
    if (!FS.analyzePath(folder).exists) return;
    FS.readdir(folder).forEach(function (name) {
      var told = folder + name;
      if (!FS.isFile(FS.stat(told).mode)) return;
      var file = "/Data/" + name;
      shippedStory[file] = FS.analyzePath(file).exists ? FS.readFile(file) : null;
      FS.writeFile(file, FS.readFile(told));
    });
  };

  // The levels of a decoded link in place of the game's files, with the story told for their
  // count; false when it is refused. `name` is what the notice calls the pack ("the link").
  var playLevels = function (link, name) {
    if (link.levels.length === 0) {
      notice("This link holds no maze to play: " + link.reason + ". Here are the game's own levels.", true);
      return false;
    }
    try {
      for (var n = 1; n <= maxLinkMazes; n++) {
        var file = "/Data/level" + n + ".txt";
        if (n <= link.levels.length) {
          Module.FS.writeFile(file, link.levels[n - 1]);
        } else if (Module.FS.analyzePath(file).exists) {
          Module.FS.unlink(file);
        }
      }
      tellStory(link.levels.length);
    } catch (e) {
      notice("The mazes of " + name + " could not be put in place (" + e + ").", true);
      return false;
    }
    notice(link.levels.length === 1 ? "Playing the maze of " + name + "." :
           "Playing the " + link.levels.length + " mazes of " + name + ".");
    return true;
  };
  // The page's own link, decoded as the game's program is there; null without one.
  var pageLink = function () {
    var fragment = window.location.hash.replace(/^#/, "");
    if (fragment === "" || !Module._orvandel_decode_level_link) return null;
    return decodeLink(fragment);
  };
  // Another fragment typed into the address bar is another pack: the page starts again with it.
  window.addEventListener("hashchange", function () { window.location.reload(); });

  // The maze of the day: the game's own generator (maze/maze_of_the_day_web.cpp) with the UTC date as
  // its seed, so everyone gets the same maze on the same day; played as its link, which the
  // address bar then holds for sharing or playing again.
  var utcDate = function () {
    var now = new Date();
    return now.getUTCFullYear() * 10000 + (now.getUTCMonth() + 1) * 100 + now.getUTCDate();
  };
  // The game reads a level's file as the level starts, so the day's maze is simply put in place:
  // the next game plays it, with no reload. The click also starts the page, as the veil's would.
  // Its story for one maze goes in too, for the files the game has yet to read (the gate's
  // slide, read as the opening show comes to it); the mode menu's picture was read as the game
  // started and stays the one it had.
  var dayText = function (date) {
    var text = String(date);
    return text.slice(0, 4) + "-" + text.slice(4, 6) + "-" + text.slice(6);
  };
  var dayWaiting = false;
  byId("day-button").addEventListener("click", function (e) {
    e.stopPropagation();
    if (!Module._orvandel_maze_of_the_day || !Module.calledRun) return;
    if (!restReady) {   // the shipped levels are still on their way: the day's maze goes in after them
      if (!dayWaiting) whenRest(function () { byId("day-button").click(); });
      dayWaiting = true;
      return;
    }
    var date = utcDate();
    var link = Module.UTF8ToString(Module._orvandel_maze_of_the_day(date));
    if (!playLevels(decodeLink(link), "the day, " + dayText(date))) return;
    if (window.history && window.history.replaceState) window.history.replaceState(null, "", "#" + link);
    if (!started) begin();
  });

  // Offline play and installing: the service worker keeps the site (sw.js). It is registered once
  // the whole Data is here, so that keeping the site never competes with the page's download,
  // and takes what the page fetched from the browser's cache.
  var registration = null;
  var registerWorker = function () {
    if (!("serviceWorker" in navigator) || !window.isSecureContext) return;
    navigator.serviceWorker.register("sw.js", { updateViaCache: "none" }).then(function (r) {
      registration = r;
    }).catch(function () {});
  };
  // A new build on the host: the entry point is asked for past every cache (its answer also
  // refreshes the browser's copy, so the next load is the new build even where no service worker
  // runs), and when it names another build than this page's, the page offers to reload. Asked
  // once the page is complete, whenever the tab is shown again, and every hour.
  var thisBuild = document.documentElement.getAttribute("data-build");
  var updateShown = false;
  var checkForUpdate = function () {
    if (registration) registration.update().catch(function () {});
    if (!window.fetch || updateShown) return;
    fetch(window.location.pathname + window.location.search, { cache: "no-cache" }).then(function (response) {
      return response.ok ? response.text() : "";
    }).then(function (text) {
      var m = /data-build="([0-9a-f]+)"/.exec(text);
      if (!m || m[1] === thisBuild || stats.ended !== null) return;
      updateShown = true;
      showUpdate();
    }).catch(function () {});
  };
  var showUpdate = function () {
    show("update-button", updateShown && !steering && stats.ended === null);
    fit();
  };
  byId("update-button").addEventListener("click", function (e) {
    e.stopPropagation();
    window.location.reload();
  });
  document.addEventListener("visibilitychange", function () {
    if (!document.hidden && restReady) checkForUpdate();
  });
  setInterval(function () { if (restReady) checkForUpdate(); }, 3600 * 1000);

  var endScreen = function () {
    try {
      var blob = new Blob([Module.FS.readFile("/Data/bcMenu.bmp")], { type: "image/bmp" });
      byId("end").style.backgroundImage = "url(" + URL.createObjectURL(blob) + ")";
    } catch (e) {}
    show("end", true);
  };

  var Module = {
    canvas: canvas,
    noInitialRun: true,
    locateFile: function (name) { return orvandelPackages.locate(name); },
    preRun: [function () { writeFirstData(); }],
    orvandelStats: stats,
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    // The game starts at once under the veil, so the title menu is there behind it; its sound
    // waits for the first click, as browsers require.
    onRuntimeInitialized: function () {
      stats.ready = performance.now();
      if (window.orvandelBeforeMain) window.orvandelBeforeMain(Module);   // the page test's hook
      forTouch();
      var link = pageLink();
      var run = function () {
        try {
          Module.callMain([]);
        } catch (e) {
          if (!(e && e.name === "ExitStatus")) throw e;
        }
      };
      if (link && link.levels.length > 0 && hasStory(link.levels.length)) {
        // the mode menu's picture is read as the game starts: a pack with its own story waits
        // for the rest of the Data, its levels and story put in place first
        restBeforeMain = true;
        show("loading", true);
        fetchRest();
        whenRest(function () {
          playLevels(link, "the link");
          run();
        });
        return;
      }
      if (link) whenRest(function () { playLevels(link, "the link"); });
      run();
    },
    onExit: function (status) {
      stats.ended = performance.now();
      stats.exitStatus = status;
      steering = false;
      paused = false;
      setVeil(null);
      if (document.pointerLockElement) document.exitPointerLock();
      if (document.fullscreenElement) document.exitFullscreen().catch(function () {});
      if (audio()) audio().context.close().catch(function () {});
      canvas.style.cursor = "";
      show("fullscreen-button", false);
      show("day-button", false);
      show("update-button", false);
      showLeaveButton();
      endScreen();
    },
    // Applied at the end of the frame: between two levels the game shows the cursor and
    // hides it again at once, and the lock must not be let go in between.
    orvandelPointerMode: function (steer) {
      steering = steer;
      pointerChanged = true;
    },
    orvandelDisplayMode: function (full) { enterFullscreen(full); },
    orvandelFrameDone: function () {
      var now = performance.now();
      if (stats.firstFrame === null) {
        stats.firstFrame = now;
        document.title = pageTitle;   // the game names its window: the tab keeps the page's name
        show("loading", false);
        if (!started) setVeil(word() + " to start");
        waitingText();
        fetchRest();
        whenRest(registerWorker);
        whenRest(checkForUpdate);
      }
      if (pointerChanged) {
        pointerChanged = false;
        canvas.style.cursor = steering ? (realPointer ? "crosshair" : "none") : "";
        show("fullscreen-button", !steering);
        show("day-button", !steering);
        showUpdate();
        showLeaveButton();
        if (steering) {
          if (!paused) lock();
        } else {
          if (paused) { paused = false; setVeil(null); }
          if (document.pointerLockElement === canvas) document.exitPointerLock();
        }
      }
      stats.frames++;
      if (wokeAt !== null && stats.work.length < 100000) stats.work.push(now - wokeAt);
      if (pendingInput !== null) {
        if (stats.latency.length < 100000) stats.latency.push(now - pendingInput);
        pendingInput = null;
      }
    },
    orvandelFrameWake: function () { wokeAt = performance.now(); },
  };

  var engine = null;
  Object.defineProperty(Module, "orvandelAudio", {
    configurable: true,
    get: function () { return engine; },
    set: function (audio) { engine = audio; if (audio) holdReads(audio); },
  });

  byId("again-button").addEventListener("click", function () {
    window.location.reload();
  });

  fit();
  return Module;
})();
var Module = orvandelPage;
