// The game run: the levels in order, attempts, crashes and lives, then the ending show.
#pragma once

// What follows the last level: a screen loop such as the ending show, true on every return.
using Screen = bool (*)();

// Plays the levels from "Data/level1.txt" on, then runs `after_last_level` once the last
// level is won or a level file is missing. The caller chooses what follows, so the game
// run knows no screen of its own. Returns true on every return: after Esc, after the
// third crash and after `after_last_level`.
bool run_game(Screen after_last_level);
