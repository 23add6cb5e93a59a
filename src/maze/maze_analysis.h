// What a maze asks of a player: can a goal be reached, how long is the way, how much room is
// there, how many turns, junctions and dead ends, and where among the shipped levels it stands.
//
// One implementation for the level checker, the generator's proof and the editor's live
// check. No display, no allocation beyond a few small vectors; a whole analysis takes well
// under a millisecond.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "maze/maze.h"

enum class MazeVerdict {
  Solvable,   // a goal can be reached from the start without touching a wall
  NoStart,    // the start named by the maze is no Start cell
  NoGoal,     // the maze holds no Goal cell
  WalledIn,   // start and goals exist, but walls keep every goal out of reach
};

// A pointer position in display pixels.
struct PointerPosition {
  std::int32_t x, y;
};

struct MazeAnalysis {
  MazeVerdict verdict = MazeVerdict::NoStart;

  // The pointer's way, as the game probes it: it starts at the start cell's centre and moves in
  // one-pixel steps up, down, left and right within the window through positions where
  // probe_grid is 0, until a step reaches one where it is 1 (a goal). way_px is the number of
  // steps of the shortest such way. Careful players move so; quick flicks may jump further.
  int way_px = 0;

  // The largest margin C by which the probe square (half a size 11) could grow on every side,
  // to 11 + C, and still reach a goal, a wall anywhere under the square blocking and a goal
  // under it reaching: the room at the tightest place of the best way, from the start on.
  // A corridor one cell wide, or a start cell beside a wall, leaves 8; two cells 28; three 48.
  int clearance_px = 0;

  // The maze as a player reads it, cell by cell, over the cells that are no wall, stepping to
  // side neighbours. The way: the shortest from the start cell to a goal cell and, among the
  // shortest, the one with the fewest turns. turns: its changes of direction. junctions: its
  // cells with three or four open neighbours that are in no 2 × 2 square of open cells (in an
  // open hall every way is as good). dead_ends: the open cells reachable from the start with
  // exactly one open neighbour, start and goals left out.
  int turns = 0;
  int junctions = 0;
  int dead_ends = 0;

  // The place among the shipped levels, in tenths: 10 (level 1 or easier) to 90 (level 9 or
  // harder); exactly 10 × N for shipped level N. 0 unless solvable.
  int difficulty_tenths = 0;

  // The cells of the way above, from the start cell to the goal cell; empty unless solvable.
  std::vector<int> cell_way;

  // The cells reachable from the start cell by side steps over open cells (the start included
  // when it is a Start cell): where the reachable area ends when the maze is walled in.
  std::array<bool, level_cell_count> reachable{};
};

// The whole analysis of a maze. Every figure is 0 and cell_way empty unless the verdict is solvable.
MazeAnalysis analyse_maze(const Maze& maze);

// The place among the shipped levels of a maze with these figures, in tenths (10 to 90): the
// score way_px + 100 turns + 200 junctions - 10 clearance_px, placed between the scores of the
// shipped levels by straight lines, below level 1 as 10 and beyond level 9 as 90.
int difficulty_tenths(int way_px, int clearance_px, int turns, int junctions);

// The score above, and the score of shipped level 1 … 9 (clamped).
int difficulty_score(int way_px, int clearance_px, int turns, int junctions);
int shipped_level_score(int level);

// The checker's figures of shipped level 1 … 9 (clamped), on which the difficulty figure stands.
struct ShippedLevel {
  int way_px, clearance_px, turns, junctions;
};
ShippedLevel shipped_level(int level);

// A way through for a steering test: pointer positions one pixel apart, from the start cell's
// centre to the first position that touches a goal. It keeps a margin of clearance_px from the
// walls for as long as it can (the shortest way of the widest square that passes), then takes
// the game's own probe for the last few pixels into the goal. Empty unless solvable.
std::vector<PointerPosition> pointer_way(const Maze& maze, int clearance_px);
