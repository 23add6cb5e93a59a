// The live check over the maze model's verdict, told in the panel's words.
#include "editor/live_check.h"

#include <algorithm>
#include <cstdio>

namespace {

// The panel's report: as wide as the panel's text, at most as many lines as fit between the
// buttons and the difficulty line.
constexpr std::size_t report_columns = panel_text_columns;
constexpr std::size_t most_report_lines = 7;

CheckVerdict verdict_of(LevelFault fault) {
  switch (fault) {
    case LevelFault::None: return CheckVerdict::Solvable;
    case LevelFault::NoStart: return CheckVerdict::NoStart;
    case LevelFault::NoGoal: return CheckVerdict::NoGoal;
    case LevelFault::WalledIn: return CheckVerdict::WalledIn;
    case LevelFault::TooNarrow: return CheckVerdict::TooNarrow;
    // These three share Malformed, and the report tells them apart by the verdict's first problem.
    // With no default here, a fault added to LevelFault later also comes out as Malformed until it
    // gets a case.
    case LevelFault::NotAGrid:
    case LevelFault::SeveralStarts:
    case LevelFault::OpenBorder: break;
  }
  return CheckVerdict::Malformed;
}

// Adds the text broken into lines of the panel's width; a report longer than the panel holds
// ends in "..." on its last line.
void add_wrapped(std::vector<CheckLine>& lines, const std::string& text, Ink ink) {
  for (const std::string& line : wrap_text(text, report_columns)) {
    // The limit counts the lines of earlier calls too, so it holds for the whole report: a
    // solvable maze's verdict, five figures and difficulty make exactly seven lines when none of
    // them wraps. When an eighth would come, the seventh gives up characters until "..." fits
    // within report_columns, and the rest of the text is dropped.
    if (lines.size() == most_report_lines) {
      std::string& last = lines.back().text;
      last = last.substr(0, std::min(last.size(), report_columns - 3)) + "...";
      return;
    }
    lines.push_back({line, ink});
  }
}

std::string figure(const char* name, int value, const char* unit) {
  char text[64];
  // snprintf cuts a text that would overrun the buffer, so a long name or unit loses its end and
  // nothing is written past it.
  std::snprintf(text, sizeof text, "%s %d%s", name, value, unit);
  return text;
}

}  // namespace

LiveCheck check_maze(const Maze& maze) {
  LiveCheck check;
  check.level = judge_maze(maze);
  check.analysis = check.level.analysis;
  check.verdict = verdict_of(check.level.fault);
  // For every other verdict `unreached` keeps its initial all-false state, so nothing is dimmed
  // while a goal can be reached or the maze has another fault.
  if (check.verdict == CheckVerdict::WalledIn || check.verdict == CheckVerdict::TooNarrow) {
    for (int i = 0; i < level_cell_count; ++i) {
      check.unreached[i] = maze.cells[i] != Wall && !check.analysis.reachable[i];
    }
  }
  return check;
}

const char* verdict_words(CheckVerdict verdict) {
  switch (verdict) {
    case CheckVerdict::Solvable: return "Solvable";
    case CheckVerdict::NoStart: return "No start";
    case CheckVerdict::NoGoal: return "No goal";
    case CheckVerdict::Malformed: return "Not a level";
    case CheckVerdict::WalledIn: return "Walled in";
    case CheckVerdict::TooNarrow: return "Too narrow";
  }
  return "";
}

std::vector<CheckLine> check_report(const LiveCheck& check) {
  const MazeAnalysis& a = check.analysis;
  std::vector<CheckLine> lines;
  const bool solved = check.verdict == CheckVerdict::Solvable;
  // Each line of the report goes through add_wrapped, which is what keeps it to the panel's width
  // and height.
  add_wrapped(lines, std::string(verdict_words(check.verdict)) + (solved ? ": a goal is reached" : ": no way through"),
              solved ? Ink::Good : Ink::Bad);
  switch (check.verdict) {
    case CheckVerdict::Solvable: {
      add_wrapped(lines, figure("Way", a.way_px, " px (dots)"), Ink::Plain);
      add_wrapped(lines, figure("Room", a.clearance_px, " px"), Ink::Plain);
      add_wrapped(lines, figure("Turns", a.turns, ""), Ink::Plain);
      add_wrapped(lines, figure("Junctions", a.junctions, ""), Ink::Plain);
      add_wrapped(lines, figure("Dead ends", a.dead_ends, ""), Ink::Plain);
      char text[64];
      // The difficulty is kept in whole tenths and split without floating point: 47 prints as 4.7,
      // and 40 as 4.0.
      std::snprintf(text, sizeof text, "Difficulty %d.%d (levels 1-9)", a.difficulty_tenths / 10, a.difficulty_tenths % 10);
      add_wrapped(lines, text, Ink::Plain);
      break;
    }
    case CheckVerdict::NoStart:
      add_wrapped(lines, "Place a start (tool 3).", Ink::Dim);
      break;
    case CheckVerdict::NoGoal:
      add_wrapped(lines, "Place a goal (tool 4).", Ink::Dim);
      break;
    case CheckVerdict::Malformed:
      // front() needs a problem in the list, so this relies on judge_maze giving at least one with
      // every fault that verdict_of turns into Malformed.
      add_wrapped(lines, "It " + check.level.problems.front() + ".", Ink::Dim);
      break;
    case CheckVerdict::WalledIn:
      add_wrapped(lines, "Walls keep every goal out of reach: the dimmed cells lie beyond the start's area.", Ink::Dim);
      break;
    case CheckVerdict::TooNarrow:
      add_wrapped(lines, "The way closes where the two cells ringed in red touch only at a corner: open a cell beside them.",
                  Ink::Dim);
      break;
  }
  return lines;
}

std::vector<std::string> wrap_text(const std::string& text, std::size_t columns) {
  std::vector<std::string> lines;
  // With no columns `end` would stay at `at` and the loop below would never advance.
  if (columns == 0) return lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = std::min(text.size(), at + columns);
    // A remainder that fits is taken whole; only a longer one needs a place to break.
    if (end < text.size()) {
      // At the last space that fits (a space just past the line's end fits too: it is dropped).
      const std::size_t space = text.rfind(' ', end);
      // The search runs back to the start of the text, so it may find a space at or before `at`;
      // breaking there would give an empty line or a wrong length. Such a word is cut at the full
      // width instead: "abcdefgh" in 5 columns gives "abcde" and "fgh". "open a cell" in 6 columns
      // finds the space at index 6 and gives "open a" and "cell".
      if (space != std::string::npos && space > at) end = space;
    }
    lines.push_back(text.substr(at, end - at));
    at = end;
    while (at < text.size() && text[at] == ' ') ++at;
  }
  return lines;
}
