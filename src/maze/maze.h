// A maze as a value: the cells and start of one level, apart from the game's process-wide grid.
//
// The level checker, the generator, the level links and the editor all work on Maze values
// (level text is read and judged in maze/level_verdict.h);
// the game itself still plays level_grid, which maze_from_level_grid copies.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "maze/level.h"

struct Maze {
  // Row by row, as level_grid: the cell of row r and column c is cells[r * level_columns + c].
  std::array<CellKind, level_cell_count> cells{};
  // The cell the pointer starts from, as the game finds it: the last Start cell in row order.
  std::int32_t start_column = 0;
  std::int32_t start_row = 0;
};

inline int maze_cell(int column, int row) { return row * level_columns + column; }

// The maze the game has loaded: level_grid, start_column and start_row.
Maze maze_from_level_grid();

// The last Start cell in row order becomes the start; false, start unchanged, when there is none.
bool find_maze_start(Maze& maze);

// The level file text of a maze: 12 lines of 16 characters (x o s b), each ended by LF.
std::string maze_text(const Maze& maze);
