// The recording sound backend: a program links it in place of the mixer's (orvandel_sound_recording)
// to hear of every theme and effect call, and plays them only when its listener asks.
#pragma once

namespace sound_recording {

enum class Call { Theme, Effect, StopTheme };

// Told of every play_theme, play_effect (with its file, else null) and stop_theme, in order.
// Its answer passes the call on to the real sound module, which this backend carries under
// other names (mixer_play_theme, ...): true plays it. Without a listener every call is
// silent, which makes this backend the null sound driver. create_sound_engine and the rest
// of the module are the real ones.
using Listener = bool (*)(Call call, const char* file);
extern Listener listener;

}  // namespace sound_recording
