// Bad level files as the second level of a game run, through the real game run.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "case_names.h"
#include "harness.h"
#include "maze/game_run.h"
#include "maze/level.h"
#include "maze/level_picture.h"
#include "robust_fixture.h"
#include "screens/slide_show.h"
#include "shell/assets.h"

namespace {

constexpr std::size_t ten_megabytes = 10 * 1024 * 1024;

struct LevelCase {
  const char* name;
  std::function<void(const harness::DataDir&, const std::string&)> make;
  bool opens;            // false: the level sequence ends at this file and the ending follows
  std::string expected;  // the grid after the load in cell characters, "." for a cell that keeps
                         // level 1's value; empty when only the four values are expected
};

// The content is made only when the case runs: two of them are 10 MB.
std::function<void(const harness::DataDir&, const std::string&)> bytes(std::function<std::string()> content) {
  return [content](const harness::DataDir& data, const std::string& name) { data.write(name, content()); };
}


std::string every_byte(std::size_t length) {
  std::string out(length, '\0');
  for (std::size_t i = 0; i < length; ++i) out[i] = static_cast<char>(i * 7 % 256);
  return out;
}

std::string high_bytes(std::size_t length) {
  std::string out(length, '\0');
  for (std::size_t i = 0; i < length; ++i) out[i] = static_cast<char>(128 + i % 128);
  return out;
}

const std::string all_walls(level_cell_count, 'x');
const std::string unchanged(level_cell_count, '.');

const std::vector<LevelCase> level_cases = {
    {"TenMegabytesOfWalls", bytes([] { return std::string(ten_megabytes, 'x'); }), true, all_walls},
    {"TenMegabytesOfEveryByte", bytes([] { return every_byte(ten_megabytes); }), true, ""},
    {"OnlyNulBytes", bytes([] { return std::string(4096, '\0'); }), true, unchanged},
    // A reader of C strings would stop at the NUL and leave the rest of the grid alone.
    {"NulBetweenCells", bytes([] { return "xx" + std::string(1, '\0') + std::string(189, 'x'); }), true, "xx." + std::string(189, 'x')},
    {"OnlyCarriageReturns", bytes([] { return std::string(4096, '\r'); }), true, unchanged},
    {"OnlyBytesAbove127", bytes([] { return high_bytes(4096); }), true, unchanged},
    // Each byte of a UTF-8 character is a cell of its own, which it leaves unchanged.
    {"BytesAbove127BetweenCells", bytes([] { return "xx\xC3\xA9" + std::string(188, 'x'); }), true, "xx.." + std::string(188, 'x')},
    {"Directory",
     [](const harness::DataDir& d, const std::string& n) { mkdir(d.path(n).c_str(), 0755); }, false, unchanged},
    {"NamedPipe",
     [](const harness::DataDir& d, const std::string& n) { mkfifo(d.path(n).c_str(), 0644); }, false, unchanged},
};

void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.name; }

CellKind kind_of(char c) {
  switch (c) {
    case 'x': return Wall;
    case 'b': return Goal;
    case 's': return Start;
    default: return Floor;
  }
}

// The grid of the fixture level, which level 1 leaves behind.
std::vector<CellKind> fixture_grid() {
  std::vector<CellKind> grid;
  for (const char* c = robust::fixture_level; *c != '\0'; ++c) {
    if (*c != '\n') grid.push_back(kind_of(*c));
  }
  return grid;
}

class BadLevel : public ::testing::TestWithParam<LevelCase> {
 protected:
  void SetUp() override {
    robust::write_images(data);
    robust::write_levels(data, 1);
    harness::start_game_display();
    robust::fresh_start();
  }
  void TearDown() override { harness::reset_game_state(); }
  harness::DataDir data;
};

TEST_P(BadLevel, AsTheSecondLevel) {
  const LevelCase& c = GetParam();
  c.make(data, "level2.txt");
  harness::push(harness::mouse_up(robust::start_centre.x, robust::start_centre.y));
  harness::push(harness::motion(robust::goal_step.x, robust::goal_step.y));   // level 1 done
  harness::idle();
  harness::push(harness::key_up(SDLK_ESCAPE));

  EXPECT_FALSE(harness::run_until_spent([] { run_game(run_end_slides); })) << "the game run waited for more input";
  for (CellKind cell : level_grid) {
    EXPECT_TRUE(cell == Floor || cell == Goal || cell == Start || cell == Wall) << "cell value " << cell;
  }
  if (!c.expected.empty()) {
    const std::vector<CellKind> before = fixture_grid();
    for (int i = 0; i < level_cell_count; ++i) {
      const CellKind want = c.expected[i] == '.' ? before[i] : kind_of(c.expected[i]);
      EXPECT_EQ(level_grid[i], want) << "cell " << i;
    }
  }
  EXPECT_EQ(level_picture, nullptr);
  EXPECT_TRUE(harness::cursor_visible);
  if (c.opens) {
    EXPECT_EQ(harness::presented, 2) << "level 2 was not played";
    EXPECT_EQ(harness::steps_left(), 0u);
  } else {
    EXPECT_EQ(harness::presented, 1) << "a level frame after the file that cannot be opened";
    EXPECT_EQ(harness::steps_left(), 2u) << "the ending did not follow at once";
    EXPECT_EQ(start_column, 0);
    EXPECT_EQ(start_row, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Robustness, BadLevel, ::testing::ValuesIn(level_cases),
                         harness::CaseName());

}  // namespace
