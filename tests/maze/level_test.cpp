// The level reader on small fixture files, the start cell, failures, and the drawn level picture.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "case_names.h"
#include "harness.h"
#include "maze/level.h"
#include "maze/level_picture.h"
#include "maze_fixtures.h"
#include "shell/assets.h"
#include "shell/startup.h"
#include "test_files.h"

using maze_fixtures::as_rows;
using maze_fixtures::file_of;
using maze_fixtures::filled;
using maze_fixtures::grid_text;
using maze_fixtures::joined;

using test_files::process_bytes_read;

namespace {

// A maze with every kind of cell and its one start at column 1, row 1.
const std::vector<std::string> base_rows = {
    "xxxxxxxxxxxxxxxx",
    "xsooxoooooooooox",
    "xoooxoxxxxxxxoox",
    "xoooxoxooooboxox",
    "xoooooxoxxxxxoox",
    "xxxxxxxoxooooxox",
    "xoooooooxoxxoxox",
    "xoxxxxxxxoxoooox",
    "xoooooooooxxxxox",
    "xxxxxxxxxoxoooox",
    "xbooooooooooxoox",
    "xxxxxxxxxxxxxxxx",
};
const std::string base = joined(base_rows);

std::vector<std::string> rows_from(const std::string& cells) {
  std::vector<std::string> rows;
  for (std::size_t at = 0; at < cells.size(); at += level_columns) rows.push_back(cells.substr(at, level_columns));
  return rows;
}

std::string with(std::string cells, std::size_t at, char c) {
  cells[at] = c;
  return cells;
}

struct ReadCase {
  const char* name;
  std::string prior;        // the grid before the load, 192 cell characters
  int prior_column, prior_row;
  std::string file;         // the level file's bytes
  std::string expected;     // the grid after the load
  int column, row;          // the start cell after the load
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

std::vector<ReadCase> read_cases() {
  const std::string floor = filled('o');
  const std::string goals = filled('b');
  const std::string first_100 = base.substr(0, 100);
  const std::string no_start = with(base, 17, 'o');
  const std::string two_starts = with(with(base, 2 * 16 + 14, 's'), 7 * 16 + 3, 's');
  std::string unknown = base;
  const std::string odd = std::string("X. 7\xE9\t") + '\0';
  unknown.replace(20, odd.size(), odd);
  auto kept_at_odd = [&](const std::string& prior) {
    std::string out = base;
    out.replace(20, odd.size(), prior.substr(20, odd.size()));
    return out;
  };
  const std::vector<std::string> upper(base_rows.begin(), base_rows.begin() + 5);
  const std::vector<std::string> lower(base_rows.begin() + 5, base_rows.end());
  const std::vector<std::string> top3(base_rows.begin(), base_rows.begin() + 3);
  const std::vector<std::string> rest3(base_rows.begin() + 3, base_rows.end());
  const std::vector<std::string> after_first(base_rows.begin() + 1, base_rows.end());
  const std::string extra = file_of({"bbbbbbbbbbbbbbbb", "ssssssssssssssss", "xxxxxxxxxxxxxxxx"}, "\n");

  return {
      {"LfLines", floor, 0, 0, file_of(base_rows, "\n"), base, 1, 1},
      {"CrLfLinesAndAClosingCtrlZ", floor, 0, 0, file_of(base_rows, "\r\n") + "\x1A", base, 1, 1},
      {"AllCellsOnOneLine", floor, 0, 0, base, base, 1, 1},
      {"NoFinalNewline", floor, 0, 0, file_of(base_rows, "\n").substr(0, 12 * 17 - 1), base, 1, 1},
      // The blank line's LF becomes cell 80, which keeps its value; everything after moves on by one.
      {"BlankLineShiftsLaterCells", floor, 0, 0, file_of(upper, "\n") + "\n" + file_of(lower, "\n"),
       base.substr(0, 80) + "o" + base.substr(80, 111), 1, 1},
      {"HundredCellsAndANewlineKeepTheRest", goals, 0, 0, file_of(rows_from(first_100), "\n"),
       first_100 + goals.substr(100), 1, 1},
      {"HundredCellsEndingInXTurnTheRestToWalls", goals, 0, 0, first_100.substr(0, 99) + "x",
       first_100.substr(0, 99) + filled('x').substr(99), 1, 1},
      {"UnknownCharactersKeepThePreviousCell", goals, 0, 0, unknown, kept_at_odd(goals), 1, 1},
      {"UnknownCharactersOnTheFirstLevelLeaveFloor", floor, 0, 0, unknown, kept_at_odd(floor), 1, 1},
      // A lone CR is a character of its own: it takes a cell, and CR CR LF is one CR and one LF.
      {"LoneCrTakesACell", goals, 0, 0, base.substr(0, 20) + "\r" + base.substr(20),
       base.substr(0, 20) + "b" + base.substr(20, 171), 1, 1},
      {"CrBeforeCrLf", goals, 0, 0, base_rows[0] + "\r\r\n" + file_of(after_first, "\n"),
       base.substr(0, 16) + "b" + base.substr(16, 175), 2, 1},
      {"CtrlZEndsTheFile", goals, 0, 0, file_of(top3, "\n") + "\x1A" + file_of(rest3, "\n"),
       base.substr(0, 48) + goals.substr(48), 1, 1},
      {"CtrlZAfterAnXRepeatsTheX", floor, 0, 0, base.substr(0, 20) + "x\x1Aoooo",
       base.substr(0, 20) + filled('x').substr(20), 1, 1},
      {"NothingAfterTheLastCellIsRead", floor, 0, 0, file_of(base_rows, "\n") + extra, base, 1, 1},
      {"EmptyFileChangesNothing", goals, 4, 7, "", goals, 4, 7},
      // Row order: row 7 comes after row 2 whatever the columns; every s stays Start.
      {"TwoStartsTheLaterWins", floor, 0, 0, two_starts, two_starts, 3, 7},
      {"NoStartOnTheFirstLoad", floor, 0, 0, no_start, no_start, 0, 0},
      {"NoStartKeepsThePreviousStart", floor, 6, 4, no_start, no_start, 6, 4},
      // A Start that the file did not overwrite still counts, and it comes last in row order.
      {"StartLeftByThePreviousLevelCounts", with(floor, 150, 's'), 0, 0, first_100 + "\n",
       first_100 + with(floor, 150, 's').substr(100), 150 % 16, 150 / 16},
  };
}

class LevelReading : public ::testing::TestWithParam<ReadCase> {
 protected:
  void SetUp() override { harness::reset_game_state(); }
  void TearDown() override { harness::reset_game_state(); }
};

TEST_P(LevelReading, ReadsTheGridAndTheStart) {
  const ReadCase& c = GetParam();
  harness::DataDir data;
  data.write("case.txt", c.file);
  maze_fixtures::set_grid(c.prior);
  start_column = c.prior_column;
  start_row = c.prior_row;

  EXPECT_TRUE(load_level("Data/case.txt"));
  EXPECT_EQ(grid_text(), as_rows(c.expected));
  EXPECT_EQ(start_column, c.column);
  EXPECT_EQ(start_row, c.row);
  EXPECT_NE(level_picture, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Level, LevelReading, ::testing::ValuesIn(read_cases()),
                         harness::CaseName());

// A ten-megabyte file reads like its first 192 cells, and its tail is never read.
TEST(LevelFile, ALongFileIsNotReadToItsEnd) {
  harness::reset_game_state();
  harness::DataDir data;
  std::string file = file_of(base_rows, "\n");
  file.append(10 << 20, 'x');
  data.write("long.txt", file);
  const long long before = process_bytes_read();
  ASSERT_GE(before, 0) << "no /proc/self/io";
  ASSERT_TRUE(load_level("Data/long.txt"));
  EXPECT_LT(process_bytes_read() - before, 64 * 1024);
  EXPECT_EQ(grid_text(), as_rows(base));
  harness::reset_game_state();
}

// Paths that cannot be opened as a level file. A pipe must not make the load wait for a writer.
TEST(LevelFile, WhatCannotBeOpenedChangesNothing) {
  harness::reset_game_state();
  harness::DataDir data;
  ASSERT_EQ(mkfifo(data.path("pipe.txt").c_str(), 0600), 0);
  std::filesystem::create_directory(data.path("folder.txt"));
  const std::string before = as_rows(base);
  SDL_Surface* picture = SDL_CreateRGBSurface(SDL_SWSURFACE, 1, 1, 32, 0, 0, 0, 0);

  for (const char* name : {"Data/missing.txt", "Data/folder.txt", "Data/pipe.txt", ""}) {
    SCOPED_TRACE(name);
    maze_fixtures::set_grid(base);
    start_column = 5;
    start_row = 9;
    level_picture = picture;
    EXPECT_FALSE(load_level(name));
    EXPECT_EQ(grid_text(), before);
    EXPECT_EQ(start_column, 5);
    EXPECT_EQ(start_row, 9);
    EXPECT_EQ(level_picture, picture);
  }
  level_picture = nullptr;
  SDL_FreeSurface(picture);
  harness::reset_game_state();
}

// The picture: each cell holds its block frame (start drawn as floor), in the display's format.
TEST(LevelPicture, HoldsEachCellsBlockInTheDisplayFormat) {
  static constexpr harness::Colour floor_rgb{0x203040}, wall_rgb{0x808080}, goal_rgb{0x30C030};
  harness::reset_game_state();
  harness::DataDir data;
  data.write_bmp("blocks.bmp", 3 * cell_size, cell_size, [](int x, int) {
    return x < cell_size ? floor_rgb : x < 2 * cell_size ? wall_rgb : goal_rgb;
  });
  harness::start_game_display();
  ASSERT_NE(blocks, nullptr);
  data.write("level.txt", file_of(base_rows, "\n"));
  ASSERT_TRUE(load_level("Data/level.txt"));
  ASSERT_NE(level_picture, nullptr);
  EXPECT_EQ(level_picture->w, 640);
  EXPECT_EQ(level_picture->h, 480);
  EXPECT_EQ(level_picture->format->BitsPerPixel, 32);
  EXPECT_EQ(level_picture->format->Rmask, screen->format->Rmask);
  EXPECT_EQ(level_picture->format->Gmask, screen->format->Gmask);
  EXPECT_EQ(level_picture->format->Bmask, screen->format->Bmask);

  for (int row = 0; row < level_rows; ++row) {
    for (int column = 0; column < level_columns; ++column) {
      const char c = base[static_cast<std::size_t>(row * level_columns + column)];
      const std::uint32_t want = c == 'x' ? wall_rgb : c == 'b' ? goal_rgb : floor_rgb;
      const int left = column * cell_size, top = row * cell_size;
      for (auto [x, y] : {std::pair{left, top}, std::pair{left + cell_size - 1, top + cell_size - 1}}) {
        ASSERT_EQ(maze_fixtures::pixel_rgb(level_picture, x, y), want)
            << "cell column " << column << " row " << row << " pixel " << x << "," << y;
      }
    }
  }
  harness::reset_game_state();
}

// The level checker loads levels without a window: the picture then takes 32-bit 0x00RRGGBB.
TEST(LevelPicture, WithoutADisplayUsesTheDefault32BitLayout) {
  harness::reset_game_state();
  harness::DataDir data;
  data.write("level.txt", file_of(base_rows, "\n"));
  SDL_Surface* const display = screen;
  screen = nullptr;
  const bool loaded = load_level("Data/level.txt");
  screen = display;
  ASSERT_TRUE(loaded);
  EXPECT_EQ(grid_text(), as_rows(base));
  ASSERT_NE(level_picture, nullptr);
  EXPECT_EQ(level_picture->format->BitsPerPixel, 32);
  EXPECT_EQ(level_picture->format->Rmask, 0x00FF0000u);
  EXPECT_EQ(level_picture->format->Gmask, 0x0000FF00u);
  EXPECT_EQ(level_picture->format->Bmask, 0x000000FFu);
  harness::reset_game_state();
}

}  // namespace
