// The desktop's sound backend: the game's sound calls go to the mixer.
#include "sound/audio.h"
#include "sound/mixer.h"

void create_sound_engine() { mixer_open_device(mixer_frequency, mixer_channels); }

void play_theme() { mixer_play_theme(); }

void play_effect(const char* file) { mixer_play_effect(file); }

void stop_theme() { mixer_stop_theme(); }
