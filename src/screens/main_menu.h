// The title menu: theme music, the button to the mode menu, the exit button and the sound icon.
#pragma once

// True while the music is switched on. True at start; only the sound icon changes it.
extern bool music_on;

// Starts the theme and runs the title menu. Never returns: the process ends inside it or
// inside a screen below it.
[[noreturn]] void run_main_menu();
