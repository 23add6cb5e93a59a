// Fresh solvable mazes for a difficulty from 1 to 9 and a seed: the same seed gives the same
// maze on every platform (the generator's own random numbers, integer arithmetic only).
//
// A maze is drawn as rooms on a coarse grid (their width in cells set by the difficulty)
// joined by a random spanning tree and, on the easy levels, extra openings; start and goal
// go into two rooms far apart or, in the one-cell mazes, into the two rooms whose way comes
// nearest to the shipped level's difficulty score. Each candidate is proven by the maze analysis and kept only
// when it is solvable, leaves the room its difficulty promises and its difficulty figure
// places it at the difficulty's own shipped level (within half a level either way).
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
// Of the first passing_choices candidates that pass, the one whose way, room, turns and
// junctions come nearest to the shipped level of that number is given.
constexpr int max_candidates = 4000;
constexpr int passing_choices = 4;
GeneratedMaze generate_maze(int difficulty, std::uint64_t seed);
