// The mode menu: start the game at once, or after the opening slide show.
#pragma once

// Where the mode menu draws its buttons over its background at (0, 0).
constexpr int go_button_left = 250;
constexpr int go_button_top = 430;
constexpr int story_button_left = 20;
constexpr int story_button_top = 430;

// Runs the mode menu. Returns true on every return: after Esc, or when the game run or
// the opening show that one of its buttons started has returned.
bool run_mode_menu();
