// The sound engine: the looped theme and the one-shot effects, on SDL_mixer. No device means a silent game.
#pragma once

#include <SDL_types.h>

#include "common/data_folder.h"

// True once the mixer has opened a sound device. Set by create_sound_engine at the end of
// start-up and kept for the life of the process. While false every sound call does nothing.
extern bool sound_engine;

constexpr const char* theme_file = DATA_FOLDER "theme.mp3";
constexpr const char* click_file = DATA_FOLDER "click.wav";
constexpr const char* next_stage_file = DATA_FOLDER "nextStage.wav";
constexpr const char* crash_file = DATA_FOLDER "crash.wav";
constexpr const char* win_file = DATA_FOLDER "win.wav";

// Opens the sound device. Needs SDL to be up. Never fails the game: without a device the
// game is silent.
void create_sound_engine();

// Opens the sound device at another rate and channel count than the game's 44100 Hz stereo,
// for tests of other devices. Does nothing once a device is open.
void open_sound_device(int frequency, int channels);

// Plays "Data/theme.mp3" looped from its start, replacing the theme that played before. The
// file is opened anew at every start, so a theme missing now is silent until it is there.
void play_theme();

// Starts a WAV effect once and returns at once; effects may overlap each other and the
// theme. Each file is decoded on its first play and kept; a missing or unreadable file is silent,
// and so is a WAV that SDL could not decode or convert safely (see wav_check.h).
void play_effect(const char* file);

// Stops the theme. Nothing happens when none plays.
void stop_theme();

// The theme's next `length` bytes in the device's format, written over `stream`, which holds
// silence; the mixer calls the same code from its own thread. Lets the fuzzer decode without
// waiting for the device. Leaves the stream as it is when no theme plays.
void mix_theme(Uint8* stream, int length);

// Halts every effect and frees what was decoded, so that the next play of each file decodes
// it again. Only the fuzzer calls it; the game keeps its effects for the life of the process.
void forget_effects();
