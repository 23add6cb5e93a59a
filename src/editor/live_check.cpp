// The live check over the maze model's verdict, told in the panel's words.
#include "editor/live_check.h"

#include <algorithm>
#include <cstdio>

namespace {

// The panel's report: as wide as the panel's text, at most as many lines as fit above the
// difficulty line under the verdict's own.
constexpr std::size_t report_columns = (panel_width - 2 * 10) / glyph_width;
constexpr std::size_t most_problem_lines = 7;

CheckVerdict verdict_of(LevelFault fault) {
  switch (fault) {
    case LevelFault::none: return CheckVerdict::solvable;
    case LevelFault::no_start: return CheckVerdict::no_start;
    case LevelFault::no_goal: return CheckVerdict::no_goal;
    case LevelFault::walled_in: return CheckVerdict::walled_in;
    case LevelFault::too_narrow: return CheckVerdict::too_narrow;
    case LevelFault::not_a_grid:
    case LevelFault::several_starts:
    case LevelFault::open_border: break;
  }
  return CheckVerdict::malformed;
}

// Text broken at spaces into lines of at most report_columns characters.
std::vector<std::string> wrapped(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size() && lines.size() < most_problem_lines) {
    std::size_t end = std::min(text.size(), at + report_columns);
    if (end < text.size()) {
      const std::size_t space = text.rfind(' ', end);
      if (space != std::string::npos && space > at) end = space;
    }
    lines.push_back(text.substr(at, end - at));
    at = end;
    while (at < text.size() && text[at] == ' ') ++at;
  }
  return lines;
}

std::string figure(const char* name, int value, const char* unit) {
  char text[64];
  std::snprintf(text, sizeof text, "%s %d%s", name, value, unit);
  return text;
}

}  // namespace

LiveCheck check_maze(const Maze& maze) {
  LiveCheck check;
  check.level = judge_maze(maze);
  check.analysis = check.level.analysis;
  check.verdict = verdict_of(check.level.fault);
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
    case CheckVerdict::malformed: return "Not a level";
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
    case CheckVerdict::malformed:
      for (const std::string& line : wrapped("It " + check.level.problems.front() + ".")) lines.push_back({line, Ink::Dim});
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
