// The maze model without a display: the analysis against plain pixel searches and the shipped
// levels, its verdicts, level text, and the generator's mazes by the thousand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "maze/level_verdict.h"
#include "maze/maze.h"
#include "maze/maze_analysis.h"
#include "maze/maze_generator.h"
#include "maze/probe.h"

namespace {

constexpr int window_w = level_columns * cell_size, window_h = level_rows * cell_size;

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

Maze maze_of(const std::vector<std::string>& rows) {
  std::string text;
  for (const std::string& row : rows) text += row + "\n";
  Maze maze;
  for (int i = 0; i < level_cell_count; ++i) {
    const char c = text[static_cast<std::size_t>(i / level_columns * (level_columns + 1) + i % level_columns)];
    maze.cells[i] = c == 'x' ? Wall : c == 'b' ? Goal : c == 's' ? Start : Floor;
  }
  find_maze_start(maze);
  return maze;
}

// The plainest search there is: every pixel, one step at a time, the probe asked at each.
// Steps to the first position whose probe is 1; -1 when there is none.
template <typename Probe>
int pixel_steps(const Maze& maze, Probe probe) {
  const int sx = maze.start_column * cell_size + cell_size / 2, sy = maze.start_row * cell_size + cell_size / 2;
  if (probe(sx, sy) != 0) return probe(sx, sy) == 1 ? 0 : -1;
  std::vector<int> steps(static_cast<std::size_t>(window_w) * window_h, -1);
  std::vector<int> queue = {sy * window_w + sx};
  steps[queue[0]] = 0;
  for (std::size_t i = 0; i < queue.size(); ++i) {
    const int x = queue[i] % window_w, y = queue[i] / window_w;
    const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
    for (int k = 0; k < 4; ++k) {
      const int nx = x + dx[k], ny = y + dy[k];
      if (nx < 0 || ny < 0 || nx >= window_w || ny >= window_h || steps[ny * window_w + nx] >= 0) continue;
      const int result = probe(nx, ny);
      if (result == -1) continue;
      steps[ny * window_w + nx] = steps[queue[i]] + 1;
      if (result == 1) return steps[ny * window_w + nx];
      queue.push_back(ny * window_w + nx);
    }
  }
  return -1;
}

int plain_way(const Maze& maze) {
  return pixel_steps(maze, [&](int x, int y) { return probe_grid(maze.cells.data(), x, y); });
}

// The square grown by margin, every cell under it tested.
bool plain_reach(const Maze& maze, int margin) {
  return pixel_steps(maze, [&](int x, int y) {
           const int reach = probe_reach + margin;
           bool goal = false;
           for (int r = (y - reach) / cell_size; r <= (y + reach) / cell_size; ++r) {
             for (int c = (x - reach) / cell_size; c <= (x + reach) / cell_size; ++c) {
               const CellKind k = maze.cells[maze_cell(std::clamp(c, 0, level_columns - 1), std::clamp(r, 0, level_rows - 1))];
               if (k == Wall) return -1;
               goal = goal || k == Goal;
             }
           }
           return goal ? 1 : 0;
         }) >= 0;
}

// Mazes of every sort for the comparisons: random walls at several densities, carved halls,
// goals of one cell and of four, starts anywhere.
std::vector<Maze> random_mazes(int count) {
  std::vector<Maze> mazes;
  std::uint64_t state = 12345;
  auto next = [&state](int n) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<int>((state >> 33) % static_cast<std::uint64_t>(n));
  };
  for (int m = 0; m < count; ++m) {
    Maze maze;
    const int density = 10 + 10 * next(5);
    for (int r = 0; r < level_rows; ++r) {
      for (int c = 0; c < level_columns; ++c) {
        const bool border = r == 0 || c == 0 || r == level_rows - 1 || c == level_columns - 1;
        maze.cells[maze_cell(c, r)] = border || next(100) < density ? Wall : Floor;
      }
    }
    for (int hall = next(4); hall > 0; --hall) {
      const int r0 = 1 + next(9), c0 = 1 + next(13), h = 1 + next(4), w = 1 + next(5);
      for (int r = r0; r < std::min(level_rows - 1, r0 + h); ++r) {
        for (int c = c0; c < std::min(level_columns - 1, c0 + w); ++c) maze.cells[maze_cell(c, r)] = Floor;
      }
    }
    for (int goal = 1 + next(2); goal > 0; --goal) {
      const int r = 1 + next(9), c = 1 + next(13), size = 1 + next(2);
      for (int dr = 0; dr < size; ++dr) {
        for (int dc = 0; dc < size; ++dc) maze.cells[maze_cell(c + dc, r + dr)] = Goal;
      }
    }
    maze.start_column = 1 + next(14);
    maze.start_row = 1 + next(10);
    maze.cells[maze_cell(maze.start_column, maze.start_row)] = Start;
    mazes.push_back(maze);
  }
  return mazes;
}

// The sanitizer build runs the model some twenty times slower: there 50 mazes a difficulty,
// the whole thousand in the plain build, and the averages (the same numbers in either build,
// with no memory of their own to check) only in the plain build.
#if defined(__SANITIZE_ADDRESS__)
constexpr int generated_per_difficulty = 50;
constexpr bool sanitized = true;
#else
constexpr int generated_per_difficulty = 1000;
constexpr bool sanitized = false;
#endif
constexpr int averaged_per_difficulty = 200;

int start_cells(const Maze& maze) { return static_cast<int>(std::count(maze.cells.begin(), maze.cells.end(), Start)); }

}  // namespace

// The way and the room come from searches over runs of positions; a search over every pixel
// must find the same, on random mazes and on the generator's.
TEST(MazeAnalysis, WayAndRoomAreThoseOfAPixelSearch) {
  std::vector<Maze> mazes = random_mazes(150);
  for (int d = easiest_difficulty; d <= hardest_difficulty; ++d) {
    for (std::uint64_t seed = 0; seed < 5; ++seed) mazes.push_back(generate_maze(d, seed).maze);
  }
  int solvable = 0;
  for (std::size_t i = 0; i < mazes.size(); ++i) {
    const Maze& maze = mazes[i];
    const MazeAnalysis a = analyse_maze(maze);
    const int plain = plain_way(maze);
    ASSERT_EQ(a.verdict == MazeVerdict::Solvable, plain >= 0) << "maze " << i << "\n" << maze_text(maze);
    if (plain < 0) continue;
    ++solvable;
    EXPECT_EQ(a.way_px, plain) << "maze " << i << "\n" << maze_text(maze);
    EXPECT_TRUE(plain_reach(maze, a.clearance_px)) << "maze " << i << "\n" << maze_text(maze);
    EXPECT_FALSE(plain_reach(maze, a.clearance_px + 1)) << "maze " << i << "\n" << maze_text(maze);
  }
  EXPECT_GT(solvable, 100);   // the comparison saw enough ways to mean something
}

// The shipped levels: the checker's figures (README), each exactly its own number.
TEST(MazeAnalysis, ShippedLevelsStandAtTheirOwnNumbers) {
  const struct {
    int way, room, turns, junctions, dead_ends;
  } shipped[] = {{658, 48, 1, 0, 0},   {881, 28, 2, 0, 0},   {1206, 8, 4, 0, 0},
                 {1532, 8, 9, 0, 0},   {1916, 8, 9, 1, 1},   {1955, 8, 10, 2, 2},
                 {2065, 8, 18, 3, 4},  {2128, 8, 19, 4, 4},  {2224, 8, 21, 4, 4}};
  for (int n = 1; n <= 9; ++n) {
    const std::string text = read_text(ORVANDEL_SOURCE_DIR "/content/levels/level" + std::to_string(n) + ".txt");
    const LevelText read = read_level_text(text);
    ASSERT_TRUE(read.grid) << "level " << n;
    const Maze& maze = read.maze;
    EXPECT_EQ(maze_text(maze), text) << "level " << n;
    const MazeAnalysis a = analyse_maze(maze);
    ASSERT_EQ(a.verdict, MazeVerdict::Solvable) << "level " << n;
    const auto& s = shipped[n - 1];
    EXPECT_EQ(a.way_px, s.way) << "level " << n;
    EXPECT_EQ(a.clearance_px, s.room) << "level " << n;
    EXPECT_EQ(a.turns, s.turns) << "level " << n;
    EXPECT_EQ(a.junctions, s.junctions) << "level " << n;
    EXPECT_EQ(a.dead_ends, s.dead_ends) << "level " << n;
    EXPECT_EQ(a.difficulty_tenths, 10 * n) << "level " << n;
    EXPECT_EQ(a.cell_way.front(), maze_cell(maze.start_column, maze.start_row)) << "level " << n;
    EXPECT_EQ(maze.cells[a.cell_way.back()], Goal) << "level " << n;
  }
  EXPECT_EQ(difficulty_tenths(0, 200, 0, 0), 10);         // easier than level 1
  EXPECT_EQ(difficulty_tenths(9999, 8, 40, 10), 90);      // harder than level 9
}

// Why a maze cannot be played, and how far the reachable area goes.
TEST(MazeAnalysis, VerdictsSayWhyAMazeCannotBePlayed) {
  const struct {
    const char* name;
    std::vector<std::string> rows;
    MazeVerdict verdict;
    int reachable;   // cells reachable from the start
  } cases[] = {
      {"solvable", {"xxxxxxxxxxxxxxxx", "xsoooooooooooobx"}, MazeVerdict::Solvable, 14},
      {"walled in", {"xxxxxxxxxxxxxxxx", "xsooxoooooooooob", "xoooxooooooooooo", "xxxxxxxxxxxxxxxx"}, MazeVerdict::WalledIn, 6},
      {"no goal", {"xxxxxxxxxxxxxxxx", "xsoooxxxxxxxxxxx"}, MazeVerdict::NoGoal, 4},
      {"no start", {"xxxxxxxxxxxxxxxx", "xoooooooooooooob"}, MazeVerdict::NoStart, 0},
      // one cell wide but shifted: the cells touch at a corner only, which no square passes
      {"corner only", {"xxxxxxxxxxxxxxxx", "xsxxxxxxxxxxxxxx", "xxbxxxxxxxxxxxxx"}, MazeVerdict::WalledIn, 1},
  };
  for (const auto& c : cases) {
    std::vector<std::string> rows = c.rows;
    while (rows.size() < static_cast<std::size_t>(level_rows)) rows.push_back("xxxxxxxxxxxxxxxx");
    const Maze maze = maze_of(rows);
    const MazeAnalysis a = analyse_maze(maze);
    EXPECT_EQ(a.verdict, c.verdict) << c.name;
    EXPECT_EQ(std::count(a.reachable.begin(), a.reachable.end(), true), c.reachable) << c.name;
    if (c.verdict != MazeVerdict::Solvable) {
      EXPECT_EQ(a.way_px, 0) << c.name;
      EXPECT_TRUE(a.cell_way.empty()) << c.name;
      EXPECT_TRUE(pointer_way(maze, 0).empty()) << c.name;
    }
  }
}

// A generated maze, in tables of a thousand: solvable with the promised room, its figure at
// its own difficulty, exactly one start and a walled border, and its text read back the same.
class GeneratedMazes : public testing::TestWithParam<int> {};

TEST_P(GeneratedMazes, AThousandAreSolvableWithTheRoomAndFigureOfTheirDifficulty) {
  const int d = GetParam();
  for (std::uint64_t seed = 0; seed < generated_per_difficulty; ++seed) {
    const GeneratedMaze g = generate_maze(d, seed);
    const MazeAnalysis a = analyse_maze(g.maze);   // proven again, apart from the generator
    const std::string text = maze_text(g.maze);
    ASSERT_EQ(a.verdict, MazeVerdict::Solvable) << "difficulty " << d << " seed " << seed << "\n" << text;
    ASSERT_GE(a.clearance_px, promised_clearance(d)) << "difficulty " << d << " seed " << seed << "\n" << text;
    ASSERT_GE(a.difficulty_tenths, lowest_figure(d)) << "difficulty " << d << " seed " << seed << "\n" << text;
    ASSERT_LE(a.difficulty_tenths, highest_figure(d)) << "difficulty " << d << " seed " << seed << "\n" << text;
    ASSERT_EQ(a.difficulty_tenths, g.analysis.difficulty_tenths);
    const LevelVerdict verdict = judge_level_text(text);
    ASSERT_EQ(verdict.standing, LevelStanding::Playable) << "difficulty " << d << " seed " << seed << "\n" << text;
    ASSERT_EQ(start_cells(g.maze), 1);
    const Maze& read = verdict.maze;
    ASSERT_EQ(read.cells, g.maze.cells);
    ASSERT_EQ(read.start_column, g.maze.start_column);
    ASSERT_EQ(read.start_row, g.maze.start_row);
  }
}

INSTANTIATE_TEST_SUITE_P(Difficulty, GeneratedMazes, testing::Range(easiest_difficulty, hardest_difficulty + 1),
                         [](const testing::TestParamInfo<int>& param) { return "Difficulty" + std::to_string(param.param); });

// The figures climb with the difficulty, and so, on average, do the way and its turns.
TEST(MazeGenerator, FiguresWayAndTurnsRiseWithTheDifficulty) {
  if (sanitized) GTEST_SKIP() << "the plain build checks the averages";
  constexpr int count = averaged_per_difficulty;
  double last_way = 0, last_turns = 0;
  for (int d = easiest_difficulty; d <= hardest_difficulty; ++d) {
    if (d > easiest_difficulty) {
      EXPECT_LT(highest_figure(d - 1), lowest_figure(d));
    }
    double way = 0, turns = 0;
    for (int seed = 0; seed < count; ++seed) {
      const MazeAnalysis& a = generate_maze(d, static_cast<std::uint64_t>(seed)).analysis;
      way += a.way_px;
      turns += a.turns;
    }
    way /= count;
    turns /= count;
    EXPECT_GT(way, last_way) << "difficulty " << d;
    EXPECT_GT(turns, last_turns) << "difficulty " << d;
    last_way = way;
    last_turns = turns;
  }
}

// One seed, one maze: the same text every time and, pinned here, on every system.
TEST(MazeGenerator, OneSeedGivesOneMazeEverywhere) {
  auto fingerprint = [](const std::string& text) {   // FNV-1a, 64 bits
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    return h;
  };
  const struct {
    int difficulty;
    std::uint64_t seed, fingerprint;
  } pinned[] = {
      {1, 0, 2073043808340749062ull},
      {3, 1, 17940861416391576808ull},
      {5, 20261219, 6462727195135890671ull},
      {7, 42, 3055777433582674865ull},
      {9, 18446744073709551615ull, 1354872872633151463ull},
  };
  for (const auto& p : pinned) {
    const std::string text = maze_text(generate_maze(p.difficulty, p.seed).maze);
    EXPECT_EQ(maze_text(generate_maze(p.difficulty, p.seed).maze), text);
    EXPECT_EQ(fingerprint(text), p.fingerprint) << "difficulty " << p.difficulty << " seed " << p.seed << "\n" << text;
  }
  EXPECT_NE(maze_text(generate_maze(7, 1).maze), maze_text(generate_maze(7, 2).maze));
  EXPECT_EQ(maze_text(generate_maze(0, 5).maze), maze_text(generate_maze(1, 5).maze));    // clamped
  EXPECT_EQ(maze_text(generate_maze(12, 5).maze), maze_text(generate_maze(9, 5).maze));
}
