// The desktop's sound engine on SDL_mixer and libmpg123, under its own names: audio_desktop.cpp
// hands the game's sound calls to it, and the tests and fuzzers reach it here directly.
#pragma once

#include <SDL_types.h>

// The game's device: 44100 Hz stereo.
constexpr int mixer_frequency = 44100;
constexpr int mixer_channels = 2;

// Opens the sound device at `frequency` Hz with `channels` channels and sets sound_engine
// (sound/audio.h). Needs SDL to be up. Does nothing once a device is open; without a device
// every other call here does nothing and the game is silent.
void mixer_open_device(int frequency, int channels);

// Plays "Data/theme.mp3" looped from its start, replacing the theme that played before. The
// file is opened anew at every start, so a theme missing now is silent until it is there.
void mixer_play_theme();

// Starts a WAV effect once and returns at once; effects may overlap each other and the
// theme. Each file is decoded on its first play and kept; a missing or unreadable file is silent,
// and so is a WAV that SDL could not decode or convert safely (see wav_check.h).
void mixer_play_effect(const char* file);

// Stops the theme. Nothing happens when none plays.
void mixer_stop_theme();

// The theme's next `length` bytes in the device's format, written over `stream`, which holds
// silence; the mixer calls the same code from its own thread. Lets the fuzzer decode without
// waiting for the device. Leaves the stream as it is when no theme plays.
void mixer_mix_theme(Uint8* stream, int length);

// Halts every effect and frees what was decoded, so that the next play of each file decodes
// it again. Only the fuzzer calls it; the game keeps its effects for the life of the process.
void mixer_forget_effects();

// How often since start-up the mixer decoded an effect, and the theme's file was opened for
// decoding: the tests see from these that a bad file never reached a decoder, and that
// effects are decoded once.
int mixer_effect_decodes();
int mixer_theme_starts();
