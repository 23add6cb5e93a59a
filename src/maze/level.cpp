// Reads level files into the grid and draws the level picture. (Stub: being written.)
#include "maze/level.h"

CellKind level_grid[level_cell_count] = {};
std::int32_t start_column = 0;
std::int32_t start_row = 0;
SDL_Surface* level_picture = nullptr;

bool load_level(const char*) {
  return false;
}
