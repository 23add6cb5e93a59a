// The generator's figures over seeds 0 to 999 of each difficulty, the same that the README's
// table shows (bench/maze_figures): no maze repeats, every maze fills the whole interior, and
// the medians of way, turns, junctions and dead ends climb with the difficulty.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "maze/maze.h"
#include "maze/maze_analysis.h"
#include "maze/maze_generator.h"

namespace {

// The sanitizer build runs the model some twenty times slower: there 50 mazes a difficulty and
// no medians (the same numbers in either build, with no memory of their own to check).
#if defined(__SANITIZE_ADDRESS__)
constexpr int seeds = 50;
constexpr bool sanitized = true;
#else
constexpr int seeds = 1000;
constexpr bool sanitized = false;
#endif

int median(std::vector<int> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Open cells in the interior's first and last column and row: no border of wall left over.
bool fills_interior(const Maze& maze) {
  bool left = false, right = false, top = false, bottom = false;
  for (int i = 1; i + 1 < level_rows; ++i) {
    left = left || maze.cells[maze_cell(1, i)] != Wall;
    right = right || maze.cells[maze_cell(level_columns - 2, i)] != Wall;
  }
  for (int i = 1; i + 1 < level_columns; ++i) {
    top = top || maze.cells[maze_cell(i, 1)] != Wall;
    bottom = bottom || maze.cells[maze_cell(i, level_rows - 2)] != Wall;
  }
  return left && right && top && bottom;
}

}  // namespace

TEST(MazeGenerator, EverySeedItsOwnMazeOverTheWholeInteriorAndTheHarderTheLonger) {
  struct Medians {
    int way, turns, junctions, dead_ends;
  };
  std::vector<Medians> by_difficulty;
  for (int d = easiest_difficulty; d <= hardest_difficulty; ++d) {
    std::set<std::string> mazes;
    std::vector<int> way, turns, junctions, dead_ends;
    int bordered = 0;   // mazes that leave a column or row of the interior walled
    std::string first_bordered;
    for (int seed = 0; seed < seeds; ++seed) {
      const GeneratedMaze g = generate_maze(d, static_cast<std::uint64_t>(seed));
      const std::string text = maze_text(g.maze);
      mazes.insert(text);
      if (!fills_interior(g.maze) && bordered++ == 0) first_bordered = "seed " + std::to_string(seed) + "\n" + text;
      way.push_back(g.analysis.way_px);
      turns.push_back(g.analysis.turns);
      junctions.push_back(g.analysis.junctions);
      dead_ends.push_back(g.analysis.dead_ends);
    }
    EXPECT_EQ(static_cast<int>(mazes.size()), seeds) << "difficulty " << d << ": repeated mazes";
    EXPECT_EQ(bordered, 0) << "difficulty " << d << ", the first: " << first_bordered;
    by_difficulty.push_back({median(way), median(turns), median(junctions), median(dead_ends)});
  }
  // Each figure never falls from one difficulty to the next, and rises at both steps from 7 to 9,
  // where the shipped levels hardly differ (in the plain build: 50 mazes are too few for medians).
  for (int d = easiest_difficulty + 1; !sanitized && d <= hardest_difficulty; ++d) {
    const Medians& was = by_difficulty[d - 2];
    const Medians& is = by_difficulty[d - 1];
    const bool strictly = d >= 8;
    const struct {
      const char* name;
      int was, is;
    } figures[] = {{"way", was.way, is.way},
                   {"turns", was.turns, is.turns},
                   {"junctions", was.junctions, is.junctions},
                   {"dead ends", was.dead_ends, is.dead_ends}};
    for (const auto& f : figures) {
      if (strictly) {
        EXPECT_GT(f.is, f.was) << f.name << " from difficulty " << d - 1 << " to " << d;
      } else {
        EXPECT_GE(f.is, f.was) << f.name << " from difficulty " << d - 1 << " to " << d;
      }
    }
  }
}
