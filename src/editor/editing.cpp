// Painting, the one-start rule, and undo and redo as whole mazes kept before each step.
#include "editor/editing.h"

namespace {

// Call this before changing the maze, since it copies the maze as it stands. A new change also
// drops the redo steps, which followed from a state now left behind.
void push_undo(Editing& editing) {
  if (editing.undo.size() == undo_limit) editing.undo.erase(editing.undo.begin());
  editing.undo.push_back(editing.maze);
  editing.redo.clear();
}

}  // namespace

CellKind tool_cell(Tool tool) {
  switch (tool) {
    case Tool::Wall: return Wall;
    case Tool::Start: return Start;
    case Tool::Goal: return Goal;
    case Tool::Floor: break;
  }
  return Floor;
}

Maze new_maze() {
  Maze maze;
  for (int row = 0; row < level_rows; ++row) {
    for (int column = 0; column < level_columns; ++column) {
      const bool border = row == 0 || column == 0 || row == level_rows - 1 || column == level_columns - 1;
      maze.cells[maze_cell(column, row)] = border ? Wall : Floor;
    }
  }
  maze.cells[maze_cell(1, 1)] = Start;
  maze.start_column = 1;
  maze.start_row = 1;
  maze.cells[maze_cell(level_columns - 2, level_rows - 2)] = Goal;
  return maze;
}

void begin_editing(Editing& editing, const Maze& maze) {
  editing.maze = maze;
  editing.undo.clear();
  editing.redo.clear();
  editing.stroke_open = false;
  editing.unsaved = false;
}

// Saves nothing yet: paint_cell takes the copy at the stroke's first real change, so a stroke that
// changes nothing adds no undo step.
void begin_stroke(Editing& editing) { editing.stroke_open = false; }

void end_stroke(Editing& editing) { editing.stroke_open = false; }

bool paint_cell(Editing& editing, int column, int row, Tool tool) {
  if (column < 0 || row < 0 || column >= level_columns || row >= level_rows) return false;
  const int cell = maze_cell(column, row);
  const CellKind kind = tool_cell(tool);
  // Must come before push_undo, or painting a cell with its own kind would clear redo.
  if (editing.maze.cells[cell] == kind) return false;
  if (!editing.stroke_open) {
    push_undo(editing);
    editing.stroke_open = true;
  }
  Maze& maze = editing.maze;
  // The old start is cleared before the new one is written, which keeps at most one.
  if (kind == Start) {
    for (CellKind& other : maze.cells) {
      if (other == Start) other = Floor;
    }
    maze.start_column = column;
    maze.start_row = row;
  }
  maze.cells[cell] = kind;
  editing.unsaved = true;
  return true;
}

void replace_maze(Editing& editing, const Maze& maze) {
  push_undo(editing);
  // Painting that follows then gets an undo step of its own.
  editing.stroke_open = false;
  editing.maze = maze;
  editing.unsaved = true;
}

// With undo [A, B] and maze C, this leaves undo [A], maze B and redo [C]; redo_step reverses it.
bool undo_step(Editing& editing) {
  if (editing.undo.empty()) return false;
  editing.redo.push_back(editing.maze);
  editing.maze = editing.undo.back();
  editing.undo.pop_back();
  editing.stroke_open = false;
  editing.unsaved = true;
  return true;
}

bool redo_step(Editing& editing) {
  if (editing.redo.empty()) return false;
  // Needs no limit check: undo_step and redo_step only move mazes between the stacks, so their
  // total stays within undo_limit.
  editing.undo.push_back(editing.maze);
  editing.maze = editing.redo.back();
  editing.redo.pop_back();
  editing.stroke_open = false;
  editing.unsaved = true;
  return true;
}

// Looks at the cells because painting over the start leaves start_column and start_row unchanged.
bool has_start(const Maze& maze) {
  for (CellKind kind : maze.cells) {
    if (kind == Start) return true;
  }
  return false;
}
