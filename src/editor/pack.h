// The editor's pack: up to nine mazes in the order the game plays them, and the one chosen.
//
// The pack holds copies: adding takes the maze as it is now, and choosing a maze of the pack
// puts a copy of it in the editor.
#pragma once

#include <vector>

#include "maze/level_link.h"
#include "maze/maze.h"

struct Pack {
  std::vector<Maze> mazes;   // at most max_pack_mazes
  int chosen = -1;           // the index of the chosen maze; -1 when the pack is empty
};

// Adds `maze` after the chosen one (at the end of a pack with none chosen) and chooses it;
// false, nothing changed, when the pack is full.
bool pack_add(Pack& pack, const Maze& maze);
// Removes the chosen maze; the one after it (or before, at the end) is chosen next. False when
// there is none.
bool pack_remove(Pack& pack);
// Moves the chosen maze `by` places (-1 earlier, 1 later); false when it cannot go there.
bool pack_move(Pack& pack, int by);
