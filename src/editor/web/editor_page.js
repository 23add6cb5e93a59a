// The page around the maze editor: loading, the buttons beside the canvas (generate, copy link,
// download, open), the maze kept in local storage across a reload, the question before a tab
// with unsaved changes is closed, and the pointer lock while a maze is played.
"use strict";

var orvandelEditorPage = (function () {
  var canvas = document.getElementById("canvas");
  var show = function (id, shown) { document.getElementById(id).hidden = !shown; };
  var say = function (text) { document.getElementById("page-message").textContent = text; };
  var storageKey = "orvandel-editor-maze";
  var requests = [];   // taken by the editor, one a frame
  var unsaved = false;
  var steering = false;
  var pointerChanged = false;
  var wasLocked = false;

  var storage = function () {
    try { return window.localStorage; } catch (e) { return null; }
  };

  // ---- the pointer while a maze is played, as on the game's page ----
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
  canvas.addEventListener("mousedown", function () { canvas.focus(); if (steering) lock(); });
  canvas.addEventListener("contextmenu", function (e) { e.preventDefault(); });

  // ---- the page's own fields take typing: their keys never reach the editor (whose digits
  // switch tools), and nothing stops what the key does in the field ----
  var typingField = function (e) {
    var t = e.target;
    return t && t.closest && t.closest("input, select, textarea") !== null;
  };
  ["keydown", "keyup", "keypress"].forEach(function (type) {
    window.addEventListener(type, function (e) {
      if (typingField(e)) e.stopImmediatePropagation();
    }, true);
  });

  // ---- nothing lost: a tab with changes asks before it closes ----
  window.addEventListener("beforeunload", function (e) {
    if (!unsaved) return undefined;
    e.preventDefault();
    e.returnValue = "";
    return "";
  });

  var Module = {
    canvas: canvas,
    noInitialRun: true,
    orvandelEditorRequests: requests,
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    setStatus: function (text) {
      var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || "");
      if (m) {
        var done = Number(m[1]);
        var total = Number(m[2]);
        document.getElementById("loading-bar").style.width = (total ? 100 * done / total : 0) + "%";
        document.getElementById("loading-text").textContent =
          "Loading… " + Math.round(done / 1024) + " of " + Math.round(total / 1024) + " KiB";
      }
    },
    onRuntimeInitialized: function () {
      show("loading", false);
      canvas.focus();
      try {
        Module.callMain([]);
      } catch (e) {
        if (!(e && e.name === "ExitStatus")) throw e;
      }
    },
    onExit: function () {
      steering = false;
      if (document.pointerLockElement) document.exitPointerLock();
      show("end", true);
    },
    // The editor's calls (editor/host_web.cpp).
    orvandelEditorKeep: function (text, changed) {
      unsaved = changed;
      var kept = storage();
      if (kept) {
        try { kept.setItem(storageKey, (changed ? "1" : "0") + text); } catch (e) { /* full or refused: only not kept */ }
      }
    },
    orvandelEditorKept: function () {
      var kept = storage();
      return kept ? kept.getItem(storageKey) : null;
    },
    orvandelEditorShare: function (fragment) {
      var play = new URL("index.html#" + fragment, window.location.href).href;
      var edit = new URL("editor.html#" + fragment, window.location.href).href;
      document.getElementById("link").value = play;
      var editLink = document.getElementById("edit-link");
      editLink.href = edit;
      editLink.hidden = false;
      if (navigator.clipboard && navigator.clipboard.writeText) {
        navigator.clipboard.writeText(play).then(function () { say("The link is on the clipboard."); },
                                                  function () { say("Copy the link from the field."); });
      } else {
        say("Copy the link from the field.");
      }
    },
    orvandelEditorDownload: function (name, text) {
      var a = document.createElement("a");
      a.href = URL.createObjectURL(new Blob([text], { type: "text/plain" }));
      a.download = name;
      document.body.appendChild(a);
      a.click();
      a.remove();
      setTimeout(function () { URL.revokeObjectURL(a.href); }, 1000);
    },
    // The game run's pointer, applied at the end of the frame (shell/platform_web.cpp).
    orvandelPointerMode: function (steer) {
      steering = steer;
      pointerChanged = true;
    },
    orvandelFrameDone: function () {
      if (!pointerChanged) return;
      pointerChanged = false;
      canvas.style.cursor = steering ? "none" : "";
      if (steering) {
        lock();
      } else if (document.pointerLockElement === canvas) {
        document.exitPointerLock();
      }
    },
  };

  // ---- the buttons ----
  document.getElementById("generate").addEventListener("click", function () {
    var seedField = document.getElementById("seed");
    var seed = seedField.value.trim();
    if (!/^[0-9]{1,15}$/.test(seed)) {
      seed = String(Math.floor(Math.random() * 1e9));
      seedField.value = seed;
    }
    requests.push("generate " + document.getElementById("difficulty").value + " " + seed);
    canvas.focus();
  });
  document.getElementById("copy-link").addEventListener("click", function () { requests.push("link"); });
  document.getElementById("download").addEventListener("click", function () { requests.push("download"); });
  document.getElementById("open-file").addEventListener("change", function (e) {
    var file = e.target.files && e.target.files[0];
    if (!file) return;
    if (file.size > 4096) {
      say(file.name + " is no level file: too long.");
      return;
    }
    file.text().then(function (text) { requests.push("open\n" + text); canvas.focus(); });
    e.target.value = "";
  });
  document.getElementById("again-button").addEventListener("click", function () {
    window.location.reload();
  });
  return Module;
})();
var Module = orvandelEditorPage;
