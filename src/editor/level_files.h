// Opening and saving a maze as a level file: 12 lines of 16 cells ("x" wall, "o" floor, "s" start, "b" goal).
#pragma once

#include <string>

#include "maze/maze.h"

// The longest file read: a level file is 12 × 18 bytes at most (CR LF line ends).
constexpr std::size_t level_file_limit = 4096;

// Reads a level file into `maze`. False, with `message` saying why and `maze` unchanged, when
// the file cannot be opened as a regular file or is not 12 lines of 16 cell characters (LF
// or CR LF line ends, the last one optional). An unfinished maze (no start, no goal, an open
// border) opens as it is; of several starts the last in row order stays, as the game reads
// it, the others become floor, and `message` says so. Otherwise `message` is empty.
bool open_maze_file(const std::string& path, Maze& maze, std::string& message);

// Writes the maze as a level file in one step: into a new file beside `path`, flushed to the
// disk, then renamed over `path`, so that `path` holds the old maze or the new one, never a
// part. False, with `error` saying why and `path` untouched, when any step fails.
bool save_maze_file(const std::string& path, const Maze& maze, std::string& error);

// The maze of level file text, by the same rules as open_maze_file.
bool maze_from_level_text(const std::string& text, Maze& maze, std::string& message);
