// The mode menu: start the game at once, or after the opening slide show.
#pragma once

// Runs the mode menu. Returns true on every return: after Esc, or when the game run or
// the opening show that one of its buttons started has returned.
bool run_mode_menu();
