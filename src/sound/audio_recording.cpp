// The recording sound backend: the game's three sound calls go to a listener and, when it asks, to the mixer.
#include "sound/audio_recording.h"

#include "sound/audio.h"
#include "sound/mixer.h"

namespace sound_recording {

Listener listener = nullptr;

}  // namespace sound_recording

namespace {

bool heard(sound_recording::Call call, const char* file = nullptr) {
  return sound_recording::listener != nullptr && sound_recording::listener(call, file);
}

}  // namespace

void create_sound_engine() { mixer_open_device(mixer_frequency, mixer_channels); }

void play_theme() {
  if (heard(sound_recording::Call::Theme)) {
    mixer_play_theme();
  }
}

void play_effect(const char* file) {
  if (heard(sound_recording::Call::Effect, file)) {
    mixer_play_effect(file);
  }
}

void stop_theme() {
  if (heard(sound_recording::Call::StopTheme)) {
    mixer_stop_theme();
  }
}
