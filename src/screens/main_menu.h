// The title menu: theme music, the button to the mode menu, the exit button and the sound icon.
#pragma once

// True while the music is switched on. True at start; only the sound icon changes it.
extern bool music_on;

// Where the title menu draws its pictures; each button's and the icon's box follows from its
// top-left corner and its frame size in shell/assets.h.
constexpr int play_button_left = 100;
constexpr int play_button_top = 350;
constexpr int exit_button_left = 100;
constexpr int exit_button_top = 380;
constexpr int title_left = 50;
constexpr int title_top = 50;
constexpr int sound_icon_left = 620;
constexpr int sound_icon_top = 450;

// Starts the theme and runs the title menu. Never returns: the process ends inside it or
// inside a screen below it.
[[noreturn]] void run_main_menu();
