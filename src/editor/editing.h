// The maze being edited: painting with the one-start rule, undo and redo, and whether it differs from its file.
//
// No display and no files: the editor's screen and its file handling work through this.
#pragma once

#include <cstddef>
#include <vector>

#include "maze/maze.h"

// What a stroke of the mouse paints.
enum class Tool { Wall = 0, Floor = 1, Start = 2, Goal = 3 };
constexpr int tool_count = 4;
CellKind tool_cell(Tool tool);

constexpr std::size_t undo_limit = 1000;   // the oldest steps are dropped beyond this many

struct Editing {
  Maze maze;                  // what the screen shows and the live check proves
  std::vector<Maze> undo;     // earlier mazes, the latest last
  std::vector<Maze> redo;     // mazes undone, the latest undone last
  bool stroke_open = false;   // a stroke's first change has saved the maze before it on undo
  bool unsaved = false;       // the maze differs from what was last opened or saved
};

// The maze a new editing starts with: walls all round, floor inside, the start top left, the
// goal bottom right.
Maze new_maze();

// Starts editing `maze` afresh: no undo, no redo, nothing unsaved.
void begin_editing(Editing& editing, const Maze& maze);

// Strokes: every cell painted between begin_stroke and end_stroke is one step of undo.
void begin_stroke(Editing& editing);
void end_stroke(Editing& editing);
// Paints one cell (column, row; outside the grid nothing happens). A start placed moves the
// start: the cell that was the start becomes floor. Painting over the start removes it, and
// the maze has no start until one is placed. True when the maze changed.
bool paint_cell(Editing& editing, int column, int row, Tool tool);

// Puts a whole maze in place (opened, generated, from a link) as one step of undo.
void replace_maze(Editing& editing, const Maze& maze);

// False, nothing changed, when there is nothing to undo or redo.
bool undo_step(Editing& editing);
bool redo_step(Editing& editing);

// Whether the maze has a start cell (the one-start rule keeps it to at most one).
bool has_start(const Maze& maze);
