// The live check over the maze model's analysis, with the one case the editor tells apart itself: a corner gap.
#include "editor/live_check.h"

#include <cstdio>

namespace {

bool open_at(const Maze& maze, int column, int row) {
  if (column < 0 || row < 0 || column >= level_columns || row >= level_rows) return false;
  return maze.cells[maze_cell(column, row)] != Wall;
}

// Whether the open cells reach a goal from the start when cells touching at a corner count as joined.
bool goal_by_corners(const Maze& maze) {
  std::array<bool, level_cell_count> seen{};
  std::vector<int> queue{maze_cell(maze.start_column, maze.start_row)};
  seen[queue[0]] = true;
  for (std::size_t i = 0; i < queue.size(); ++i) {
    const int column = queue[i] % level_columns, row = queue[i] / level_columns;
    if (maze.cells[queue[i]] == Goal) return true;
    for (int dr = -1; dr <= 1; ++dr) {
      for (int dc = -1; dc <= 1; ++dc) {
        const int c = column + dc, r = row + dr;
        if (open_at(maze, c, r) && !seen[maze_cell(c, r)]) {
          seen[maze_cell(c, r)] = true;
          queue.push_back(maze_cell(c, r));
        }
      }
    }
  }
  return false;
}

std::string figure(const char* name, int value, const char* unit) {
  char text[64];
  std::snprintf(text, sizeof text, "%s %d%s", name, value, unit);
  return text;
}

}  // namespace

LiveCheck check_maze(const Maze& maze) {
  LiveCheck check;
  check.analysis = analyse_maze(maze);
  switch (check.analysis.verdict) {
    case MazeVerdict::solvable: check.verdict = CheckVerdict::solvable; break;
    case MazeVerdict::no_start: check.verdict = CheckVerdict::no_start; break;
    case MazeVerdict::no_goal: check.verdict = CheckVerdict::no_goal; break;
    case MazeVerdict::walled_in:
      check.verdict = goal_by_corners(maze) ? CheckVerdict::too_narrow : CheckVerdict::walled_in;
      break;
  }
  if (check.verdict == CheckVerdict::walled_in || check.verdict == CheckVerdict::too_narrow) {
    for (int i = 0; i < level_cell_count; ++i) {
      check.unreached[i] = maze.cells[i] != Wall && !check.analysis.reachable[i];
    }
  }
  return check;
}

const char* verdict_words(CheckVerdict verdict) {
  switch (verdict) {
    case CheckVerdict::solvable: return "Solvable";
    case CheckVerdict::no_start: return "No start";
    case CheckVerdict::no_goal: return "No goal";
    case CheckVerdict::walled_in: return "Walled in";
    case CheckVerdict::too_narrow: return "Room too narrow";
  }
  return "";
}

std::vector<CheckLine> check_report(const LiveCheck& check) {
  const MazeAnalysis& a = check.analysis;
  std::vector<CheckLine> lines;
  const bool solved = check.verdict == CheckVerdict::solvable;
  lines.push_back({std::string(verdict_words(check.verdict)) + (solved ? ": a goal is reached" : ": no way through"),
                   solved ? Ink::Good : Ink::Bad});
  switch (check.verdict) {
    case CheckVerdict::solvable: {
      lines.push_back({figure("Way", a.way_px, " px (dots)"), Ink::Plain});
      lines.push_back({figure("Room", a.clearance_px, " px"), Ink::Plain});
      lines.push_back({figure("Turns", a.turns, ""), Ink::Plain});
      lines.push_back({figure("Junctions", a.junctions, ""), Ink::Plain});
      lines.push_back({figure("Dead ends", a.dead_ends, ""), Ink::Plain});
      char text[64];
      std::snprintf(text, sizeof text, "Difficulty %d.%d of levels 1-9", a.difficulty_tenths / 10, a.difficulty_tenths % 10);
      lines.push_back({text, Ink::Plain});
      break;
    }
    case CheckVerdict::no_start:
      lines.push_back({"Place a start (tool 3).", Ink::Dim});
      break;
    case CheckVerdict::no_goal:
      lines.push_back({"Place a goal (tool 4).", Ink::Dim});
      break;
    case CheckVerdict::walled_in:
      lines.push_back({"Walls keep every goal out", Ink::Dim});
      lines.push_back({"of reach: the dimmed cells", Ink::Dim});
      lines.push_back({"lie beyond the start's area.", Ink::Dim});
      break;
    case CheckVerdict::too_narrow:
      lines.push_back({"The way is closed where two", Ink::Dim});
      lines.push_back({"cells touch only at a corner:", Ink::Dim});
      lines.push_back({"open a side cell beside it.", Ink::Dim});
      break;
  }
  return lines;
}
