// Fresh solvable mazes for a difficulty from 1 to 9 and a seed: the same seed gives the same
// maze on every platform (the generator's own random numbers, integer arithmetic only).
//
// A maze is drawn as rooms on a coarse grid (their width in cells set by the difficulty) that
// fills the whole 14 × 10 interior, joined through doors of random width and place by a random
// spanning tree and, on the easy levels, extra doors; start and goal go into two rooms far
// apart or, in the one-cell mazes, into the two rooms whose way comes nearest to the
// difficulty's aimed score. Each candidate is proven by the maze analysis and kept only when it
// is solvable, leaves the room its difficulty promises and its difficulty figure places it at
// the difficulty's own shipped level (within half a level either way; 9 and beyond for 9).
//
// Seeds 0 to 999 give 1,000 different mazes at every difficulty. They once repeated (up to 48
// in 1,000) where the choices were few: the one-cell grid had one layout but for a spare
// column and row on one side or the other, and the open halls of difficulty 1 a handful of
// room widths with every door the whole side. The spare cells now widen a random room (the
// one-cell mazes get a two-cell band at one of 7 × 5 places) and every door its own width and
// place, so the same tree no longer gives the same maze.
#pragma once

#include <cstdint>

#include "maze/maze.h"
#include "maze/maze_analysis.h"

constexpr int easiest_difficulty = 1;
constexpr int hardest_difficulty = 9;

// The clearance every maze of a difficulty leaves at least (the shipped level of that
// number's room): 48 px for 1 (halls three cells wide), 28 for 2 (two cells, the start in a
// hall of three), 8 from 3 on (corridors one cell wide, or a start beside a wall).
int promised_clearance(int difficulty);

// The difficulty figures (MazeAnalysis::difficulty_tenths) a maze of a difficulty may have:
// from 10 D - 5 to 10 D + 4, 10 for difficulty 1 and 90 for 9 included.
int lowest_figure(int difficulty);
int highest_figure(int difficulty);

struct GeneratedMaze {
  Maze maze;               // exactly one Start cell (maze.start_column, maze.start_row), a walled border
  MazeAnalysis analysis;   // analyse_maze(maze)
  int candidates = 0;      // how many mazes were drawn before this one passed
};

// The maze of a difficulty (clamped to 1 … 9) and a seed. Always solvable, with at least the
// promised clearance; its figure lies between lowest_figure and highest_figure unless no
// candidate of the first max_candidates passed, when the candidate nearest to them is given.
// Of the first passing_choices candidates that pass, the one whose way, room, turns, junctions
// and dead ends come nearest to the difficulty's aim is given: the shipped level of that number
// up to 6, and from 7 on longer ways with more turns, junctions and dead ends at each step.
constexpr int max_candidates = 4000;
constexpr int passing_choices = 4;
GeneratedMaze generate_maze(int difficulty, std::uint64_t seed);
