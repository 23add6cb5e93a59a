// The sound engine in the browser, on Web Audio: the theme decoded by the browser and looped,
// effects decoded once and kept. The page resumes the audio context at the player's first
// click, as browsers require; until then sounds are scheduled silently.
#include <emscripten.h>

#include "sound/audio.h"

bool sound_engine = false;

// Every call is also written to Module.orvandelSoundLog, where a test of the page reads it.
EM_JS(int, web_audio_open, (), {
  var Context = window.AudioContext || window.webkitAudioContext;
  Module.orvandelSoundLog = Module.orvandelSoundLog || [];
  if (!Context) return 0;
  try {
    var audio = { context: new Context(), theme: null, themeStart: 0, effects: {} };
    Module.orvandelAudio = audio;
  } catch (e) {
    return 0;
  }
  // A file of the page's file system as a fresh ArrayBuffer, or null when it is not a regular file.
  audio.read = function(name) {
    try {
      var node = FS.lookupPath(name, { follow: true }).node;
      if (!FS.isFile(node.mode)) return null;
      var bytes = FS.readFile(name);
      return bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
    } catch (e) {
      return null;
    }
  };
  // decodeAudioData with both of its forms (promise and callbacks); null when it fails.
  audio.decode = function(bytes, done) {
    if (!bytes) { done(null); return; }
    var settled = false;
    var once = function(buffer) { if (!settled) { settled = true; done(buffer); } };
    try {
      var pending = audio.context.decodeAudioData(bytes, once, function() { once(null); });
      if (pending && pending.catch) pending.catch(function() { once(null); });
    } catch (e) {
      once(null);
    }
  };
  audio.stopTheme = function() {
    if (audio.theme) {
      try { audio.theme.stop(); } catch (e) {}
      audio.theme.disconnect();
      audio.theme = null;
    }
    audio.themeStart++;   // a decode still under way for an older start is dropped
  };
  return 1;
});

EM_JS(void, web_play_theme, (const char* file), {
  var audio = Module.orvandelAudio;
  var name = UTF8ToString(file);
  audio.stopTheme();
  var start = audio.themeStart;
  var bytes = audio.read(name);
  Module.orvandelSoundLog.push({ call: "theme", file: name, found: bytes !== null, t: performance.now() });
  audio.decode(bytes, function(buffer) {
    if (!buffer || start !== audio.themeStart || audio.context.state === "closed") return;
    var source = audio.context.createBufferSource();
    source.buffer = buffer;
    source.loop = true;
    source.connect(audio.context.destination);
    source.start();
    audio.theme = source;
  });
});

EM_JS(void, web_play_effect, (const char* file), {
  var audio = Module.orvandelAudio;
  var name = UTF8ToString(file);
  var play = function(buffer) {
    if (!buffer || audio.context.state === "closed") return;
    var source = audio.context.createBufferSource();
    source.buffer = buffer;
    source.connect(audio.context.destination);
    source.onended = function() { source.disconnect(); };
    source.start();
  };
  var effect = audio.effects[name];
  Module.orvandelSoundLog.push({ call: "effect", file: name, t: performance.now() });
  if (effect === undefined) {
    // Decoded on the first play and kept, also a failure: a missing file is not looked for again.
    effect = audio.effects[name] = { buffer: null, waiting: [] };
    effect.waiting.push(play);
    audio.decode(audio.read(name), function(buffer) {
      effect.buffer = buffer;
      var waiting = effect.waiting;
      effect.waiting = null;
      waiting.forEach(function(f) { f(buffer); });
    });
  } else if (effect.waiting) {
    effect.waiting.push(play);
  } else {
    play(effect.buffer);
  }
});

EM_JS(void, web_stop_theme, (), {
  Module.orvandelSoundLog.push({ call: "stop", t: performance.now() });
  Module.orvandelAudio.stopTheme();
});

void create_sound_engine() {
  sound_engine = web_audio_open() != 0;
}

void play_theme() {
  if (sound_engine) {
    web_play_theme(theme_file);
  }
}

void play_effect(const char* file) {
  if (sound_engine && file != nullptr) {
    web_play_effect(file);
  }
}

void stop_theme() {
  if (sound_engine) {
    web_stop_theme();
  }
}
