// The game's sound calls: the looped theme and the one-shot effects. No device means a silent game.
//
// One backend is linked into a program: audio_desktop.cpp (the mixer, sound/mixer.h),
// audio_web.cpp (the browser's Web Audio) or audio_recording.cpp (the tests: every call told to
// a listener, sound/audio_recording.h).
#pragma once

#include "common/data_folder.h"

// True once a sound device is open. Set by create_sound_engine at the end of start-up and kept
// for the life of the process. While false every sound call does nothing.
extern bool sound_engine;

constexpr const char* theme_file = DATA_FOLDER "theme.mp3";
constexpr const char* click_file = DATA_FOLDER "click.wav";
constexpr const char* next_stage_file = DATA_FOLDER "nextStage.wav";
constexpr const char* crash_file = DATA_FOLDER "crash.wav";
constexpr const char* win_file = DATA_FOLDER "win.wav";

// Opens the sound device. Needs SDL to be up. Never fails the game: without a device the
// game is silent.
void create_sound_engine();

// Plays "Data/theme.mp3" looped from its start, replacing the theme that played before.
void play_theme();

// Starts a WAV effect once and returns at once; effects may overlap each other and the theme.
// A missing or unreadable file is silent.
void play_effect(const char* file);

// Stops the theme. Nothing happens when none plays.
void stop_theme();
