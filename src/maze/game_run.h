// The game run: the levels in order, attempts, crashes and lives, then the ending show.
#pragma once

#include "shell/assets.h"

// The levels played, and where the run draws over the level picture at (0, 0).
constexpr int first_level = 1;
constexpr int last_level = 9;              // one digit in the file name: no tenth level is looked for
constexpr int level_digits = 1;
constexpr int last_life = lives_frame_count - 1;   // the crash that finds this many behind it ends the run
constexpr int player_offset = 14;          // the sprite's top-left corner lies 14 px left of and above its point
constexpr int lives_left = 10;
constexpr int lives_top = 200;
constexpr int ann_left = 100;
constexpr int ann_top = 200;

// What follows the last level: a screen loop such as the ending show, true on every return.
using NextScreen = bool (*)();

// Plays the levels from "Data/level1.txt" on, then runs `after_last_level` once the last
// level is won or a level file is missing. The caller chooses what follows, so the game
// run knows no screen of its own. Returns true on every return: after Esc, after the
// third crash and after `after_last_level`.
bool run_game(NextScreen after_last_level);
