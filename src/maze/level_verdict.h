// The one reading of a level file's text and the one verdict on a maze, for everything that
// takes a maze from outside: the level checker, the launcher (through the checker), the
// editor's open, live check, Play and Save, and level links on the desktop and in the page.
//
// No display, no SDL. The words of `problems` are the checker's: it prints them after
// "FILE: malformed: " or "FILE: unsolvable: ", the editor's panel and the page show them as
// they stand.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "maze/maze.h"
#include "maze/maze_analysis.h"

// The longest level file anyone reads: far more than a well-formed level (12 lines of 16
// cells with CR LF: 216 bytes). Longer files are refused unread past this.
constexpr std::size_t longest_level_file = 64 * 1024;

// How far a maze is from a level to play: malformed (the text or the maze breaks the format:
// lines, cells, one start, a goal, a walled border) comes before unsolvable (well formed, but
// no goal is in reach of the light from the start, walled in or too narrow).
enum class LevelStanding { Playable, Malformed, Unsolvable };

// The most telling fault, the one the first problem names: None when playable; NotAGrid for
// a text that is no grid of 12 lines of 16 cells (a byte-order mark included), then the maze's
// own faults in the order they are told.
enum class LevelFault { None, NotAGrid, NoStart, SeveralStarts, NoGoal, OpenBorder, WalledIn, TooNarrow };

// How many problems are told one by one; the rest are counted in one more line.
constexpr std::size_t most_problems_told = 5;

struct LevelText {
  // The text is 12 lines of 16 cell characters: a grid the editor opens, finished or not.
  bool grid = false;
  // When grid: its cells, read by the game's reading rule (which gives the plain grid for a
  // text of that form); the start is the last Start cell in row order, as the game finds it.
  Maze maze;
  // Why the text is not such a grid; empty when it is. At most a few, the rest counted in the
  // last ("and 64270 more problems").
  std::vector<std::string> problems;
};

// Reads the bytes of a level file as the game does (a CR LF pair as one line feed, a Ctrl-Z
// byte as the end of the file) and tells whether they form the grid of a level. A UTF-8
// byte-order mark at the start is named as such ("starts with a UTF-8 byte-order mark: save
// without it"): the game would read it as three odd cells and shift the maze.
LevelText read_level_text(const std::string& bytes);

struct LevelVerdict {
  LevelStanding standing = LevelStanding::Malformed;
  LevelFault fault = LevelFault::NotAGrid;
  // Why it is not playable, most telling first; empty when playable. At most
  // most_problems_told and one line counting the rest, as in LevelText.
  std::vector<std::string> problems;
  // The maze judged (for a text, the grid it reads as; all Floor when it is no grid).
  Maze maze;
  // Of `maze` when it is well formed (an unsolvable maze's `reachable` shows where the
  // start's area ends); every figure 0 unless playable.
  MazeAnalysis analysis;
  // When too narrow: the two open cells of the pinch the problem names, which touch only at a
  // corner (the first in the start's area, the second beyond it); -1 for both otherwise.
  int pinch_inside = -1;
  int pinch_beyond = -1;
};

// The verdict on a maze value: exactly one Start cell, at least one goal, the border walled all
// round; then a goal within the light's reach from the start. The start is the Start cell,
// as the game finds it, whatever start_column and start_row say: the verdict's maze has them
// set to it. A maze walled in only where two open cells touch at a corner is too narrow, and
// its problem names the first such pinch on the way.
LevelVerdict judge_maze(const Maze& maze);

// The verdict on the bytes of a level file: read_level_text, then judge_maze of its grid.
LevelVerdict judge_level_text(const std::string& bytes);

// The verdict on a level file by its path: opened once as a regular file (no folder, pipe or
// device) and read to at most longest_level_file bytes, then judge_level_text. A file that
// cannot be opened or is longer is malformed, with the reason.
LevelVerdict judge_level_file(const std::string& path);

// The words of a standing: "playable", "malformed", "unsolvable".
const char* standing_words(LevelStanding standing);
