// The collision probe: the four corners, truncation, the tie-break, every edge, and the path test.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "case_names.h"
#include "harness.h"
#include "maze/level.h"
#include "maze/probe.h"
#include "maze_fixtures.h"

namespace {

struct Cell {
  int column, row;
  CellKind kind;
};

struct ProbeCase {
  const char* name;
  std::vector<Cell> cells;   // on a floor grid
  std::int32_t x, y;
  std::int32_t expected;
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const ProbeCase& c, std::ostream* os) { *os << c.name; }

constexpr std::int32_t int_min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t int_max = std::numeric_limits<std::int32_t>::max();

// Column 5, row 5 spans x and y 200 … 239; its centre is (220, 220).
const std::vector<Cell> walled_start = {
    {5, 5, Start}, {4, 4, Wall}, {5, 4, Wall}, {6, 4, Wall}, {4, 5, Wall},
    {6, 5, Wall},  {4, 6, Wall}, {5, 6, Wall}, {6, 6, Wall},
};

const ProbeCase probe_cases[] = {
    {"StartCentreTouchesOnlyItsCell", walled_start, 220, 220, 0},
    {"RightWallAt28IsClear", {{6, 5, Wall}}, 228, 220, 0},
    {"RightWallAt29Hits", {{6, 5, Wall}}, 229, 220, Wall},
    {"LeftWallAt11IsClear", {{4, 5, Wall}}, 211, 220, 0},
    {"LeftWallAt10Hits", {{4, 5, Wall}}, 210, 220, Wall},
    {"WallBelowAt28IsClear", {{5, 6, Wall}}, 220, 228, 0},
    {"WallBelowAt29Hits", {{5, 6, Wall}}, 220, 229, Wall},
    {"WallAboveAt10Hits", {{5, 4, Wall}}, 220, 210, Wall},
    {"GoalUnderTheLastCorner", {{6, 6, Goal}}, 240, 240, Goal},
    // The first corner in the order top-left, top-right, bottom-left, bottom-right decides.
    {"GoalTopLeftBeatsWallBottomRight", {{5, 5, Goal}, {6, 6, Wall}}, 240, 240, Goal},
    {"WallTopLeftBeatsGoalTopRight", {{5, 5, Wall}, {6, 5, Goal}}, 240, 220, Wall},
    {"GoalTopRightBeatsWallBottomLeft", {{6, 5, Goal}, {5, 6, Wall}}, 240, 240, Goal},
    // Left and top: -11 … -1 truncate to column 0 and row 0; no read lands in the row above.
    {"LeftEdgeProbesColumn0", {{0, 5, Wall}}, 5, 220, Wall},
    {"LeftEdgeDoesNotReachThePreviousRow", {{15, 4, Wall}}, 0, 220, 0},
    {"TopEdgeProbesRow0", {{5, 0, Goal}}, 220, 0, Goal},
    {"TopEdgeOnFloor", {}, 220, 0, 0},
    // Right and bottom: column 16 and row 12 count as the edge cells.
    {"RightEdgeProbesColumn15", {{15, 5, Goal}}, 639, 220, Goal},
    {"RightEdgeDoesNotReachTheNextRow", {{0, 6, Wall}}, 639, 220, 0},
    {"BottomEdgeProbesRow11", {{5, 11, Goal}}, 220, 479, Goal},
    {"BottomEdgeOnFloor", {}, 220, 479, 0},
    {"FarBeyondTheBottomRight", {{15, 11, Wall}}, 65535, 65535, Wall},
    {"EndsOfThe32BitRange", {{0, 11, Goal}}, int_min, int_max, Goal},
};

class ProbePosition : public ::testing::TestWithParam<ProbeCase> {
 protected:
  void TearDown() override { harness::reset_game_state(); }
};

TEST_P(ProbePosition, FindsWallGoalOrClear) {
  const ProbeCase& c = GetParam();
  harness::reset_game_state();
  for (const Cell& cell : c.cells) level_grid[cell.row * level_columns + cell.column] = cell.kind;
  EXPECT_EQ(probe_position(c.x, c.y), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Probe, ProbePosition, ::testing::ValuesIn(probe_cases),
                         harness::CaseName());

// A wall column (4) with a gap in row 5, a goal and a wall in row 2, the goal at the corridor's end.
const std::vector<std::string> path_rows = {
    "xxxxxxxxxxxxxxxx",
    "xoooxoooooooooox",
    "xoooxoobooxoooox",
    "xoooxoooooooooox",
    "xoooxoooooooooox",
    "xsoooooooooooobx",
    "xoooxoooooooooox",
    "xoooxoooooooooox",
    "xoooxoooooooooox",
    "xoooxoooooooooox",
    "xoooxoooooooooox",
    "xxxxxxxxxxxxxxxx",
};

struct PathCase {
  const char* name;
  std::int32_t x0, y0, x1, y1;
  std::int32_t expected;
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

const PathCase path_cases[] = {
    {"ThroughTheGap", 60, 220, 300, 220, 0},
    {"UpAFreeColumn", 300, 220, 300, 180, 0},
    {"DiagonalFlickAcrossTheWall", 60, 220, 260, 100, Wall},
    {"StraightFlickAcrossTheWall", 100, 100, 260, 100, Wall},
    {"BackAcrossTheWall", 300, 220, 100, 100, Wall},
    // The same segment both ways: what comes first on the way decides.
    {"GoalBeforeWall", 220, 100, 460, 100, Goal},
    {"WallBeforeGoal", 460, 100, 220, 100, Wall},
};

class ProbePath : public ::testing::TestWithParam<PathCase> {
 protected:
  void TearDown() override { harness::reset_game_state(); }
};

TEST_P(ProbePath, TestsEveryPixelOfTheWay) {
  const PathCase& c = GetParam();
  maze_fixtures::set_grid(maze_fixtures::joined(path_rows));
  // The ends alone are clear: only the way between them can meet anything.
  ASSERT_EQ(probe_position(c.x0, c.y0), 0);
  ASSERT_EQ(probe_position(c.x1, c.y1), 0);
  EXPECT_EQ(probe_path(c.x0, c.y0, c.x1, c.y1), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Probe, ProbePath, ::testing::ValuesIn(path_cases),
                         harness::CaseName());

// A path that does not move is the single probe at its place, on clear floor and in a wall.
TEST(ProbePathStill, IsTheSingleProbe) {
  maze_fixtures::set_grid(maze_fixtures::joined(path_rows));
  EXPECT_EQ(probe_path(60, 220, 60, 220), 0);
  EXPECT_EQ(probe_path(20, 220, 20, 220), Wall);
  EXPECT_EQ(probe_path(580, 220, 580, 220), Goal);
  harness::reset_game_state();
}

}  // namespace
