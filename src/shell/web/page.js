// The page around the game: loading, the first click that starts it with its sound, the
// pointer lock of the game run, full screen, the end screen, and the frame figures.
"use strict";

var orvandelPage = (function () {
  var canvas = document.getElementById("canvas");
  var stage = document.getElementById("stage");
  var show = function (id, shown) { document.getElementById(id).hidden = !shown; };

  // Figures read by the page test: times are performance.now() milliseconds since navigation.
  var stats = {
    firstFrame: null, frames: 0, work: [], latency: [],
    dataBytes: 0, ready: null, started: null, ended: null, exitStatus: null,
  };
  var wokeAt = null;
  var pendingInput = null;   // the time stamp of the oldest input not yet answered by a frame
  var steering = false;
  var pointerChanged = false;
  var wasLocked = false;

  var noteInput = function (e) {
    if (pendingInput === null) pendingInput = e.timeStamp;
  };
  ["mousemove", "mousedown", "mouseup", "keydown", "keyup"].forEach(function (type) {
    document.addEventListener(type, noteInput, true);
  });

  // The picture at the largest whole scale that fits, centred on black; 1:1 in the window.
  var fit = function () {
    var scale = 1;
    if (document.fullscreenElement === stage) {
      scale = Math.max(1, Math.floor(Math.min(window.innerWidth / 640, window.innerHeight / 480)));
    }
    canvas.style.width = 640 * scale + "px";
    canvas.style.height = 480 * scale + "px";
  };
  window.addEventListener("resize", fit);
  document.addEventListener("fullscreenchange", function () {
    if (!document.fullscreenElement && Module._orvandel_fullscreen_left) Module._orvandel_fullscreen_left();
    fit();
  });

  var lock = function () {
    if (canvas.requestPointerLock && document.pointerLockElement !== canvas) {
      var pending = canvas.requestPointerLock();
      if (pending && pending.catch) pending.catch(function () {});
    }
  };
  document.addEventListener("pointerlockchange", function () {
    var locked = document.pointerLockElement === canvas;
    if (wasLocked && !locked && steering && Module._orvandel_lock_lost) Module._orvandel_lock_lost();
    wasLocked = locked;
  });
  // A refused or lost lock is asked for again at the next click in the game run.
  canvas.addEventListener("mousedown", function () { if (steering) lock(); });
  canvas.addEventListener("contextmenu", function (e) { e.preventDefault(); });
  // F10 and Esc belong to the game, not to the browser's menus.
  document.addEventListener("keydown", function (e) {
    if (e.key === "F10") e.preventDefault();
  });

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
        document.getElementById("loading-bar").style.width = (total ? 100 * done / total : 0) + "%";
        document.getElementById("loading-text").textContent =
          "Loading… " + Math.round(done / 1024) + " of " + Math.round(total / 1024) + " KiB";
      }
    },
    onRuntimeInitialized: function () {
      stats.ready = performance.now();
      show("loading", false);
      show("start", true);
    },
    onExit: function (status) {
      stats.ended = performance.now();
      stats.exitStatus = status;
      steering = false;
      if (document.pointerLockElement) document.exitPointerLock();
      if (document.fullscreenElement) document.exitFullscreen().catch(function () {});
      if (Module.orvandelAudio) Module.orvandelAudio.context.close().catch(function () {});
      canvas.style.cursor = "";
      show("end", true);
    },
    // Applied at the end of the frame: between two levels the game shows the cursor and
    // hides it again at once, and the lock must not be let go in between.
    orvandelPointerMode: function (steer) {
      steering = steer;
      pointerChanged = true;
    },
    orvandelDisplayMode: function (full) {
      var pending = null;
      if (full && document.fullscreenElement !== stage && stage.requestFullscreen) {
        pending = stage.requestFullscreen();
      } else if (!full && document.fullscreenElement) {
        pending = document.exitFullscreen();
      }
      if (pending && pending.catch) pending.catch(function () {});
    },
    orvandelFrameDone: function () {
      if (pointerChanged) {
        pointerChanged = false;
        canvas.style.cursor = steering ? "none" : "";
        if (steering) {
          lock();
        } else if (document.pointerLockElement === canvas) {
          document.exitPointerLock();
        }
      }
      var now = performance.now();
      if (stats.firstFrame === null) stats.firstFrame = now;
      stats.frames++;
      if (wokeAt !== null && stats.work.length < 100000) stats.work.push(now - wokeAt);
      if (pendingInput !== null) {
        if (stats.latency.length < 100000) stats.latency.push(now - pendingInput);
        pendingInput = null;
      }
    },
    orvandelFrameWake: function () { wokeAt = performance.now(); },
  };

  // The first click starts the game: browsers let a page sound only after one.
  document.getElementById("start-button").addEventListener("click", function () {
    show("start", false);
    stats.started = performance.now();
    canvas.focus();
    try {
      Module.callMain([]);
    } catch (e) {
      if (!(e && e.name === "ExitStatus")) throw e;
    }
  });
  document.getElementById("again-button").addEventListener("click", function () {
    window.location.reload();
  });
  fit();
  return Module;
})();
var Module = orvandelPage;
