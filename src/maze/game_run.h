// The game run: the levels in order, attempts, crashes and lives, then the ending show.
#pragma once

// Plays the levels from "Data/level1.txt" on. Returns true on every return: after Esc,
// after the third crash and after the ending show.
bool run_game();
