// Mazes as values: copied from the game's grid and written as level file text.
#include "maze/maze.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string>

namespace {

char cell_char(CellKind kind) {
  switch (kind) {
    case Wall: return 'x';
    case Goal: return 'b';
    case Start: return 's';
    // Floor leaves the switch for the shared return, so a value that matches no case is also
    // written as 'o'.
    case Floor: break;
  }
  return 'o';
}

}  // namespace

Maze maze_from_level_grid() {
  Maze maze;
  // std::copy checks no bounds: level_grid must hold no more than level_cell_count cells.
  std::copy(std::begin(level_grid), std::end(level_grid), maze.cells.begin());
  maze.start_column = start_column;
  maze.start_row = start_row;
  return maze;
}

bool find_maze_start(Maze& maze) {
  // Searching backwards makes the first hit the last Start: with Starts at cells 20 and 37, 37
  // wins, giving column 5, row 2.
  for (int i = level_cell_count - 1; i >= 0; --i) {
    if (maze.cells[i] == Start) {
      maze.start_column = i % level_columns;
      maze.start_row = i / level_columns;
      return true;
    }
  }
  return false;
}

std::string maze_text(const Maze& maze) {
  std::string text;
  // The extra one per row is its line feed: 12 × 17 = 204 characters.
  text.reserve(static_cast<std::size_t>(level_rows) * (level_columns + 1));
  for (int row = 0; row < level_rows; ++row) {
    for (int column = 0; column < level_columns; ++column) text += cell_char(maze.cells[maze_cell(column, row)]);
    text += '\n';
  }
  return text;
}
