// The editor's live check: the maze model's verdict on the maze on the screen (the level
// checker's, word for word), and what the panel says about it.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "editor/editor_pictures.h"
#include "maze/level_verdict.h"
#include "maze/maze_analysis.h"

// What judge_maze says, as the panel tells it: Solvable exactly when the maze is playable.
// Malformed: several starts or an open border, told by the verdict's first problem. TooNarrow:
// walled in, but the open cells reach a goal where two of them touch only at a corner, a gap
// no light passes.
enum class CheckVerdict { Solvable, NoStart, NoGoal, Malformed, WalledIn, TooNarrow };

struct LiveCheck {
  LevelVerdict level;      // judge_maze of the maze, exactly as the level checker sees it
  MazeAnalysis analysis;   // level.analysis: the figures, the way and the reachable area
  CheckVerdict verdict = CheckVerdict::NoStart;
  // Open cells (no wall) the start cannot reach, shown dimmed when no goal can be reached:
  // where the reachable area ends.
  std::array<bool, level_cell_count> unreached{};
};

LiveCheck check_maze(const Maze& maze);

// One line of the panel's report.
struct CheckLine {
  std::string text;
  Ink ink;
};
// The verdict, then the figures of a solvable maze (way, room, turns, junctions, dead ends,
// difficulty among the shipped levels) or what keeps it from being one (for a malformed maze
// the verdict's first problem). Every line fits the panel's width (panel_text_columns).
std::vector<CheckLine> check_report(const LiveCheck& check);

// Text broken into lines of at most `columns` characters: at the spaces, which go, and within a
// word only when it is longer than a line. Every other character is on one of the lines.
std::vector<std::string> wrap_text(const std::string& text, std::size_t columns);

// The verdict in one word or two, as the report's first line says it.
const char* verdict_words(CheckVerdict verdict);
