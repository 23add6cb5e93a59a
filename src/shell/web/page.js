// The page around the game: loading, the veil whose first click starts the sound, the picture
// fitted to any screen, the pointer lock of the game run and what a lost one costs (nothing),
// touch steering, full screen, the end screen, the offline cache, the frame figures, and the
// mazes of a link's fragment and of the day.
"use strict";

var orvandelPage = (function () {
  var canvas = document.getElementById("canvas");
  var stage = document.getElementById("stage");
  var byId = function (id) { return document.getElementById(id); };
  var show = function (id, shown) { byId(id).hidden = !shown; };

  var canvasWidth = 640;
  var canvasHeight = 480;
  var wholeScaleSlack = 1 / 8;   // a whole scale is used when it leaves at most this much unused
  var cellSize = 40;             // canvas pixels of a maze cell
  var tapTravel = 10;            // CSS pixels a finger may move and still tap
  var noticeMs = 6000;
  var pageTitle = document.title;

  // Figures read by the page test: times are performance.now() milliseconds since navigation.
  var stats = {
    firstFrame: null, frames: 0, work: [], latency: [],
    dataBytes: 0, ready: null, started: null, ended: null, exitStatus: null,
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
  var word = function () { return touchPlayer() ? "Tap" : "Click"; };

  var noteInput = function (e) {
    if (pendingInput === null) pendingInput = e.timeStamp;
  };
  ["mousemove", "mousedown", "mouseup", "keydown", "keyup", "touchstart", "touchmove", "touchend"].forEach(function (type) {
    document.addEventListener(type, noteInput, { capture: true, passive: true });
  });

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
  // whole number of device pixels, so pointer positions map through it exactly.
  var fit = function () {
    var dpr = window.devicePixelRatio || 1;
    var width = stage.clientWidth || window.innerWidth;
    var height = stage.clientHeight || window.innerHeight;
    var largest = Math.min(width / canvasWidth, height / canvasHeight) * dpr;
    var whole = Math.floor(largest);
    var scale = whole >= 1 && whole >= largest * (1 - wholeScaleSlack) ? whole : largest;
    // Through properties of the stage: emscripten's SDL sets or clears the canvas's own size at
    // every mode set and full-screen change, and its own is taken away again here.
    canvas.style.removeProperty("width");
    canvas.style.removeProperty("height");
    var shownWidth = Math.floor(canvasWidth * scale) / dpr;
    var shownHeight = Math.floor(canvasHeight * scale) / dpr;
    stage.style.setProperty("--canvas-width", shownWidth + "px");
    stage.style.setProperty("--canvas-height", shownHeight + "px");
    show("hint", coarse && height > width);
    placeLeaveButton(width, height, shownWidth, shownHeight);
    placeCorner(width, height, shownWidth, shownHeight);
  };
  // The page's buttons of the top right corner keep off the picture: in the band at its right,
  // stacked when the band is too narrow for a row, else above the picture. Only a picture that
  // fills the window both ways leaves them nowhere else but over its corner.
  var cornerMargin = 6;
  var placeCorner = function (width, height, shownWidth, shownHeight) {
    var corner = byId("corner");
    var beside = (width - shownWidth) / 2;
    var above = (height - shownHeight) / 2;
    corner.classList.remove("stacked");
    corner.style.top = cornerMargin + "px";
    if (beside >= corner.offsetWidth + 2 * cornerMargin) return;
    if (above >= corner.offsetHeight + 2 * cornerMargin) {
      corner.style.top = (above - corner.offsetHeight) / 2 + "px";
      return;
    }
    corner.classList.add("stacked");
  };
  // The touch player's way out of a level: beside the picture where the page leaves room (above
  // it, else in the band at its left), else over the middle of the picture's top row, which in
  // every level is the walled border, so it hides no way through the maze. Never in a corner,
  // where a phone keeps its own gestures, and always of a size a finger finds.
  var leaveSize = { width: 96, height: 44, least: 28 };
  var placeLeaveButton = function (width, height, shownWidth, shownHeight) {
    var button = byId("leave-button");
    var above = (height - shownHeight) / 2;
    var beside = (width - shownWidth) / 2;
    var w = leaveSize.width, h = leaveSize.height, left, top;
    if (above >= h + 8) {
      left = (width - w) / 2;
      top = (above - h) / 2;
    } else if (beside >= w + 8) {
      left = (beside - w) / 2;
      top = (height - h) / 2;
    } else {
      h = Math.max(leaveSize.least, Math.min(h, shownHeight * cellSize / canvasHeight));
      left = (width - w) / 2;
      top = above;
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
  var begin = function () {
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
    lastInput = "mouse";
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
    lastInput = "mouse";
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
    lastInput = "touch";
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
  // On a touch screen the waiting notice says "Tap": the content has its own picture for it.
  var forTouch = function () {
    if (!coarse) return;
    try {
      var picture = Module.FS.readFile("/Data/ann-tap.bmp");
      Module.FS.writeFile("/Data/ann.bmp", picture);
    } catch (e) {}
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
  // The levels of a fragment in place of the game's files; false when it is refused. `name` is
  // what the notice calls the pack ("the link").
  var playFragment = function (fragment, name) {
    var link = decodeLink(fragment);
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
    } catch (e) {
      notice("The mazes of " + name + " could not be put in place (" + e + ").", true);
      return false;
    }
    notice(link.levels.length === 1 ? "Playing the maze of " + name + "." :
           "Playing the " + link.levels.length + " mazes of " + name + ".");
    return true;
  };
  var playLink = function () {
    var fragment = window.location.hash.replace(/^#/, "");
    if (fragment === "" || !Module._orvandel_decode_level_link) return;
    playFragment(fragment, "the link");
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
  var dayText = function (date) {
    var text = String(date);
    return text.slice(0, 4) + "-" + text.slice(4, 6) + "-" + text.slice(6);
  };
  byId("day-button").addEventListener("click", function (e) {
    e.stopPropagation();
    if (!Module._orvandel_maze_of_the_day || !Module.calledRun) return;
    var date = utcDate();
    var link = Module.UTF8ToString(Module._orvandel_maze_of_the_day(date));
    if (!playFragment(link, "the day, " + dayText(date))) return;
    if (window.history && window.history.replaceState) window.history.replaceState(null, "", "#" + link);
    if (!started) begin();
  });

  // Offline play and installing: the service worker keeps the site. It is registered once the
  // title is up, so that keeping the site never competes with the first download.
  var registerWorker = function () {
    if ("serviceWorker" in navigator && window.isSecureContext) {
      navigator.serviceWorker.register("sw.js").catch(function () {});
    }
  };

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
    orvandelStats: stats,
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    setStatus: function (text) {
      var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || "");
      if (m) {
        var done = Number(m[1]);
        var total = Number(m[2]);
        stats.dataBytes = total;
        var part = total ? Math.min(1, done / total) : 0;
        byId("loading-bar").style.width = 100 * part + "%";
        byId("loading-text").textContent = "Loading… " + Math.round(100 * part) + " %";
      }
    },
    // The game starts at once under the veil, so the title menu is there behind it; its sound
    // waits for the first click, as browsers require.
    onRuntimeInitialized: function () {
      stats.ready = performance.now();
      if (window.orvandelBeforeMain) window.orvandelBeforeMain(Module);   // the page test's hook
      playLink();
      forTouch();
      try {
        Module.callMain([]);
      } catch (e) {
        if (!(e && e.name === "ExitStatus")) throw e;
      }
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
        registerWorker();
      }
      if (pointerChanged) {
        pointerChanged = false;
        canvas.style.cursor = steering ? (realPointer ? "crosshair" : "none") : "";
        show("fullscreen-button", !steering);
        show("day-button", !steering);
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

  byId("again-button").addEventListener("click", function () {
    window.location.reload();
  });

  fit();
  return Module;
})();
var Module = orvandelPage;
