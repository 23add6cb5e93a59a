// The editor's live check: the maze model's analysis of the maze on the screen, and what the panel says about it.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "editor/editor_pictures.h"
#include "maze/maze_analysis.h"

// Why a goal can or cannot be reached. too_narrow: the analysis finds the goals walled in, but
// the open cells reach one where two of them touch only at a corner, a gap no light passes.
enum class CheckVerdict { solvable, no_start, no_goal, walled_in, too_narrow };

struct LiveCheck {
  MazeAnalysis analysis;   // analyse_maze of the maze, exactly as the level checker sees it
  CheckVerdict verdict = CheckVerdict::no_start;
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
// difficulty among the shipped levels) or what keeps it from being one.
std::vector<CheckLine> check_report(const LiveCheck& check);

// The verdict in one word or two, as the report's first line says it.
const char* verdict_words(CheckVerdict verdict);
