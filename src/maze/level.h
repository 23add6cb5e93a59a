// The level file format and the maze grid that carries over from level to level.
//
// With the probe, the maze model that the level checker links alone: no display, no SDL. The
// drawn level picture is maze/level_picture.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/cell.h"

enum CellKind : std::int32_t {
  Wall = -1,
  Floor = 0,
  Goal = 1,
  Start = 2,
};

constexpr int level_columns = 16;
constexpr int level_rows = 12;
constexpr int level_cell_count = level_columns * level_rows;

// The maze, row by row: the cell of row r and column c is level_grid[r * level_columns + c].
// Floor everywhere at start; changed only by read_level (load_level reads through it), which
// writes only the cells its file names, so it carries over from level to level and from one game run to the next.
extern CellKind level_grid[level_cell_count];

// The start cell: set by a read that finds a Start cell, else kept. Both 0 at start.
extern std::int32_t start_column;
extern std::int32_t start_row;

// Reads a level file into level_grid and finds the start cell (the last Start cell in row
// order). False, with nothing changed, when the file cannot be opened as a regular file; any
// content, even an empty or malformed file, is read by the reading rule and gives true.
// The file reads as Windows text mode delivers it (CR LF as LF, Ctrl-Z ends it, a lone CR
// as itself), so files from either system give the same grid; an empty file leaves every
// cell as it was. Only the first 768 bytes are ever read, however long the file.
bool read_level(const char* file_name);

// The characters of a level file's bytes as the game's reader delivers them: each CR LF pair
// as one LF, a lone CR as itself, nothing from the first Ctrl-Z (0x1A) on.
std::string level_file_chars(const char* bytes, std::size_t size);

// The reading rule over a level file's bytes, into the level_cell_count entries of `cells`
// (row by row, as level_grid): a cell whose character is one of "o", "b", "s", "x" takes its
// kind, any other character leaves it as it was. read_level runs it on level_grid; the same
// bytes on an all-Floor array give the maze a level checker judges.
void read_level_cells(const char* bytes, std::size_t size, CellKind* cells);
