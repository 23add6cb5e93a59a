// The recording sound backend: a program links it in place of audio_desktop.cpp to hear of
// every theme and effect call, and plays them on the mixer only when its listener asks.
#pragma once

namespace sound_recording {

enum class Call { Theme, Effect, StopTheme };

// Told of every play_theme, play_effect (with its file, else null) and stop_theme, in order.
// Its answer passes the call on to the mixer (sound/mixer.h): true plays it. Without a
// listener every call is silent, which makes this backend the null sound driver.
// create_sound_engine opens the mixer's device as the desktop's does.
using Listener = bool (*)(Call call, const char* file);
extern Listener listener;

}  // namespace sound_recording
