// Playing the maze being edited in the real game, as level 1 with the normal rules, and coming back.
#pragma once

#include <string>
#include <vector>

#include "maze/maze.h"

// Runs the game run on `maze` from a private working folder whose Data holds the maze as
// level1.txt and the game's crash and win sounds (linked to those of the Data folder in the
// working directory), so the game reads Data/level1.txt as ever and finds no level 2: it
// comes back after the goal, the third crash or Esc, with no ending show. The working
// directory is the same again afterwards and the private folder gone. Needs the game's
// pictures loaded and a 640 × 480 display. False, with `error` saying why, when the folder
// cannot be made; nothing is played then.
bool play_maze(const Maze& maze, std::string& error);

// The same for a pack: its mazes as level1.txt, level2.txt ... in order, played one after the
// other as the game plays its levels, back after the last goal, the third crash or Esc.
bool play_mazes(const std::vector<Maze>& mazes, std::string& error);
