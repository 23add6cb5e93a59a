// The maze editor on scripted events: painting, undo and redo, the one start, the live check, files, playing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "editor/editor_screen.h"
#include "editor/level_files.h"
#include "harness.h"
#include "maze/maze_analysis.h"
#include "maze/maze_generator.h"
#include "maze/level_link.h"
#include "shell/startup.h"

namespace {

constexpr std::uint32_t way_rgb = 0xFFB03A;        // the dot of the shortest way (the content's amber)
constexpr std::uint32_t unreached_rgb = 0x060510;  // every other pixel of a cell out of reach

// The centre of a cell, in display pixels.
int centre(int index) { return index * cell_size + cell_size / 2; }

std::string rows_text(const std::vector<std::string>& rows) {
  std::string text;
  for (const std::string& row : rows) text += row + "\n";
  return text;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// An open hall, the start at (1, 1), the goal at (14, 10).
const std::vector<std::string> hall = {
    "xxxxxxxxxxxxxxxx", "xsooooooooooooox", "xoooooooooooooox", "xoooooooooooooox",
    "xoooooooooooooox", "xoooooooooooooox", "xoooooooooooooox", "xoooooooooooooox",
    "xoooooooooooooox", "xoooooooooooooox", "xooooooooooooobx", "xxxxxxxxxxxxxxxx",
};

class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    harness::reset();
    harness::reset_game_state();
    harness::start_game_display();
    load_editor_pictures();
    ASSERT_TRUE(open_editor_display());
    // A death test's child runs in its parent's folder, which the parent removes.
    const char* parents = std::getenv(folder_variable);
    if (!GTEST_FLAG_GET(internal_run_death_test).empty() && parents != nullptr) {
      folder = parents;
      child = true;
    } else {
      char pattern[] = "/tmp/orvandel-editor-test-XXXXXX";
      ASSERT_NE(mkdtemp(pattern), nullptr);
      folder = pattern;
      setenv(folder_variable, pattern, 1);
    }
    setenv("XDG_STATE_HOME", (folder + "/state").c_str(), 1);   // where unsaved changes are kept
    getcwd(game_folder, sizeof game_folder);
  }
  void TearDown() override {
    if (child) return;
    std::string command = "rm -rf '" + folder + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    char here[4096];
    EXPECT_STREQ(getcwd(here, sizeof here), game_folder) << "the editor left the working directory elsewhere";
  }

  std::string path(const std::string& name) const { return folder + "/" + name; }
  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path(name), std::ios::binary) << bytes;
  }
  // Starts the editor on a file of the test's folder and runs the script pushed so far, then one frame.
  void edit(const std::string& name) { start_editor(folder, name); }
  void run() {
    harness::idle();
    EXPECT_TRUE(harness::run_until_spent(run_editor));
  }
  void type(const std::string& text) {
    for (char c : text) {
      SDLKey key = c == '.' ? SDLK_PERIOD : static_cast<SDLKey>(c);
      harness::push(harness::key_up(key));
    }
  }
  CellKind cell(int column, int row) const { return editor_editing().maze.cells[maze_cell(column, row)]; }
  int starts() const {
    int n = 0;
    for (CellKind kind : editor_editing().maze.cells) n += kind == Start;
    return n;
  }

  static constexpr const char* folder_variable = "ORVANDEL_EDITOR_TEST_FOLDER";
  std::string folder;
  bool child = false;
  char game_folder[4096] = "";
};

TEST_F(EditorTest, PaintsCellsAndAStrokeIsOneStepOfUndo) {
  write("level1.txt", rows_text(hall));
  edit("level1.txt");
  // A click paints one wall; a drag paints every cell under the way, even a quick one.
  harness::click(centre(5), centre(3));
  harness::push(harness::mouse_down(centre(2), centre(6)));
  harness::push(harness::motion(centre(9), centre(6)));
  harness::push(harness::mouse_up(centre(9), centre(6)));
  run();
  EXPECT_EQ(cell(5, 3), Wall);
  for (int column = 2; column <= 9; ++column) EXPECT_EQ(cell(column, 6), Wall) << "column " << column;
  EXPECT_EQ(editor_editing().undo.size(), 2u);
  EXPECT_TRUE(editor_editing().unsaved);

  // The right button rubs out; the floor tool (key 2) paints floor too.
  harness::click(centre(5), centre(3));   // left: wall again, nothing changes
  harness::push(harness::mouse_down(centre(2), centre(6), SDL_BUTTON_RIGHT));
  harness::push(harness::mouse_up(centre(2), centre(6), SDL_BUTTON_RIGHT));
  harness::push(harness::key_up(SDLK_2));
  harness::click(centre(5), centre(3));
  run();
  EXPECT_EQ(cell(2, 6), Floor);
  EXPECT_EQ(cell(5, 3), Floor);
  EXPECT_EQ(editor_tool(), Tool::Floor);
  EXPECT_EQ(editor_editing().undo.size(), 4u);
}

TEST_F(EditorTest, UndoAndRedoStepThroughTheStrokesAndANewStrokeDropsTheRedo) {
  write("level1.txt", rows_text(hall));
  edit("level1.txt");
  const Maze before = editor_editing().maze;
  harness::click(centre(4), centre(4));
  harness::click(centre(6), centre(4));
  harness::push(harness::key_up(SDLK_u));
  run();
  EXPECT_EQ(cell(4, 4), Wall);
  EXPECT_EQ(cell(6, 4), Floor);
  // The Undo button, then the Redo key; undo beyond the first step says so and changes nothing.
  harness::click(670, 100);
  harness::push(harness::key_up(SDLK_u));
  run();
  EXPECT_TRUE(editor_editing().maze.cells == before.cells);
  EXPECT_EQ(editor_message(), "Nothing to undo");
  harness::push(harness::key_up(SDLK_r));
  run();
  EXPECT_EQ(cell(4, 4), Wall);
  EXPECT_EQ(editor_editing().redo.size(), 1u);
  harness::click(centre(8), centre(8));
  run();
  EXPECT_TRUE(editor_editing().redo.empty());
  harness::push(harness::key_up(SDLK_r));
  run();
  EXPECT_EQ(editor_message(), "Nothing to redo");
  EXPECT_EQ(cell(6, 4), Floor);
}

TEST_F(EditorTest, ThereIsOneStartAndPlacingANewOneMovesIt) {
  write("level1.txt", rows_text(hall));
  edit("level1.txt");
  harness::push(harness::key_up(SDLK_3));
  harness::push(harness::mouse_down(centre(7), centre(5)));
  harness::push(harness::motion(centre(9), centre(5)));   // a stroke of starts leaves the last
  harness::push(harness::mouse_up(centre(9), centre(5)));
  run();
  EXPECT_EQ(starts(), 1);
  EXPECT_EQ(cell(9, 5), Start);
  EXPECT_EQ(cell(1, 1), Floor);
  EXPECT_EQ(editor_editing().maze.start_column, 9);
  EXPECT_EQ(editor_editing().maze.start_row, 5);
  EXPECT_EQ(editor_check().verdict, CheckVerdict::solvable);
  // A wall over the start leaves none, and the live check says so.
  harness::push(harness::key_up(SDLK_1));
  harness::click(centre(9), centre(5));
  run();
  EXPECT_EQ(starts(), 0);
  EXPECT_EQ(editor_check().verdict, CheckVerdict::no_start);
  // Undo brings the start back where it was.
  harness::push(harness::key_up(SDLK_u));
  run();
  EXPECT_EQ(cell(9, 5), Start);
  EXPECT_EQ(editor_check().verdict, CheckVerdict::solvable);
}

struct VerdictCase {
  const char* name;
  std::vector<std::string> rows;
  CheckVerdict verdict;
  const char* first_line;
  int unreached_cell;   // an open cell out of reach, when no goal can be reached
};

class LiveCheckTest : public EditorTest, public ::testing::WithParamInterface<VerdictCase> {};

// The first line of the report names the verdict; a solvable maze has its way drawn, one out of
// reach its unreached cells dimmed.
TEST_P(LiveCheckTest, SaysWhetherAGoalCanBeReachedAndShowsWhy) {
  const VerdictCase& c = GetParam();
  write("level1.txt", rows_text(c.rows));
  edit("level1.txt");
  run();
  const LiveCheck& check = editor_check();
  EXPECT_EQ(check.verdict, c.verdict);
  EXPECT_EQ(check_report(check)[0].text, c.first_line);
  const MazeAnalysis expected = analyse_maze(editor_editing().maze);
  EXPECT_EQ(check.analysis.way_px, expected.way_px);
  EXPECT_EQ(check.analysis.difficulty_tenths, expected.difficulty_tenths);
  ASSERT_FALSE(harness::frames.empty());
  const harness::Frame& shown = harness::frames.back();
  if (c.verdict == CheckVerdict::solvable) {
    ASSERT_GT(check.analysis.cell_way.size(), 2u);
    const int on_way = check.analysis.cell_way[1];
    EXPECT_EQ(shown.at(centre(on_way % level_columns), centre(on_way / level_columns)), way_rgb);
    EXPECT_GT(check.analysis.difficulty_tenths, 0);
  }
  if (c.verdict == CheckVerdict::walled_in || c.verdict == CheckVerdict::too_narrow) {
    const int column = c.unreached_cell % level_columns, row = c.unreached_cell / level_columns;
    EXPECT_TRUE(check.unreached[c.unreached_cell]);
    EXPECT_EQ(shown.at(column * cell_size, row * cell_size), unreached_rgb);
    EXPECT_FALSE(check.unreached[maze_cell(2, 5)]);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Mazes, LiveCheckTest,
    ::testing::Values(
        VerdictCase{"solvable",
                    {"xxxxxxxxxxxxxxxx", "xoooooooooooooox", "xoxxxxxxxxxxxxox", "xoxoooooooooooox",
                     "xoxoxxxxxxxxxxox", "xsooxoooooooooox", "xxxxxoxxxxxxxxox", "xoooooxoooooooox",
                     "xoxxxxxoxxxxxxxx", "xoooooooooooooox", "xxxxxxxxxxxxxxbx", "xxxxxxxxxxxxxxxx"},
                    CheckVerdict::solvable, "Solvable: a goal is reached", 0},
        VerdictCase{"walled_in",
                    {"xxxxxxxxxxxxxxxx", "xoooooxoooooooox", "xoooooxoooooooox", "xoooooxoooooooox",
                     "xoooooxoooooooox", "xsooooxoooooobox", "xoooooxoooooooox", "xoooooxoooooooox",
                     "xoooooxoooooooox", "xoooooxoooooooox", "xoooooxoooooooox", "xxxxxxxxxxxxxxxx"},
                    CheckVerdict::walled_in, "Walled in: no way through", maze_cell(13, 5)},
        VerdictCase{"no_goal",
                    {"xxxxxxxxxxxxxxxx", "xoooooooooooooox", "xoooooooooooooox", "xoooooooooooooox",
                     "xoooooooooooooox", "xsoooooooooooxox", "xoooooooooooooox", "xoooooooooooooox",
                     "xoooooooooooooox", "xoooooooooooooox", "xoooooooooooooox", "xxxxxxxxxxxxxxxx"},
                    CheckVerdict::no_goal, "No goal: no way through", 0},
        // Two halls that meet only at the corner of (6, 6) and (7, 7).
        VerdictCase{"too_narrow",
                    {"xxxxxxxxxxxxxxxx", "xooooooxxxxxxxxx", "xooooooxxxxxxxxx", "xooooooxxxxxxxxx",
                     "xooooooxxxxxxxxx", "xsoooooxxxxxxxxx", "xooooooxxxxxxxxx", "xxxxxxxoooooooox",
                     "xxxxxxxooooooobx", "xxxxxxxoooooooox", "xxxxxxxoooooooox", "xxxxxxxxxxxxxxxx"},
                    CheckVerdict::too_narrow, "Room too narrow: no way through", maze_cell(10, 8)}),
    [](const ::testing::TestParamInfo<VerdictCase>& info) { return std::string(info.param.name); });

TEST_F(EditorTest, SavesWhatItShowsAndOpensItAgain) {
  write("level1.txt", rows_text(hall));
  constexpr mode_t kept_mode = 0640;
  ASSERT_EQ(chmod(path("level1.txt").c_str(), kept_mode), 0);
  edit("level1.txt");
  harness::click(centre(3), centre(3));
  harness::push(harness::key_up(SDLK_s));
  run();
  EXPECT_EQ(editor_message(), "Saved level1.txt");
  EXPECT_FALSE(editor_editing().unsaved);
  std::vector<std::string> painted = hall;
  painted[3][3] = 'x';
  EXPECT_EQ(read_file(path("level1.txt")), rows_text(painted));
  struct stat saved;
  ASSERT_EQ(stat(path("level1.txt").c_str(), &saved), 0);
  EXPECT_EQ(saved.st_mode & 0777, kept_mode) << "the replaced file's permissions stay";

  // Save as another name, then open the first again: CR LF line ends read as LF ones.
  harness::push(harness::key_up(SDLK_a));
  for (int i = 0; i < 10; ++i) harness::push(harness::key_up(SDLK_BACKSPACE));
  type("level2.txt");
  harness::push(harness::key_up(SDLK_RETURN));
  run();
  EXPECT_EQ(editor_file(), path("level2.txt"));
  EXPECT_EQ(read_file(path("level2.txt")), rows_text(painted));
  std::string crlf;
  for (const std::string& row : hall) crlf += row + "\r\n";
  write("level3.txt", crlf);
  harness::push(harness::key_up(SDLK_o));
  harness::push(harness::key_up(SDLK_BACKSPACE));
  harness::push(harness::key_up(SDLK_BACKSPACE));
  harness::push(harness::key_up(SDLK_BACKSPACE));
  harness::push(harness::key_up(SDLK_BACKSPACE));
  harness::push(harness::key_up(SDLK_BACKSPACE));
  type("3.txt");
  harness::push(harness::key_up(SDLK_RETURN));
  run();
  EXPECT_EQ(editor_file(), path("level3.txt"));
  EXPECT_EQ(maze_text(editor_editing().maze), rows_text(hall));
  EXPECT_FALSE(editor_editing().unsaved);
  // What was shown before the open is one undo away.
  harness::push(harness::key_up(SDLK_u));
  run();
  EXPECT_EQ(maze_text(editor_editing().maze), rows_text(painted));
}

TEST_F(EditorTest, OpensNoFileThatIsNotALevelAndKeepsTheMaze) {
  write("level1.txt", rows_text(hall));
  write("short.txt", "xxxx\nxsbx\n");
  edit("level1.txt");
  harness::push(harness::key_up(SDLK_o));
  for (int i = 0; i < 10; ++i) harness::push(harness::key_up(SDLK_BACKSPACE));
  type("short.txt");
  harness::push(harness::key_up(SDLK_RETURN));
  run();
  EXPECT_EQ(editor_message(), "Open failed: not a level: has 2 lines, not 12");
  EXPECT_EQ(maze_text(editor_editing().maze), rows_text(hall));
  EXPECT_EQ(editor_file(), path("level1.txt"));
}

// A save that cannot be made says so, keeps the maze as unsaved work, and leaves the old file
// and no temporary file behind: into a missing folder, and over a folder of that name.
TEST_F(EditorTest, AFailedSaveSaysSoAndKeepsTheMaze) {
  write("level1.txt", rows_text(hall));
  ASSERT_EQ(mkdir(path("taken.txt").c_str(), 0755), 0);
  for (const char* name : {"missing/level1.txt", "taken.txt"}) {
    SCOPED_TRACE(name);
    edit("level1.txt");
    harness::click(centre(3), centre(3));
    harness::push(harness::key_up(SDLK_a));
    for (int i = 0; i < 10; ++i) harness::push(harness::key_up(SDLK_BACKSPACE));
    type(name);
    harness::push(harness::key_up(SDLK_RETURN));
    run();
    EXPECT_EQ(editor_message().rfind("Save failed, the maze is kept: ", 0), 0u) << editor_message();
    EXPECT_TRUE(editor_editing().unsaved);
    EXPECT_EQ(cell(3, 3), Wall);
    EXPECT_EQ(editor_file(), path("level1.txt"));
  }
  EXPECT_EQ(read_file(path("level1.txt")), rows_text(hall));
  DIR* listing = opendir(folder.c_str());
  ASSERT_NE(listing, nullptr);
  std::vector<std::string> names;
  while (dirent* entry = readdir(listing)) {
    if (std::string(entry->d_name) != "state") names.push_back(entry->d_name);   // the kept changes
  }
  closedir(listing);
  EXPECT_EQ(names.size(), 4u) << "., .., level1.txt and taken.txt only";
}

// The Play button runs the game run on the maze as level 1 and comes back after the goal; Esc
// comes back too. The game's display is 640 × 480, the editor's is back afterwards.
TEST_F(EditorTest, PlaysTheMazeInTheGameAndComesBackAfterTheGoalOrEsc) {
  write("level1.txt", rows_text(hall));
  edit("level1.txt");
  run();
  const Maze maze = editor_editing().maze;
  const std::vector<PointerPosition> way = pointer_way(maze, editor_check().analysis.clearance_px);
  ASSERT_FALSE(way.empty());
  harness::reset();
  harness::click(690, 180);   // Play
  harness::push(harness::mouse_up(centre(1), centre(1)));   // starts the attempt
  for (std::size_t i = 0; i < way.size(); i += 4) {
    harness::gap();
    harness::push(harness::motion(way[i].x, way[i].y));
  }
  harness::gap();
  harness::push(harness::motion(way.back().x, way.back().y));
  run();
  EXPECT_EQ(harness::sounds_played(), "win");
  EXPECT_EQ(editor_message(), "Played: back in the editor");
  EXPECT_EQ(screen->w, editor_width);
  EXPECT_TRUE(harness::cursor_visible);
  EXPECT_EQ(level_grid[maze_cell(14, 10)], Goal) << "the game read the edited maze";

  harness::reset();
  harness::push(harness::key_up(SDLK_p));
  harness::push(harness::key_up(SDLK_ESCAPE));
  run();
  EXPECT_EQ(editor_message(), "Played: back in the editor");
  EXPECT_EQ(harness::sounds_played(), "");
  EXPECT_EQ(screen->w, editor_width);

  // An unsolvable maze is not played.
  harness::push(harness::key_up(SDLK_1));
  harness::click(centre(14), centre(10));
  harness::push(harness::key_up(SDLK_p));
  run();
  EXPECT_EQ(editor_message(), "Cannot play: No goal");
}

}  // namespace

namespace {

// Generate puts the maze model's maze of the difficulty and seed in place, as one step of undo.
TEST_F(EditorTest, GeneratesAProvenMazeOfTheChosenDifficulty) {
  write("level1.txt", rows_text(hall));
  edit("level1.txt");
  harness::push(harness::key_up(SDLK_EQUALS));   // difficulty 3 → 4
  harness::push(harness::key_up(SDLK_g));
  run();
  EXPECT_EQ(editor_message(), "Generated: difficulty 4, seed 1");
  EXPECT_EQ(maze_text(editor_editing().maze), maze_text(generate_maze(4, 1).maze));
  EXPECT_EQ(editor_check().verdict, CheckVerdict::solvable);
  EXPECT_TRUE(editor_editing().unsaved);
  harness::click(810, 180);   // the Generate button: the next seed
  run();
  EXPECT_EQ(maze_text(editor_editing().maze), maze_text(generate_maze(4, 2).maze));
  harness::push(harness::key_up(SDLK_u));
  harness::push(harness::key_up(SDLK_u));
  run();
  EXPECT_EQ(maze_text(editor_editing().maze), rows_text(hall));
}

}  // namespace

namespace {

// L makes the maze model's level link of the maze; an unfinished maze makes none.
TEST_F(EditorTest, MakesTheLevelLinkOfAFinishedMazeOnly) {
  write("level1.txt", rows_text(hall));
  edit("level1.txt");
  harness::push(harness::key_up(SDLK_l));
  run();
  const std::string link = encode_level_link({editor_editing().maze});
  ASSERT_FALSE(link.empty());
  EXPECT_EQ(editor_message(), "Link: " + link);
  const LevelLink decoded = decode_level_link(link);
  ASSERT_TRUE(decoded.ok) << decoded.reason;
  EXPECT_EQ(maze_text(decoded.mazes[0]), rows_text(hall));
  harness::push(harness::key_up(SDLK_2));
  harness::click(centre(14), centre(10));   // the goal painted over
  harness::push(harness::key_up(SDLK_l));
  run();
  EXPECT_EQ(editor_message().rfind("No link: ", 0), 0u) << editor_message();
}

}  // namespace

namespace {

using EditorDeathTest = EditorTest;

// A quit request ends the editor with status 1, also while a maze is played; the folder the
// game run played in goes with the process.
TEST_F(EditorDeathTest, AQuitEndsTheEditorAndLeavesNoPlayFolder) {
  write("level1.txt", rows_text(hall));
  if (!child) {
    ASSERT_EQ(mkdir(path("tmp").c_str(), 0700), 0);
  }
  setenv("TMPDIR", path("tmp").c_str(), 1);
  EXPECT_EXIT(
      {
        edit("level1.txt");
        harness::push(harness::quit());
        run_editor();
      },
      ::testing::ExitedWithCode(1), "");
  EXPECT_EXIT(
      {
        edit("level1.txt");
        harness::push(harness::key_up(SDLK_p));
        harness::push(harness::mouse_up(centre(1), centre(1)));
        harness::push(harness::quit());
        run_editor();
      },
      ::testing::ExitedWithCode(1), "");
  unsetenv("TMPDIR");
  DIR* listing = opendir(path("tmp").c_str());
  ASSERT_NE(listing, nullptr);
  int entries = 0;
  while (readdir(listing) != nullptr) ++entries;
  closedir(listing);
  EXPECT_EQ(entries, 2) << "a play folder was left in " << path("tmp");
}

}  // namespace

namespace {

// Unsaved changes outlive the editor: a quit with them, then the same file opened again, shows
// them over the file's maze, one undo away from it. Once saved, nothing more is kept.
TEST_F(EditorDeathTest, UnsavedChangesSurviveAQuitAndGoOnceSaved) {
  write("level1.txt", rows_text(hall));
  EXPECT_EXIT(
      {
        edit("level1.txt");
        harness::click(centre(5), centre(5));
        harness::push(harness::quit());
        run_editor();
      },
      ::testing::ExitedWithCode(1), "");
  edit("level1.txt");
  EXPECT_EQ(cell(5, 5), Wall);
  EXPECT_TRUE(editor_editing().unsaved);
  EXPECT_EQ(editor_message(), "The maze kept from your last session (undo: the file's)");
  harness::push(harness::key_up(SDLK_u));
  run();
  EXPECT_EQ(maze_text(editor_editing().maze), rows_text(hall));
  harness::push(harness::key_up(SDLK_r));
  harness::push(harness::key_up(SDLK_s));
  run();
  EXPECT_EQ(editor_message(), "Saved level1.txt");
  edit("level1.txt");
  EXPECT_EQ(editor_message(), "Opened level1.txt");
  EXPECT_FALSE(editor_editing().unsaved);
  EXPECT_EQ(cell(5, 5), Wall);
  // Another file keeps nothing of this one.
  write("level2.txt", rows_text(hall));
  edit("level1.txt");
  harness::click(centre(6), centre(6));
  run();
  edit("level2.txt");
  EXPECT_EQ(maze_text(editor_editing().maze), rows_text(hall));
}

}  // namespace
