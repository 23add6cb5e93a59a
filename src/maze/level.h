// The level file format, the maze grid that carries over from level to level, and the drawn level picture.
//
// The reader (level.cpp, with the probe the maze model that the level checker links alone)
// needs no display; the picture (level_picture.cpp) is drawn with the shell's block images.
#pragma once

#include <cstdint>

struct SDL_Surface;

enum CellKind : std::int32_t {
  Wall = -1,
  Floor = 0,
  Goal = 1,
  Start = 2,
};

constexpr int level_columns = 16;
constexpr int level_rows = 12;
constexpr int level_cell_count = level_columns * level_rows;
constexpr int cell_size = 40;   // a cell covers 40 × 40 display pixels

// The maze, row by row: the cell of row r and column c is level_grid[r * level_columns + c].
// Floor everywhere at start; changed only by read_level (load_level reads through it), which
// writes only the cells its file names, so it carries over from level to level and from one game run to the next.
extern CellKind level_grid[level_cell_count];

// The start cell: set by a read that finds a Start cell, else kept. Both 0 at start.
extern std::int32_t start_column;
extern std::int32_t start_row;

// The maze of the current level drawn once, 640 × 480 in the pixel format of `screen`.
// Every successful load creates a new one and never frees the old: the game run owns it
// from the load until it leaves the level, and frees it then.
extern SDL_Surface* level_picture;

// Reads a level file into level_grid and finds the start cell (the last Start cell in row
// order). False, with nothing changed, when the file cannot be opened as a regular file; any
// content, even an empty or malformed file, is read by the reading rule and gives true.
// The file reads as Windows text mode delivers it (CR LF as LF, Ctrl-Z ends it, a lone CR
// as itself), so files from either system give the same grid; an empty file leaves every
// cell as it was. Only the first 768 bytes are ever read, however long the file.
bool read_level(const char* file_name);

// Reads a level file as read_level does and, when it could be opened, draws level_picture.
// Works without a display: with `screen` null the picture gets 32-bit 0x00RRGGBB masks.
bool load_level(const char* file_name);
