// Mazes as values: copied from the game's grid, written as and read from level file text.
#include "maze/maze.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace {

char cell_char(CellKind kind) {
  switch (kind) {
    case Wall: return 'x';
    case Goal: return 'b';
    case Start: return 's';
    case Floor: break;
  }
  return 'o';
}

}  // namespace

std::vector<std::string> level_text_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(begin, end - begin);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    begin = end + 1;
  }
  return lines;
}

Maze maze_from_level_grid() {
  Maze maze;
  std::copy(std::begin(level_grid), std::end(level_grid), maze.cells.begin());
  maze.start_column = start_column;
  maze.start_row = start_row;
  return maze;
}

bool find_maze_start(Maze& maze) {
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
  text.reserve(static_cast<std::size_t>(level_rows) * (level_columns + 1));
  for (int row = 0; row < level_rows; ++row) {
    for (int column = 0; column < level_columns; ++column) text += cell_char(maze.cells[maze_cell(column, row)]);
    text += '\n';
  }
  return text;
}

std::vector<std::string> level_text_problems(const std::string& text) {
  const std::vector<std::string> lines = level_text_lines(text);
  std::vector<std::string> problems;
  if (lines.size() != static_cast<std::size_t>(level_rows)) {
    problems.push_back("has " + std::to_string(lines.size()) + " lines, not " + std::to_string(level_rows));
  }
  int starts = 0, goals = 0;
  bool border_open = false;
  for (std::size_t r = 0; r < lines.size(); ++r) {
    const std::string& line = lines[r];
    if (line.size() != static_cast<std::size_t>(level_columns)) {
      problems.push_back("line " + std::to_string(r + 1) + " has " + std::to_string(line.size()) + " characters, not " +
                         std::to_string(level_columns));
    }
    for (std::size_t c = 0; c < line.size(); ++c) {
      const char ch = line[c];
      if (ch != 'o' && ch != 'b' && ch != 's' && ch != 'x') {
        problems.push_back("line " + std::to_string(r + 1) + " column " + std::to_string(c + 1) +
                           " holds a character that is no cell (want o, b, s or x)");
      }
      starts += ch == 's';
      goals += ch == 'b';
      const bool border = r == 0 || r + 1 == static_cast<std::size_t>(level_rows) || c == 0 ||
                          c + 1 == static_cast<std::size_t>(level_columns);
      if (border && ch != 'x') border_open = true;
    }
  }
  if (starts != 1) problems.push_back("has " + std::to_string(starts) + " start cells (\"s\"), not exactly one");
  if (goals == 0) problems.push_back("has no goal cell (\"b\")");
  if (border_open) problems.push_back("has a border that is not walled all round (\"x\")");
  return problems;
}

bool maze_from_text(const std::string& text, Maze& maze) {
  if (!level_text_problems(text).empty()) return false;
  const std::vector<std::string> lines = level_text_lines(text);
  Maze read;
  for (int row = 0; row < level_rows; ++row) {
    for (int column = 0; column < level_columns; ++column) {
      const char ch = lines[row][column];
      read.cells[maze_cell(column, row)] = ch == 'x' ? Wall : ch == 'b' ? Goal : ch == 's' ? Start : Floor;
    }
  }
  find_maze_start(read);
  maze = read;
  return true;
}
