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

// How a game run ended, for a caller that tells the player (the editor's Play): after the last
// level (its goal reached, or no further level file), by Esc, or by the third crash.
enum class RunEnding { None, LastLevel, Escape, Crashes };
struct RunOutcome {
  RunEnding ending = RunEnding::None;
  int goals = 0;   // the levels whose goal was reached
};
// The latest game run's ending: set by run_game as it returns (None until the first run ends;
// a quit request ends the process first). Lives until the next run ends.
extern RunOutcome run_outcome;

// What follows the last level: a screen loop such as the ending show, true on every return.
using NextScreen = bool (*)();

// Plays the levels from "Data/level1.txt" on, then runs `after_last_level` once the last
// level is won or a level file is missing. The caller chooses what follows, so the game
// run knows no screen of its own. Returns true on every return: after Esc, after the
// third crash and after `after_last_level`.
bool run_game(NextScreen after_last_level);
