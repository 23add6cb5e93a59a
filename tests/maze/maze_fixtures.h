// Shared helpers of the maze tests: grids written as cell characters, and reading pixels of a surface.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "maze/level.h"

namespace maze_fixtures {

inline char cell_char(CellKind kind) {
  switch (kind) {
    case Floor: return 'o';
    case Goal: return 'b';
    case Start: return 's';
    case Wall: return 'x';
  }
  return '?';
}

inline CellKind kind_of(char c) {
  switch (c) {
    case 'b': return Goal;
    case 's': return Start;
    case 'x': return Wall;
    default: return Floor;
  }
}

// The rows one after another, without separators: 192 cell characters.
inline std::string joined(const std::vector<std::string>& rows) {
  std::string out;
  for (const std::string& row : rows) out += row;
  return out;
}

// The rows each followed by line_end, as a level file holds them.
inline std::string file_of(const std::vector<std::string>& rows, const std::string& line_end) {
  std::string out;
  for (const std::string& row : rows) out += row + line_end;
  return out;
}

// 192 cell characters shown as 12 lines of 16, so that a failure points at the row.
inline std::string as_rows(const std::string& cells) {
  std::string out;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    out += cells[i];
    if (i % level_columns == level_columns - 1) out += '\n';
  }
  return out;
}

inline std::string grid_text() {
  std::string cells;
  for (CellKind kind : level_grid) cells += cell_char(kind);
  return as_rows(cells);
}

inline void set_grid(const std::string& cells) {
  ASSERT_EQ(cells.size(), static_cast<std::size_t>(level_cell_count));
  for (int i = 0; i < level_cell_count; ++i) level_grid[i] = kind_of(cells[static_cast<std::size_t>(i)]);
}

inline std::string filled(char c) { return std::string(level_cell_count, c); }

// The colour 0xRRGGBB of one pixel of a surface.
inline std::uint32_t pixel_rgb(SDL_Surface* s, int x, int y) {
  SDL_LockSurface(s);
  const int bpp = s->format->BytesPerPixel;
  Uint32 pixel = 0;
  std::memcpy(&pixel, static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * bpp, static_cast<std::size_t>(bpp));
  SDL_UnlockSurface(s);
  Uint8 r, g, b;
  SDL_GetRGB(pixel, s->format, &r, &g, &b);
  return (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
}

}  // namespace maze_fixtures
