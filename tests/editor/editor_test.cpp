// The maze editor on scripted events: painting, undo and redo, the one start, the live check, files, playing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "case_names.h"
#include "editor/editor_screen.h"
#include "editor/level_files.h"
#include "editor/pack_files.h"
#include "harness.h"
#include "maze/maze_analysis.h"
#include "maze/maze_generator.h"
#include "maze/level_link.h"
#include "maze/level_verdict.h"
#include "shell/assets.h"
#include "shell/platform.h"
#include "shell/startup.h"

namespace {

constexpr std::uint32_t way_rgb = 0xFFB03A;        // the dot of the shortest way (the content's amber)
constexpr std::uint32_t unreached_rgb = 0x060510;  // every other pixel of a cell out of reach

// The centre of a cell, in display pixels.
int centre(int index) { return index * cell_size + cell_size / 2; }

// The centre of the panel's button in a row (0 to 6) and column (0, 1) of places; a half
// button is the left (0) or right (1) half of its place.
struct Place {
  int x, y;
};
Place button(int row, int column, int half = -1) {
  const int left = 648 + column * 116, top = 86 + row * 22;
  return half < 0 ? Place{left + 55, top + 10} : Place{left + half * 58 + 26, top + 10};
}
void click(Place place) { harness::click(place.x, place.y); }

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
  EXPECT_EQ(editor_check().verdict, CheckVerdict::Solvable);
  // A wall over the start leaves none, and the live check says so.
  harness::push(harness::key_up(SDLK_1));
  harness::click(centre(9), centre(5));
  run();
  EXPECT_EQ(starts(), 0);
  EXPECT_EQ(editor_check().verdict, CheckVerdict::NoStart);
  // Undo brings the start back where it was.
  harness::push(harness::key_up(SDLK_u));
  run();
  EXPECT_EQ(cell(9, 5), Start);
  EXPECT_EQ(editor_check().verdict, CheckVerdict::Solvable);
}

struct VerdictCase {
  const char* name;
  std::vector<std::string> rows;
  CheckVerdict verdict;
  const char* first_line;
  int unreached_cell;   // an open cell out of reach, when no goal can be reached
  const char* told = "";   // words of the report of a malformed maze
};
void PrintTo(const VerdictCase& c, std::ostream* os) { *os << c.name; }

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
  const MazeAnalysis expected = judge_maze(editor_editing().maze).analysis;   // the checker's figures
  EXPECT_EQ(check.analysis.way_px, expected.way_px);
  EXPECT_EQ(check.analysis.difficulty_tenths, expected.difficulty_tenths);
  ASSERT_FALSE(harness::frames.empty());
  const harness::Frame& shown = harness::frames.back();
  if (c.verdict == CheckVerdict::Solvable) {
    ASSERT_GT(check.analysis.cell_way.size(), 2u);
    const int on_way = check.analysis.cell_way[1];
    EXPECT_EQ(shown.at(centre(on_way % level_columns), centre(on_way / level_columns)), way_rgb);
    EXPECT_GT(check.analysis.difficulty_tenths, 0);
  }
  if (c.verdict == CheckVerdict::WalledIn || c.verdict == CheckVerdict::TooNarrow) {
    const int column = c.unreached_cell % level_columns, row = c.unreached_cell / level_columns;
    EXPECT_TRUE(check.unreached[c.unreached_cell]);
    EXPECT_EQ(shown.at(column * cell_size, row * cell_size), unreached_rgb);
    EXPECT_FALSE(check.unreached[maze_cell(2, 5)]);
  }
  // The checker's verdict on the same file, and a maze it refuses is not played.
  const LevelVerdict checked = judge_level_file(path("level1.txt"));
  EXPECT_EQ(checked.standing == LevelStanding::Playable, c.verdict == CheckVerdict::Solvable);
  EXPECT_EQ(check.level.problems, checked.problems);
  if (c.verdict == CheckVerdict::Malformed) {
    std::string told;
    for (const CheckLine& line : check_report(check)) told += line.text + " ";
    EXPECT_NE(told.find(c.told), std::string::npos) << told;
  }
  if (c.verdict != CheckVerdict::Solvable) {
    harness::push(harness::key_up(SDLK_p));
    run();
    EXPECT_EQ(editor_message(), std::string("Cannot play: ") + verdict_words(c.verdict));
    EXPECT_EQ(screen->w, editor_width);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Mazes, LiveCheckTest,
    ::testing::Values(
        VerdictCase{"Solvable",
                    {"xxxxxxxxxxxxxxxx", "xoooooooooooooox", "xoxxxxxxxxxxxxox", "xoxoooooooooooox",
                     "xoxoxxxxxxxxxxox", "xsooxoooooooooox", "xxxxxoxxxxxxxxox", "xoooooxoooooooox",
                     "xoxxxxxoxxxxxxxx", "xoooooooooooooox", "xxxxxxxxxxxxxxbx", "xxxxxxxxxxxxxxxx"},
                    CheckVerdict::Solvable, "Solvable: a goal is reached", 0},
        VerdictCase{"WalledIn",
                    {"xxxxxxxxxxxxxxxx", "xoooooxoooooooox", "xoooooxoooooooox", "xoooooxoooooooox",
                     "xoooooxoooooooox", "xsooooxoooooobox", "xoooooxoooooooox", "xoooooxoooooooox",
                     "xoooooxoooooooox", "xoooooxoooooooox", "xoooooxoooooooox", "xxxxxxxxxxxxxxxx"},
                    CheckVerdict::WalledIn, "Walled in: no way through", maze_cell(13, 5)},
        VerdictCase{"NoGoal",
                    {"xxxxxxxxxxxxxxxx", "xoooooooooooooox", "xoooooooooooooox", "xoooooooooooooox",
                     "xoooooooooooooox", "xsoooooooooooxox", "xoooooooooooooox", "xoooooooooooooox",
                     "xoooooooooooooox", "xoooooooooooooox", "xoooooooooooooox", "xxxxxxxxxxxxxxxx"},
                    CheckVerdict::NoGoal, "No goal: no way through", 0},
        // Two halls that meet only at the corner of (6, 6) and (7, 7).
        VerdictCase{"TooNarrow",
                    {"xxxxxxxxxxxxxxxx", "xooooooxxxxxxxxx", "xooooooxxxxxxxxx", "xooooooxxxxxxxxx",
                     "xooooooxxxxxxxxx", "xsoooooxxxxxxxxx", "xooooooxxxxxxxxx", "xxxxxxxoooooooox",
                     "xxxxxxxooooooobx", "xxxxxxxoooooooox", "xxxxxxxoooooooox", "xxxxxxxxxxxxxxxx"},
                    CheckVerdict::TooNarrow, "Too narrow: no way through", maze_cell(10, 8)},
        // A floor cell in the border: the light would leave the window, and the checker refuses it.
        VerdictCase{"OpenBorder",
                    {"xxxxxxxxxxxxxxxx", "xoooooooooooooox", "xoooooooooooooox", "xoooooooooooooox",
                     "xoooooooooooooox", "osoooooooooooobx", "xoooooooooooooox", "xoooooooooooooox",
                     "xoooooooooooooox", "xoooooooooooooox", "xoooooooooooooox", "xxxxxxxxxxxxxxxx"},
                    CheckVerdict::Malformed, "Not a level: no way through", 0, "row 6, column 1 is open"},
        VerdictCase{"NoStart",
                    {"xxxxxxxxxxxxxxxx", "xoooooooooooooox", "xoooooooooooooox", "xoooooooooooooox",
                     "xoooooooooooooox", "xoooooooooooobox", "xoooooooooooooox", "xoooooooooooooox",
                     "xoooooooooooooox", "xoooooooooooooox", "xoooooooooooooox", "xxxxxxxxxxxxxxxx"},
                    CheckVerdict::NoStart, "No start: no way through", 0}),
    harness::CaseName());

// A maze value with two Start cells (none the editor makes, but one a caller may hand in) is
// no level, as the checker says of such a file.
TEST(LiveCheck, TwoStartsAreNoLevel) {
  std::vector<std::string> rows = hall;
  rows[5][3] = 's';
  Maze maze;
  for (int i = 0; i < level_cell_count; ++i) {
    const char c = rows[i / level_columns][i % level_columns];
    maze.cells[i] = c == 'x' ? Wall : c == 'b' ? Goal : c == 's' ? Start : Floor;
  }
  maze.start_column = 3;
  maze.start_row = 5;
  const LiveCheck check = check_maze(maze);
  EXPECT_EQ(check.verdict, CheckVerdict::Malformed);
  const std::vector<CheckLine> report = check_report(check);
  ASSERT_GE(report.size(), 2u);
  EXPECT_EQ(report[0].text, "Not a level: no way through");
  EXPECT_EQ(report[1].text.rfind("It has 2 start cells", 0), 0u) << report[1].text;
  for (const CheckLine& line : report) EXPECT_LE(line.text.size(), 27u) << line.text;
}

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
// Three attempts, each steered from the start straight into the border's top left corner.
void push_three_crashes(const Maze& maze) {
  for (int i = 0; i < 3; ++i) {
    harness::gap();
    harness::push(harness::mouse_up(centre(maze.start_column), centre(maze.start_row)));   // starts the attempt
    harness::gap();
    harness::push(harness::motion(5, 5));
  }
}

// Steers from the start to the goal along the maze model's way, a motion a frame.
void push_way_to_goal(const Maze& maze) {
  const std::vector<PointerPosition> way = pointer_way(maze, judge_maze(maze).analysis.clearance_px);
  ASSERT_FALSE(way.empty());
  harness::push(harness::mouse_up(centre(maze.start_column), centre(maze.start_row)));
  for (std::size_t i = 0; i < way.size(); i += 4) {
    harness::gap();
    harness::push(harness::motion(way[i].x, way[i].y));
  }
  harness::gap();
  harness::push(harness::motion(way.back().x, way.back().y));
}

TEST_F(EditorTest, PlaysTheMazeInTheGameAndComesBackAfterTheGoalOrEsc) {
  write("level1.txt", rows_text(hall));
  edit("level1.txt");
  run();
  const Maze maze = editor_editing().maze;
  const std::vector<PointerPosition> way = pointer_way(maze, editor_check().analysis.clearance_px);
  ASSERT_FALSE(way.empty());
  harness::reset();
  click(button(3, 0));   // Play
  harness::push(harness::mouse_up(centre(1), centre(1)));   // starts the attempt
  for (std::size_t i = 0; i < way.size(); i += 4) {
    harness::gap();
    harness::push(harness::motion(way[i].x, way[i].y));
  }
  harness::gap();
  harness::push(harness::motion(way.back().x, way.back().y));
  run();
  EXPECT_EQ(harness::sounds_played(), "win");
  EXPECT_EQ(editor_message(), "Played: reached the goal");
  EXPECT_EQ(screen->w, editor_width);
  EXPECT_TRUE(harness::cursor_visible);
  EXPECT_EQ(level_grid[maze_cell(14, 10)], Goal) << "the game read the edited maze";

  harness::reset();
  harness::push(harness::key_up(SDLK_p));
  harness::push(harness::key_up(SDLK_ESCAPE));
  run();
  EXPECT_EQ(editor_message(), "Played: left with Esc");
  EXPECT_EQ(harness::sounds_played(), "");
  EXPECT_EQ(screen->w, editor_width);

  harness::reset();
  harness::push(harness::key_up(SDLK_p));
  push_three_crashes(maze);
  run();
  EXPECT_EQ(harness::sounds_played(), "crash crash crash");
  EXPECT_EQ(editor_message(), "Played: three crashes ended the run");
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
// Each G draws a new seed (counted on from the clock's), said in the panel; a seed typed (E)
// gives its maze again, and G counts on from it.
TEST_F(EditorTest, GeneratesAProvenMazeOfTheChosenDifficulty) {
  write("level1.txt", rows_text(hall));
  edit("level1.txt");
  harness::push(harness::key_up(SDLK_EQUALS));   // difficulty 3 → 4
  harness::push(harness::key_up(SDLK_g));
  run();
  const std::string said = "Generated: difficulty 4, seed ";
  ASSERT_EQ(editor_message().rfind(said, 0), 0u) << editor_message();
  const std::uint64_t seed = std::stoull(editor_message().substr(said.size()));
  EXPECT_EQ(maze_text(editor_editing().maze), maze_text(generate_maze(4, seed).maze));
  EXPECT_EQ(editor_check().verdict, CheckVerdict::Solvable);
  EXPECT_TRUE(editor_editing().unsaved);
  click(button(4, 0));   // the Generate button: the next seed
  run();
  EXPECT_EQ(editor_message(), said + std::to_string(seed + 1));
  EXPECT_EQ(maze_text(editor_editing().maze), maze_text(generate_maze(4, seed + 1).maze));
  harness::push(harness::key_up(SDLK_u));
  harness::push(harness::key_up(SDLK_u));
  run();
  EXPECT_EQ(maze_text(editor_editing().maze), rows_text(hall));

  // A seed typed; letters are no part of one, and a seed too big for 64 bits is none.
  harness::push(harness::key_up(SDLK_e));
  type("38x");
  harness::push(harness::key_up(SDLK_RETURN));
  harness::push(harness::key_up(SDLK_g));
  run();
  EXPECT_EQ(editor_message(), said + "39");
  harness::push(harness::key_up(SDLK_u));
  run();
  EXPECT_EQ(maze_text(editor_editing().maze), maze_text(generate_maze(4, 38).maze));
  harness::push(harness::key_up(SDLK_e));
  type("18446744073709551616");
  harness::push(harness::key_up(SDLK_RETURN));
  run();
  EXPECT_EQ(editor_message().rfind("No seed: ", 0), 0u) << editor_message();
  EXPECT_EQ(maze_text(editor_editing().maze), maze_text(generate_maze(4, 38).maze));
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
  EXPECT_EQ(editor_message(), "Link: #" + link) << "no clipboard under the dummy driver: the link is only shown";
  const LevelLink decoded = decode_level_link(link);
  ASSERT_TRUE(decoded.ok) << decoded.reason;
  EXPECT_EQ(maze_text(decoded.mazes[0]), rows_text(hall));
  harness::push(harness::key_up(SDLK_2));
  harness::click(centre(14), centre(10));   // the goal painted over
  harness::push(harness::key_up(SDLK_l));
  run();
  EXPECT_EQ(editor_message().rfind("No link: ", 0), 0u) << editor_message();
}

// Any key as typed: capitals and '#' with the shift held, as a keyboard sends them.
void type_any(const std::string& text) {
  for (char c : text) {
    SDL_Event typed = harness::key_up(SDLK_a);
    if (c >= 'A' && c <= 'Z') {
      typed.key.keysym.sym = static_cast<SDLKey>(c - 'A' + 'a');
      typed.key.keysym.mod = KMOD_LSHIFT;
    } else if (c == '#') {
      typed.key.keysym.sym = SDLK_3;
      typed.key.keysym.mod = KMOD_LSHIFT;
    } else if (c == ':') {
      typed.key.keysym.sym = SDLK_SEMICOLON;
      typed.key.keysym.mod = KMOD_LSHIFT;
    } else if (c == '_') {
      typed.key.keysym.sym = SDLK_MINUS;
      typed.key.keysym.mod = KMOD_LSHIFT;
    } else {
      typed.key.keysym.sym = c == '.' ? SDLK_PERIOD : static_cast<SDLKey>(c);
    }
    harness::push(typed);
  }
}

// A link given to the editor, as the `#` part or the page's whole address, opens its maze as a
// maze of no file: S asks for a name and no level1.txt is written. A link the checker would
// refuse opens nothing and says why, and a file whose name has a '#' is still a file.
TEST_F(EditorTest, OpensALinkAsAMazeOfNoFileAndRefusesABadOne) {
  const std::string link = encode_level_link({generate_maze(5, 7).maze});
  const std::string maze = maze_text(generate_maze(5, 7).maze);
  struct Given {
    std::string text;
    bool opens;
  };
  std::string tampered = link;
  tampered[10] = tampered[10] == 'A' ? 'B' : 'A';
  const Given cases[] = {
      {"#" + link, true},
      {"https://example.org/orvandel/index.html?x=1#" + link, true},
      {"editor.html#junk#" + link, true},   // the part after the last '#'
      {"#" + tampered, false},
      {"#" + link.substr(0, 40), false},
  };
  for (const Given& given : cases) {
    SCOPED_TRACE(given.text);
    write("level1.txt", rows_text(hall));
    edit(given.text);
    run();
    EXPECT_EQ(editor_file(), "");
    if (given.opens) {
      EXPECT_EQ(maze_text(editor_editing().maze), maze);
      EXPECT_TRUE(editor_editing().unsaved);
      EXPECT_EQ(editor_message(), "Opened the link: S asks for a name");
      harness::push(harness::key_up(SDLK_s));
      type("linked.txt");
      harness::push(harness::key_up(SDLK_RETURN));
      run();
      EXPECT_EQ(read_file(path("linked.txt")), maze);
    } else {
      EXPECT_EQ(maze_text(editor_editing().maze), maze_text(new_maze()));
      EXPECT_EQ(editor_message(), "Not opened: " + decode_level_link(given.text).reason);
      harness::push(harness::key_up(SDLK_s));
      harness::push(harness::key_up(SDLK_RETURN));   // an empty name saves nothing
      run();
    }
    EXPECT_EQ(read_file(path("level1.txt")), rows_text(hall)) << "the file not opened is never written";
  }
  write("a#b", rows_text(hall));
  edit("a#b");
  run();
  EXPECT_EQ(editor_file(), path("a#b"));
  EXPECT_EQ(maze_text(editor_editing().maze), rows_text(hall));
}

// Open takes a link typed (or pasted) as it takes a name; a bad one leaves the maze as it was.
TEST_F(EditorTest, OpenTakesALinkAndABadOneChangesNothing) {
  write("level1.txt", rows_text(hall));
  edit("level1.txt");
  const Maze linked = generate_maze(2, 3).maze;
  const std::string link = encode_level_link({linked});
  harness::push(harness::key_up(SDLK_o));
  type_any("x#" + link.substr(0, 71) + (link[71] == 'A' ? "B" : "A"));
  harness::push(harness::key_up(SDLK_RETURN));
  run();
  EXPECT_EQ(editor_message().rfind("Not opened: the link", 0), 0u) << editor_message();
  EXPECT_EQ(maze_text(editor_editing().maze), rows_text(hall));
  EXPECT_EQ(editor_file(), path("level1.txt"));

  harness::push(harness::key_up(SDLK_o));
  type_any("http://127.0.0.1:8000/editor.html#" + link);
  harness::push(harness::key_up(SDLK_RETURN));
  run();
  EXPECT_EQ(maze_text(editor_editing().maze), maze_text(linked));
  EXPECT_EQ(editor_file(), "");
  // Ctrl-V with no clipboard (the dummy driver) pastes nothing and says so.
  harness::push(harness::key_up(SDLK_o));
  SDL_Event paste = harness::key_down(SDLK_v);
  paste.key.keysym.mod = KMOD_LCTRL;
  harness::push(paste);
  harness::push(harness::key_up(SDLK_v));   // the Ctrl let go first, as xdotool does
  harness::push(harness::key_up(SDLK_RETURN));   // the V typed nothing: nothing is opened
  run();
  EXPECT_EQ(editor_message(), "Nothing to paste: the clipboard holds no text");
  harness::push(harness::key_up(SDLK_u));
  run();
  EXPECT_EQ(maze_text(editor_editing().maze), rows_text(hall)) << "undo brings the maze before the link back";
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

namespace {

// What a path is, without following a link: "file", "link", "pipe", "device", "folder" or "none".
std::string kind_at(const std::string& path) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) return "none";
  if (S_ISLNK(info.st_mode)) return "link";
  if (S_ISFIFO(info.st_mode)) return "pipe";
  if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return "device";
  if (S_ISDIR(info.st_mode)) return "folder";
  return "file";
}

std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* listing = opendir(folder.c_str())) {
    while (dirent* entry = readdir(listing)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(listing);
  }
  return names;
}

// The painted hall: a wall at (3, 3).
std::vector<std::string> hall_with_wall() {
  std::vector<std::string> rows = hall;
  rows[3][3] = 'x';
  return rows;
}

class EditorFiles : public EditorTest {
 protected:
  // Opens the Save-as prompt, clears the name offered and types `name`, then Enter.
  void save_as(const std::string& name) {
    harness::push(harness::key_up(SDLK_a));
    for (int i = 0; i < 300; ++i) harness::push(harness::key_up(SDLK_BACKSPACE));
    type(name);
    harness::push(harness::key_up(SDLK_RETURN));
  }
  std::string state_folder() const { return folder + "/state/orvandel"; }
  // The kept files in the state folder (every name but hidden ones).
  std::vector<std::string> kept_files() const {
    std::vector<std::string> kept;
    for (const std::string& name : names_in(state_folder())) {
      if (name[0] != '.') kept.push_back(name);
    }
    return kept;
  }
};

// A file that is not a level is never written over: it opens a new maze with no name, S asks
// for one, and the file stays as it was, whatever it is.
TEST_F(EditorFiles, AFileThatIsNoLevelIsNeverWrittenOver) {
  struct Case {
    const char* name;
    const char* kind;
    const char* message;
  };
  const std::string commented = rows_text(hall) + "; my first maze\n";
  write("notes.txt", commented);
  ASSERT_EQ(mkfifo(path("pipe.txt").c_str(), 0644), 0);
  ASSERT_EQ(mkdir(path("folder.txt").c_str(), 0755), 0);
  ASSERT_EQ(symlink("gone.txt", path("dangling.txt").c_str()), 0);
  const bool device = mknod(path("device.txt").c_str(), S_IFCHR | 0644, makedev(1, 3)) == 0;   // /dev/null's, as root
  const std::vector<Case> cases = {
      {"notes.txt", "file", "Left as it is: not a level: has 13 lines, not 12. S asks for a name"},
      {"pipe.txt", "pipe", "Left as it is: pipe.txt is a pipe, not a level file. S asks for a name"},
      {"folder.txt", "folder", "Left as it is: folder.txt is a folder, not a level file. S asks for a name"},
      {"dangling.txt", "link", "Left as it is: dangling.txt is a link to no file. S asks for a name"},
      {"device.txt", "device", "Left as it is: device.txt is a device, not a level file. S asks for a name"},
  };
  for (const Case& c : cases) {
    if (std::string(c.kind) == "device" && !device) continue;   // no device nodes without the right to make them
    SCOPED_TRACE(c.name);
    edit(c.name);   // a pipe with no writer is not waited for
    EXPECT_EQ(editor_message(), c.message);
    EXPECT_EQ(editor_file(), "");
    harness::click(centre(3), centre(3));
    harness::push(harness::key_up(SDLK_s));
    type("x");   // typed into the prompt that S opened, not taken as a key
    run();
    harness::push(harness::key_up(SDLK_ESCAPE));
    run();
    EXPECT_EQ(kind_at(path(c.name)), c.kind);
    EXPECT_EQ(editor_file(), "");
    EXPECT_TRUE(editor_editing().unsaved);
  }
  EXPECT_EQ(read_file(path("notes.txt")), commented);

  // Saved under its own name only when asked twice, and never over a pipe.
  edit("notes.txt");
  save_as("notes.txt");
  run();
  EXPECT_EQ(read_file(path("notes.txt")), commented);
  harness::push(harness::key_up(SDLK_y));
  run();
  EXPECT_EQ(editor_message(), "Saved notes.txt");
  EXPECT_EQ(read_file(path("notes.txt")), rows_text(hall));   // the new maze, as painted: none
  edit("pipe.txt");
  save_as("pipe.txt");
  run();
  EXPECT_EQ(editor_message(), "Save failed, the maze is kept: pipe.txt is a pipe, not a level file: not replaced");
  EXPECT_EQ(kind_at(path("pipe.txt")), "pipe");
}

// Save as onto another file asks first: N leaves it, Y replaces it. S asks too when the file
// opened was replaced by another meanwhile; N and G start a maze with no name, which S saves
// only under a name given for it.
TEST_F(EditorFiles, AnotherFileIsReplacedOnlyWhenThePlayerSaysSo) {
  write("level1.txt", rows_text(hall));
  write("other.txt", "mine\n");
  edit("level1.txt");
  harness::click(centre(3), centre(3));
  save_as("other.txt");
  run();
  EXPECT_EQ(editor_message(), "other.txt is another file: Y replaces it, N keeps it");
  harness::click(centre(6), centre(6));   // no painting while it asks
  harness::push(harness::key_up(SDLK_s));
  harness::push(harness::key_up(SDLK_n));
  run();
  EXPECT_EQ(editor_message(), "Not saved: other.txt is left as it was");
  EXPECT_EQ(read_file(path("other.txt")), "mine\n");
  EXPECT_EQ(editor_file(), path("level1.txt"));
  EXPECT_EQ(cell(6, 6), Floor);
  save_as("other.txt");
  harness::push(harness::key_up(SDLK_y));
  run();
  EXPECT_EQ(editor_message(), "Saved other.txt");
  EXPECT_EQ(read_file(path("other.txt")), rows_text(hall_with_wall()));
  EXPECT_EQ(read_file(path("level1.txt")), rows_text(hall));

  // Its own file again is saved without a question, until another program puts a new file there.
  harness::click(centre(4), centre(4));
  harness::push(harness::key_up(SDLK_s));
  run();
  EXPECT_EQ(editor_message(), "Saved other.txt");
  write("new.txt", "theirs\n");
  ASSERT_EQ(rename(path("new.txt").c_str(), path("other.txt").c_str()), 0);
  harness::click(centre(5), centre(5));
  harness::push(harness::key_up(SDLK_s));
  harness::push(harness::key_up(SDLK_n));
  run();
  EXPECT_EQ(read_file(path("other.txt")), "theirs\n");

  for (SDLKey start : {SDLK_n, SDLK_g}) {
    SCOPED_TRACE(start == SDLK_n ? "new" : "generate");
    edit("level1.txt");
    harness::push(harness::key_up(start));
    harness::push(harness::key_up(SDLK_s));
    harness::push(harness::key_up(SDLK_RETURN));   // no name: nothing saved
    run();
    EXPECT_EQ(editor_file(), "");
    EXPECT_EQ(read_file(path("level1.txt")), rows_text(hall));
    harness::push(harness::key_up(SDLK_s));
    type("fresh.txt");
    harness::push(harness::key_up(SDLK_RETURN));
    run();
    EXPECT_EQ(editor_file(), path("fresh.txt"));
    EXPECT_EQ(read_file(path("fresh.txt")), maze_text(editor_editing().maze));
    ASSERT_EQ(unlink(path("fresh.txt").c_str()), 0);
  }
}

// A level that is a link is saved through to the file it leads to, which keeps its
// permissions; the link stays. A name as long as the folder takes is saved too.
TEST_F(EditorFiles, SavesThroughALinkAndUnderTheLongestName) {
  ASSERT_EQ(mkdir(path("mazes").c_str(), 0755), 0);
  write("mazes/real.txt", rows_text(hall));
  ASSERT_EQ(chmod(path("mazes/real.txt").c_str(), 0640), 0);
  ASSERT_EQ(symlink("mazes/real.txt", path("link.txt").c_str()), 0);
  edit("link.txt");
  harness::click(centre(3), centre(3));
  harness::push(harness::key_up(SDLK_s));
  run();
  EXPECT_EQ(editor_message(), "Saved link.txt");
  EXPECT_EQ(kind_at(path("link.txt")), "link");
  EXPECT_EQ(read_file(path("mazes/real.txt")), rows_text(hall_with_wall()));
  struct stat saved;
  ASSERT_EQ(stat(path("mazes/real.txt").c_str(), &saved), 0);
  EXPECT_EQ(saved.st_mode & 0777, 0640u);
  EXPECT_EQ(names_in(path("mazes")).size(), 1u) << "a temporary file was left beside the target";

  const std::string longest = std::string(251, 'm') + ".txt";   // 255 bytes
  write(longest, rows_text(hall));
  edit(longest);
  harness::click(centre(3), centre(3));
  harness::push(harness::key_up(SDLK_s));
  run();
  EXPECT_EQ(editor_message(), "Saved " + longest);
  EXPECT_EQ(read_file(path(longest)), rows_text(hall_with_wall()));
}

// Saved under another name, the changes are no longer kept for the first file: opened again,
// it shows its own maze.
TEST_F(EditorFiles, SaveAsTakesTheKeptChangesAlong) {
  write("c.txt", rows_text(hall));
  edit("c.txt");
  harness::click(centre(3), centre(3));
  run();
  save_as("other.txt");
  run();
  EXPECT_EQ(editor_message(), "Saved other.txt");
  edit("c.txt");
  EXPECT_EQ(editor_message(), "Opened c.txt");
  EXPECT_EQ(maze_text(editor_editing().maze), rows_text(hall));
  EXPECT_FALSE(editor_editing().unsaved);
  EXPECT_TRUE(kept_files().empty());
}

// Two editors on one file: each keeps its own changes, neither is shown the other's while
// that one runs, and both are there for later sessions, the newest first.
TEST_F(EditorFiles, TwoEditorsOnOneFileKeepBothTheirChanges) {
  write("c.txt", rows_text(hall));
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  const pid_t other = fork();
  ASSERT_GE(other, 0);
  if (other == 0) {
    edit("c.txt");
    harness::click(centre(3), centre(3));
    run();
    char byte = 1;
    if (::write(ready[1], &byte, 1) != 1 || read(done[0], &byte, 1) < 0) std::_Exit(2);
    std::_Exit(0);   // as a crash would: its kept file stays
  }
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  edit("c.txt");
  EXPECT_EQ(editor_message(), "Another editor has unsaved changes to this file");
  EXPECT_EQ(maze_text(editor_editing().maze), rows_text(hall));
  harness::click(centre(8), centre(8));
  run();
  ASSERT_EQ(::write(done[1], &byte, 1), 1);
  int status = 0;
  ASSERT_EQ(waitpid(other, &status, 0), other);
  EXPECT_EQ(status, 0);
  for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
  EXPECT_EQ(kept_files().size(), 2u);

  // This session's maze came last: it is offered, the other is left for later.
  std::vector<std::string> mine = hall;
  mine[8][8] = 'x';
  edit("c.txt");
  EXPECT_EQ(maze_text(editor_editing().maze), rows_text(mine));
  EXPECT_EQ(editor_message(), "The maze kept from your last session (undo: the file's). 1 older kept maze left in the state folder");
  harness::push(harness::key_up(SDLK_s));
  run();
  EXPECT_EQ(kept_files().size(), 1u);
  edit("c.txt");
  std::vector<std::string> theirs = mine;
  theirs[3][3] = 'x';
  theirs[8][8] = 'o';
  EXPECT_EQ(maze_text(editor_editing().maze), rows_text(theirs));
  EXPECT_TRUE(editor_editing().unsaved);
}

// The name a kept file of the level file `file` had before sessions: editor-unsaved-HASH.txt.
std::string old_kept_name(const std::string& file) {
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : file) hash = (hash ^ c) * 1099511628211ull;
  char name[64];
  std::snprintf(name, sizeof name, "editor-unsaved-%016llx.txt", static_cast<unsigned long long>(hash));
  return name;
}

// Kept changes go only into the user's own state folder, through no link, and a kept file
// that cannot be read is reported and left where it is.
TEST_F(EditorFiles, KeptChangesFollowNoLinkAndWhatCannotBeReadStays) {
  write("level1.txt", rows_text(hall));
  write("victim.txt", "precious\n");
  ASSERT_EQ(mkdir((folder + "/state").c_str(), 0700), 0);
  ASSERT_EQ(mkdir(state_folder().c_str(), 0700), 0);
  const std::string old_name = state_folder() + "/" + old_kept_name(path("level1.txt"));
  ASSERT_EQ(symlink(path("victim.txt").c_str(), (old_name + ".new").c_str()), 0);
  edit("level1.txt");
  harness::click(centre(3), centre(3));
  run();
  EXPECT_EQ(read_file(path("victim.txt")), "precious\n");
  EXPECT_EQ(kind_at(old_name + ".new"), "link");
  ASSERT_EQ(unlink((old_name + ".new").c_str()), 0);

  // A kept file that is no maze: reported, not deleted, and the file's own maze shown.
  const std::string junk = path("level1.txt") + "\nnot a maze at all\n";
  for (const std::string& name : kept_files()) ASSERT_EQ(unlink((state_folder() + "/" + name).c_str()), 0);
  std::ofstream(old_name, std::ios::binary) << junk;
  edit("level1.txt");
  EXPECT_EQ(editor_message(), "1 kept maze of this file cannot be read: left in the state folder");
  EXPECT_EQ(maze_text(editor_editing().maze), rows_text(hall));
  run();
  EXPECT_EQ(read_file(old_name), junk);

  // A state folder that is a link, or that others may write in, is not used.
  ASSERT_EQ(std::system(("rm -rf '" + state_folder() + "'").c_str()), 0);
  ASSERT_EQ(mkdir(path("elsewhere").c_str(), 0700), 0);
  ASSERT_EQ(symlink(path("elsewhere").c_str(), state_folder().c_str()), 0);
  edit("level1.txt");
  harness::click(centre(3), centre(3));
  run();
  EXPECT_TRUE(names_in(path("elsewhere")).empty());
  ASSERT_EQ(unlink(state_folder().c_str()), 0);
  ASSERT_EQ(mkdir(state_folder().c_str(), 0777), 0);
  ASSERT_EQ(chmod(state_folder().c_str(), 0777), 0);
  edit("level1.txt");
  harness::click(centre(4), centre(4));
  run();
  EXPECT_TRUE(kept_files().empty());
}

// A maze the checker refuses is saved as asked, with the checker's reason in the panel, and
// is not played: a floor cell in the border, then no start at all.
TEST_F(EditorFiles, SavesAMazeTheCheckerRefusesOnlyWithAWarning) {
  write("level1.txt", rows_text(hall));
  edit("level1.txt");
  harness::push(harness::key_up(SDLK_2));
  harness::click(centre(0), centre(5));
  harness::push(harness::key_up(SDLK_s));
  run();
  const LevelVerdict open_border = judge_level_file(path("level1.txt"));
  ASSERT_EQ(open_border.standing, LevelStanding::Malformed);
  EXPECT_EQ(editor_message(), "Saved level1.txt, but the checker refuses it: " + open_border.problems.front());
  harness::push(harness::key_up(SDLK_p));
  run();
  EXPECT_EQ(editor_message(), "Cannot play: Not a level");
  EXPECT_EQ(screen->w, editor_width);

  harness::push(harness::key_up(SDLK_u));
  harness::push(harness::key_up(SDLK_1));
  harness::click(centre(1), centre(1));   // the start walled over
  harness::push(harness::key_up(SDLK_s));
  run();
  EXPECT_EQ(editor_message(), "Saved level1.txt, but the checker refuses it: has no start cell (\"s\")");
  EXPECT_EQ(judge_level_file(path("level1.txt")).standing, LevelStanding::Malformed);
  harness::push(harness::key_up(SDLK_u));
  harness::push(harness::key_up(SDLK_s));
  run();
  EXPECT_EQ(editor_message(), "Saved level1.txt");
  EXPECT_EQ(read_file(path("level1.txt")), rows_text(hall));
}

using EditorFloodTest = EditorTest;

// A flood of clicks delays no key: S behind 20,000 clicks is handled within two frames of its
// arrival, before a close request that comes two frames after it, which ends the editor.
TEST_F(EditorFloodTest, AKeyBehindAFloodOfClicksIsTakenInTime) {
  write("level1.txt", rows_text(hall));
  EXPECT_EXIT(
      {
        edit("level1.txt");
        harness::bounded_queue(harness::sdl_queue_limit);
        constexpr int clicks_per_frame = 55;   // 10,000 events a second
        constexpr int flood_frames = 20000 / clicks_per_frame + 1;
        for (int frame = 0; frame <= flood_frames + 2; ++frame) {
          std::vector<SDL_Event> batch;
          for (int i = 0; i < clicks_per_frame && frame < flood_frames; ++i) {
            batch.push_back(harness::mouse_down(centre(3), centre(3)));
            batch.push_back(harness::mouse_up(centre(3), centre(3)));
          }
          if (frame == flood_frames - 1) batch.insert(batch.begin() + clicks_per_frame, harness::key_up(SDLK_s));
          if (frame == flood_frames + 1) batch.push_back(harness::quit());
          harness::arrive(batch);
        }
        harness::run_until_spent(run_editor);
        std::_Exit(0);   // the close request was lost
      },
      ::testing::ExitedWithCode(1), "");
  EXPECT_EQ(read_file(path("level1.txt")), rows_text(hall_with_wall())) << "S was not taken before the close request";
}

}  // namespace

namespace {

std::vector<std::string> pack_texts() {
  std::vector<std::string> texts;
  for (const Maze& maze : editor_pack().mazes) texts.push_back(maze_text(maze));
  return texts;
}

// The pack view (K): A adds the editor's maze after the chosen one, X removes, [ and ] move the
// chosen maze, a maze the checker refuses is not added, and nine is the most.
TEST_F(EditorTest, APackTakesMazesInTheOrderGiven) {
  write("level1.txt", rows_text(hall));
  edit("level1.txt");
  const std::string a = rows_text(hall), b = maze_text(generate_maze(3, 5).maze), c = maze_text(generate_maze(3, 6).maze);
  harness::push(harness::key_up(SDLK_k));
  harness::push(harness::key_up(SDLK_a));   // the hall
  harness::push(harness::key_up(SDLK_k));
  harness::push(harness::key_up(SDLK_e));
  type("5");
  harness::push(harness::key_up(SDLK_RETURN));   // difficulty 3, seed 5
  click(button(5, 1));   // the Pack button
  harness::push(harness::key_up(SDLK_a));
  harness::push(harness::key_up(SDLK_1));
  harness::push(harness::key_up(SDLK_k));
  harness::push(harness::key_up(SDLK_g));   // seed 6
  harness::push(harness::key_up(SDLK_k));
  harness::push(harness::key_up(SDLK_a));   // after maze 1, the one chosen
  run();
  EXPECT_EQ(pack_texts(), (std::vector<std::string>{a, c, b}));
  EXPECT_EQ(editor_pack().chosen, 1);
  harness::push(harness::key_up(SDLK_RIGHTBRACKET));
  run();
  EXPECT_EQ(pack_texts(), (std::vector<std::string>{a, b, c}));
  harness::push(harness::key_up(SDLK_RIGHTBRACKET));
  run();
  EXPECT_EQ(editor_message(), "It is the last already");
  harness::push(harness::key_up(SDLK_1));
  harness::push(harness::key_up(SDLK_x));
  run();
  EXPECT_EQ(pack_texts(), (std::vector<std::string>{b, c}));
  // E puts a copy of the chosen maze in the editor; a maze with no goal is not added.
  harness::push(harness::key_up(SDLK_e));
  run();
  EXPECT_EQ(maze_text(editor_editing().maze), b);
  EXPECT_EQ(editor_file(), "");
  harness::push(harness::key_up(SDLK_2));
  harness::click(centre(editor_editing().maze.start_column), centre(editor_editing().maze.start_row));   // the start rubbed out
  harness::push(harness::key_up(SDLK_k));
  harness::push(harness::key_up(SDLK_a));
  run();
  EXPECT_EQ(editor_message(), "Not added: No start. The pack holds playable mazes");
  EXPECT_EQ(editor_pack().mazes.size(), 2u);
  // F fills the pack with mazes of difficulties 1 to the one chosen; a tenth is refused.
  for (int i = 0; i < 6; ++i) harness::push(harness::key_up(SDLK_EQUALS));   // 3 → 9
  harness::push(harness::key_up(SDLK_f));
  run();
  ASSERT_EQ(editor_pack().mazes.size(), 9u);
  for (int d = 1; d <= 9; ++d) {
    EXPECT_EQ(maze_text(editor_pack().mazes[d - 1]), maze_text(generate_maze(d, std::stoull(editor_message().substr(editor_message().rfind("seeds ") + 6)) + d - 1).maze));
  }
  harness::push(harness::key_up(SDLK_k));
  harness::push(harness::key_up(SDLK_u));   // the start back
  harness::push(harness::key_up(SDLK_k));
  harness::push(harness::key_up(SDLK_a));
  run();
  EXPECT_EQ(editor_message(), "The pack is full: nine mazes");
}

// A pack plays from the chosen maze on, as the game's levels; its link holds it in order and
// opens as the pack again, in the editor given it.
TEST_F(EditorTest, APackPlaysFromAnyMazeAndTravelsAsOneLink) {
  edit("new.txt");
  const Maze first = generate_maze(2, 1).maze, second = generate_maze(5, 2).maze, third = generate_maze(8, 3).maze;
  struct Made {
    int difficulty;
    const char* seed;
  };
  for (const Made& made : {Made{2, "1"}, Made{5, "2"}, Made{8, "3"}}) {
    for (int i = 0; i < 9; ++i) harness::push(harness::key_up(SDLK_MINUS));   // difficulty 1
    for (int i = 1; i < made.difficulty; ++i) harness::push(harness::key_up(SDLK_EQUALS));
    harness::push(harness::key_up(SDLK_e));
    type(made.seed);
    harness::push(harness::key_up(SDLK_RETURN));
    harness::push(harness::key_up(SDLK_k));
    harness::push(harness::key_up(SDLK_a));
    harness::push(harness::key_up(SDLK_k));
  }
  harness::push(harness::key_up(SDLK_k));
  run();
  ASSERT_EQ(pack_texts(), (std::vector<std::string>{maze_text(first), maze_text(second), maze_text(third)}));

  // From maze 2: the game's first level is the pack's second; Esc comes back.
  harness::reset();
  harness::push(harness::key_up(SDLK_2));
  harness::push(harness::key_up(SDLK_p));
  harness::push(harness::key_up(SDLK_ESCAPE));
  run();
  EXPECT_EQ(editor_message(), "Played: left with Esc in maze 2 of 3");
  EXPECT_EQ(maze_text(maze_from_level_grid()), maze_text(second)) << "the game played the chosen maze first";
  EXPECT_EQ(screen->w, editor_width);

  // The run's ending in the pack's numbers: maze 2's goal, then Esc in maze 3; three crashes
  // in maze 3; from maze 3, the last goal.
  harness::reset();
  harness::push(harness::key_up(SDLK_p));
  push_way_to_goal(second);
  harness::gap();
  harness::push(harness::key_up(SDLK_ESCAPE));
  run();
  EXPECT_EQ(harness::sounds_played(), "win");
  EXPECT_EQ(editor_message(), "Played: left with Esc in maze 3 of 3");
  harness::reset();
  harness::push(harness::key_up(SDLK_3));
  harness::push(harness::key_up(SDLK_p));
  push_three_crashes(third);
  run();
  EXPECT_EQ(editor_message(), "Played: three crashes ended the run in maze 3 of 3");
  harness::reset();
  harness::push(harness::key_up(SDLK_p));
  push_way_to_goal(third);
  run();
  EXPECT_EQ(harness::sounds_played(), "win");
  EXPECT_EQ(editor_message(), "Played: reached the goal of maze 3, the last");
  harness::reset();
  harness::push(harness::key_up(SDLK_1));
  harness::push(harness::key_up(SDLK_p));
  push_way_to_goal(first);
  push_way_to_goal(second);
  push_way_to_goal(third);
  run();
  EXPECT_EQ(harness::sounds_played(), "win win win");
  EXPECT_EQ(editor_message(), "Played: reached the goal of mazes 1 to 3");
  EXPECT_EQ(screen->w, editor_width);

  harness::push(harness::key_up(SDLK_l));
  run();
  const std::string link = encode_level_link({first, second, third});
  EXPECT_EQ(editor_message(), "Pack link (3 mazes): #" + link);
  const LevelLink decoded = decode_level_link(link);
  ASSERT_TRUE(decoded.ok) << decoded.reason;
  edit("#" + link);
  run();
  EXPECT_EQ(pack_texts(), (std::vector<std::string>{maze_text(first), maze_text(second), maze_text(third)}));
  EXPECT_EQ(maze_text(editor_editing().maze), maze_text(first));
  EXPECT_EQ(editor_message(), "Opened a pack of 3 mazes (K shows it), the first here: S asks for a name");
}

// Saved as a folder: level1.txt to level3.txt, written again unasked only where they are the
// editor's own; a folder with other files asks first and keeps them, a shorter pack removes
// only its own files past its end.
TEST_F(EditorTest, APackSavesAsAFolderAndAsksBeforeAnyOtherFile) {
  const std::string link = encode_level_link({generate_maze(1, 1).maze, generate_maze(2, 2).maze, generate_maze(3, 3).maze});
  edit("#" + link);
  auto save = [&](const char* answer) {
    harness::push(harness::key_up(SDLK_k));
    harness::push(harness::key_up(SDLK_s));
    harness::push(harness::key_up(SDLK_RETURN));   // the name offered: "pack"
    if (answer != nullptr) harness::push(harness::key_up(static_cast<SDLKey>(answer[0])));
    harness::push(harness::key_up(SDLK_k));
    run();
  };
  save(nullptr);
  EXPECT_EQ(editor_message(), "Saved the pack in pack: level1.txt to level3.txt");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(read_file(path("pack/" + pack_level_name(i))), maze_text(editor_pack().mazes[i]));
  harness::push(harness::key_up(SDLK_k));
  harness::push(harness::key_up(SDLK_3));
  harness::push(harness::key_up(SDLK_x));
  harness::push(harness::key_up(SDLK_k));
  save(nullptr);   // its own files: no question; level3.txt goes
  EXPECT_EQ(editor_message(), "Saved the pack in pack: level1.txt to level2.txt");
  EXPECT_EQ(kind_at(path("pack/level3.txt")), "none");

  write("pack/notes.txt", "mine\n");
  write("pack/level4.txt", "not the editor's\n");
  save("n");
  EXPECT_EQ(editor_message(), "Pack not saved: pack is left as it was");
  save("y");
  EXPECT_EQ(editor_message(), "Saved the pack in pack: level1.txt to level2.txt. level4.txt left as it was: the game plays it after the pack");
  EXPECT_EQ(read_file(path("pack/notes.txt")), "mine\n");
  EXPECT_EQ(read_file(path("pack/level4.txt")), "not the editor's\n");

  // Another editor's level1.txt in a fresh folder is asked about too; a file is no folder.
  write("other.txt", "x\n");
  harness::push(harness::key_up(SDLK_k));
  harness::push(harness::key_up(SDLK_s));
  for (int i = 0; i < 4; ++i) harness::push(harness::key_up(SDLK_BACKSPACE));
  type("other.txt");
  harness::push(harness::key_up(SDLK_RETURN));
  run();
  EXPECT_EQ(editor_message(), "Pack not saved: it is no folder");
  EXPECT_EQ(read_file(path("other.txt")), "x\n");
}

}  // namespace

namespace {

// Painted or undone back to what the file holds, the maze is unchanged again, and nothing of
// it is kept; Q with changes asks, N stays.
TEST_F(EditorTest, TheChangedMarkGoesWhenTheMazeIsTheFilesAgain) {
  write("level1.txt", rows_text(hall));
  edit("level1.txt");
  harness::click(centre(5), centre(3));
  run();
  EXPECT_TRUE(editor_editing().unsaved);
  harness::push(harness::key_up(SDLK_u));
  run();
  EXPECT_FALSE(editor_editing().unsaved);
  harness::click(centre(5), centre(3));
  harness::push(harness::key_up(SDLK_2));
  harness::click(centre(5), centre(3));   // painted back by hand
  run();
  EXPECT_FALSE(editor_editing().unsaved);
  harness::push(harness::key_up(SDLK_1));
  harness::click(centre(6), centre(3));
  harness::push(harness::key_up(SDLK_q));
  harness::push(harness::key_up(SDLK_n));
  run();
  EXPECT_EQ(editor_message(), "Not quit");
  EXPECT_TRUE(editor_editing().unsaved);
}

using EditorQuitDeathTest = EditorTest;

// Q ends the editor with status 1 at once when nothing is unsaved, after Y when something is.
TEST_F(EditorQuitDeathTest, QEndsTheEditorAskingFirstWhenChangesAreUnsaved) {
  write("level1.txt", rows_text(hall));
  EXPECT_EXIT(
      {
        edit("level1.txt");
        harness::push(harness::key_up(SDLK_q));
        run_editor();
      },
      ::testing::ExitedWithCode(1), "");
  EXPECT_EXIT(
      {
        edit("level1.txt");
        harness::click(centre(5), centre(3));
        harness::push(harness::key_up(SDLK_q));
        harness::push(harness::key_up(SDLK_y));
        run_editor();
      },
      ::testing::ExitedWithCode(1), "");
}

}  // namespace

namespace {

// F1 (or ?) lists the keys over the maze; the next key closes it and does nothing else, and
// so does a click, which paints nothing.
TEST_F(EditorTest, HelpListsTheKeysUntilTheNextKeyOrClick) {
  constexpr std::uint32_t help_rgb = 0x0E0C1E;
  write("level1.txt", rows_text(hall));
  edit("level1.txt");
  harness::push(harness::key_up(SDLK_F1));
  run();
  ASSERT_FALSE(harness::frames.empty());
  EXPECT_EQ(harness::frames.back().at(centre(14), centre(7)), help_rgb);
  harness::push(harness::key_up(SDLK_n));   // closes the help: no new maze
  harness::push(harness::key_up(SDLK_QUESTION));
  harness::click(centre(5), centre(3));     // closes it again: no wall
  run();
  EXPECT_EQ(maze_text(editor_editing().maze), rows_text(hall));
  EXPECT_NE(harness::frames.back().at(centre(14), centre(7)), help_rgb);
}

}  // namespace

namespace {

constexpr std::uint32_t panel_rgb = 0x0E0C26;     // the panel's own colour, under its lettering
constexpr std::uint32_t pinch_rgb = 0xEC6040;     // the ring round a pinched cell
constexpr std::uint32_t key_rgb = 0xFF00FF;       // the lettering's transparent pixels
constexpr int text_left = 650;                    // where the panel's lines begin
constexpr int text_right = text_left + panel_text_columns * glyph_width;

// The panel's lettering read back from a frame by its glyphs, pixel for pixel.
class PanelReader {
 public:
  PanelReader() {
    SDL_Surface* sheet = load_image(lettering_file);
    if (sheet != nullptr) {
      sheet_ = harness::snapshot(sheet);
      platform_free_picture(sheet);
    }
  }
  // The glyph drawn with its top left corner at (x, y) in any ink, 0 when none is.
  char glyph_at(const harness::Frame& frame, int x, int y) const {
    if (sheet_.width == 0 || x < 0 || y < 0 || x + glyph_width > frame.width || y + glyph_height > frame.height) return 0;
    for (int ink = 0; ink < ink_count; ++ink) {
      for (int g = 0; g < glyph_count; ++g) {
        if (matches(frame, x, y, g, ink)) return static_cast<char>(first_glyph + g);
      }
    }
    return 0;
  }
  // Whether `text` is drawn anywhere in the panel with its top at y.
  bool shows(const harness::Frame& frame, int y, const std::string& text) const {
    for (int x = 640; x + static_cast<int>(text.size()) * glyph_width <= frame.width; ++x) {
      std::size_t i = 0;
      while (i < text.size() && glyph_at(frame, x + static_cast<int>(i) * glyph_width, y) == text[i]) ++i;
      if (i == text.size()) return true;
    }
    return false;
  }
  // The lines that begin at the panel's text margin between top and bottom, top to bottom,
  // read to the panel's right edge, the spaces at their end left out.
  std::vector<std::string> lines(const harness::Frame& frame, int top, int bottom) const {
    std::vector<std::string> read;
    for (int y = top; y + glyph_height <= bottom; ++y) {
      const char first = glyph_at(frame, text_left, y);
      if (first == 0 || first == ' ') continue;
      std::string line;
      for (int x = text_left; x + glyph_width <= frame.width; x += glyph_width) {
        const char c = glyph_at(frame, x, y);
        line += c == 0 ? '\x7f' : c;
      }
      read.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
      y += glyph_height - 1;
    }
    return read;
  }

 private:
  bool matches(const harness::Frame& frame, int x, int y, int g, int ink) const {
    for (int dy = 0; dy < glyph_height; ++dy) {
      for (int dx = 0; dx < glyph_width; ++dx) {
        std::uint32_t want = sheet_.at(g * glyph_width + dx, ink * glyph_height + dy);
        if (want == key_rgb) want = panel_rgb;
        if (frame.at(x + dx, y + dy) != want) return false;
      }
    }
    return true;
  }
  harness::Frame sheet_;
};

// Nothing of the panel's lettering reaches past its text's width below the buttons: no line is cut.
void expect_nothing_past_the_text(const harness::Frame& frame) {
  for (int y = 242; y < frame.height; ++y) {
    for (int x = text_right; x < frame.width; ++x) {
      ASSERT_EQ(frame.at(x, y), panel_rgb) << "at (" << x << ", " << y << ")";
    }
  }
}

struct FaultCase {
  const char* name;
  std::vector<std::string> rows;   // empty: a file that is no grid
  LevelFault fault;
};
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class PanelFitTest : public EditorTest, public ::testing::WithParamInterface<FaultCase> {};

// Every verdict's report, and what the panel says of a file that is no level, shows whole
// within the panel's width, and reads back from the frame as the report says it.
TEST_P(PanelFitTest, EveryLineOfTheVerdictFitsThePanel) {
  const FaultCase& c = GetParam();
  write("level1.txt", c.rows.empty() ? std::string("xxxx\nnot a level at all, and a line far longer than the panel is wide\n")
                                     : rows_text(c.rows));
  edit("level1.txt");
  run();
  EXPECT_EQ(judge_level_file(path("level1.txt")).fault, c.fault);
  const std::vector<CheckLine> report = check_report(editor_check());
  ASSERT_FALSE(harness::frames.empty());
  const harness::Frame& shown = harness::frames.back();
  const PanelReader reader;
  const std::vector<std::string> read = reader.lines(shown, 240, editor_height);
  ASSERT_GE(read.size(), report.size());
  for (std::size_t i = 0; i < report.size(); ++i) {
    EXPECT_LE(report[i].text.size() * glyph_width, static_cast<std::size_t>(panel_width - 2 * panel_margin)) << report[i].text;
    EXPECT_EQ(read[i], report[i].text);
  }
  // The message under the report, whole on the lines after the difficulty's.
  std::string said;
  for (std::size_t i = report.size() + 1; i < read.size(); ++i) said += read[i] + " ";
  EXPECT_EQ(said, editor_message() + " ");
  expect_nothing_past_the_text(shown);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, PanelFitTest,
    ::testing::Values(
        FaultCase{"None", hall, LevelFault::None},
        FaultCase{"NotAGrid", {}, LevelFault::NotAGrid},
        FaultCase{"NoStart",
                  {"xxxxxxxxxxxxxxxx", "xoooooooooooooox", "xoooooooooooooox", "xoooooooooooooox",
                   "xoooooooooooooox", "xoooooooooooobox", "xoooooooooooooox", "xoooooooooooooox",
                   "xoooooooooooooox", "xoooooooooooooox", "xoooooooooooooox", "xxxxxxxxxxxxxxxx"},
                  LevelFault::NoStart},
        FaultCase{"SeveralStarts",
                  {"xxxxxxxxxxxxxxxx", "xsooooooooooooox", "xoooooooooooooox", "xoooooooooooooox",
                   "xoooooooooooooox", "xoooooooooooobox", "xoooooooooooooox", "xoooooooooooooox",
                   "xoooooooooooooox", "xoooooooooooooox", "xooooooooooooosx", "xxxxxxxxxxxxxxxx"},
                  LevelFault::SeveralStarts},
        FaultCase{"NoGoal",
                  {"xxxxxxxxxxxxxxxx", "xsooooooooooooox", "xoooooooooooooox", "xoooooooooooooox",
                   "xoooooooooooooox", "xoooooooooooooox", "xoooooooooooooox", "xoooooooooooooox",
                   "xoooooooooooooox", "xoooooooooooooox", "xoooooooooooooox", "xxxxxxxxxxxxxxxx"},
                  LevelFault::NoGoal},
        FaultCase{"OpenBorder",
                  {"xxxxxxxxxxxxxxxx", "xsooooooooooooox", "xoooooooooooooox", "xoooooooooooooox",
                   "xoooooooooooooox", "xoooooooooooobox", "xoooooooooooooox", "xoooooooooooooox",
                   "xoooooooooooooox", "xoooooooooooooox", "xoooooooooooooox", "xxxxxxxxxxxxxxox"},
                  LevelFault::OpenBorder},
        FaultCase{"WalledIn",
                  {"xxxxxxxxxxxxxxxx", "xoooooxoooooooox", "xoooooxoooooooox", "xoooooxoooooooox",
                   "xoooooxoooooooox", "xsooooxoooooobox", "xoooooxoooooooox", "xoooooxoooooooox",
                   "xoooooxoooooooox", "xoooooxoooooooox", "xoooooxoooooooox", "xxxxxxxxxxxxxxxx"},
                  LevelFault::WalledIn},
        FaultCase{"TooNarrow",
                  {"xxxxxxxxxxxxxxxx", "xooooooxxxxxxxxx", "xooooooxxxxxxxxx", "xooooooxxxxxxxxx",
                   "xooooooxxxxxxxxx", "xsoooooxxxxxxxxx", "xooooooxxxxxxxxx", "xxxxxxxoooooooox",
                   "xxxxxxxooooooobx", "xxxxxxxoooooooox", "xxxxxxxoooooooox", "xxxxxxxxxxxxxxxx"},
                  LevelFault::TooNarrow}),
    harness::CaseName());

// The two cells where the way is pinched to a corner are ringed in the maze, and only they.
TEST_F(EditorTest, ThePinchOfATooNarrowWayIsMarked) {
  write("level1.txt", rows_text({"xxxxxxxxxxxxxxxx", "xooooooxxxxxxxxx", "xooooooxxxxxxxxx", "xooooooxxxxxxxxx",
                                 "xooooooxxxxxxxxx", "xsoooooxxxxxxxxx", "xooooooxxxxxxxxx", "xxxxxxxoooooooox",
                                 "xxxxxxxooooooobx", "xxxxxxxoooooooox", "xxxxxxxoooooooox", "xxxxxxxxxxxxxxxx"}));
  edit("level1.txt");
  run();
  EXPECT_EQ(editor_check().level.pinch_inside, maze_cell(6, 6));
  EXPECT_EQ(editor_check().level.pinch_beyond, maze_cell(7, 7));
  const harness::Frame& shown = harness::frames.back();
  for (int cell = 0; cell < level_cell_count; ++cell) {
    const int x = cell % level_columns * cell_size, y = cell / level_columns * cell_size;
    const bool ringed = cell == maze_cell(6, 6) || cell == maze_cell(7, 7);
    EXPECT_EQ(shown.at(x + 1, y + cell_size / 2) == pinch_rgb, ringed) << "cell " << cell % level_columns << ", " << cell / level_columns;
    EXPECT_EQ(shown.at(x + cell_size / 2, y + cell_size - 2) == pinch_rgb, ringed);
  }
  // Opened beside the corner: no pinch, no ring.
  harness::push(harness::key_up(SDLK_2));
  harness::click(centre(7), centre(6));
  run();
  EXPECT_EQ(editor_check().verdict, CheckVerdict::Solvable);
  EXPECT_EQ(editor_check().level.pinch_inside, -1);
  EXPECT_NE(harness::frames.back().at(6 * cell_size + 1, 6 * cell_size + cell_size / 2), pinch_rgb);
}

// A link of nine mazes, far longer than the message's lines, pages through them: every
// character of it is shown, page after page, and the last page turns to the first.
TEST_F(EditorTest, ALongLinkShowsWholeOverPages) {
  std::vector<Maze> mazes;
  for (int i = 0; i < 9; ++i) mazes.push_back(generate_maze(9, 100 + i).maze);
  const std::string link = encode_level_link(mazes);
  ASSERT_GT(link.size(), 500u);
  edit("#" + link);
  harness::push(harness::key_up(SDLK_k));
  harness::push(harness::key_up(SDLK_l));
  run();
  const std::string said = "Pack link (9 mazes): #" + link;
  ASSERT_EQ(editor_message(), said);
  const PanelReader reader;
  std::string shown_text;
  std::vector<std::string> first_page;
  int pages = 0;
  for (int page = 1; page <= 20; ++page) {
    const std::vector<std::string> read = reader.lines(harness::frames.back(), 370, editor_height);
    ASSERT_GE(read.size(), 3u);
    if (page == 1) first_page = read;
    const std::string hint = read.back();
    ASSERT_EQ(hint.rfind("PgDn or click: " + std::to_string(page) + " of ", 0), 0u) << hint;
    pages = std::stoi(hint.substr(hint.rfind(' ') + 1));
    for (std::size_t i = 0; i + 1 < read.size(); ++i) shown_text += read[i];
    expect_nothing_past_the_text(harness::frames.back());
    // PgDn on one page, a click on the message on the next.
    if (page % 2 == 1) harness::push(harness::key_up(SDLK_PAGEDOWN));
    else harness::click(700, 420);
    run();
    if (page == pages) break;
  }
  EXPECT_GE(pages, 4);
  std::string unspaced = said;
  unspaced.erase(std::remove(unspaced.begin(), unspaced.end(), ' '), unspaced.end());
  shown_text.erase(std::remove(shown_text.begin(), shown_text.end(), ' '), shown_text.end());
  EXPECT_EQ(shown_text, unspaced);
  EXPECT_EQ(reader.lines(harness::frames.back(), 370, editor_height), first_page) << "round to the first page";
  harness::push(harness::key_up(SDLK_PAGEUP));
  run();
  EXPECT_NE(reader.lines(harness::frames.back(), 370, editor_height), first_page) << "PgUp: back to the last";
}

// Each tool's box shows its key, and every key has a button: the key and a click on its
// button leave the same frame, and a different one from the frame before.
struct KeyButton {
  const char* name;
  bool pack_view;
  std::vector<SDLKey> keys;   // the key, then what follows it (Esc out of the game run)
  Place place;
  std::vector<SDLKey> after;
};

TEST_F(EditorTest, EveryKeyHasAButtonAndEveryToolShowsItsKey) {
  write("level1.txt", rows_text(hall));
  edit("level1.txt");
  run();
  const PanelReader reader;
  // Each key beside its box, the name below it.
  for (const char* label : {"wall", "floor", "start", "goal"}) EXPECT_TRUE(reader.shows(harness::frames.back(), 66, label)) << label;
  for (int key = 1; key <= 4; ++key) {
    EXPECT_EQ(reader.glyph_at(harness::frames.back(), 648 + (key - 1) * 57, 36), '0' + key);
  }
  const std::vector<KeyButton> cases = {
      {"undo", false, {SDLK_u}, button(0, 0), {}},          {"redo", false, {SDLK_u, SDLK_r}, button(0, 1), {}},
      {"open", false, {SDLK_o}, button(1, 0), {}},          {"save", false, {SDLK_s}, button(1, 1), {}},
      {"save as", false, {SDLK_a}, button(2, 0), {}},       {"new", false, {SDLK_n}, button(2, 1), {}},
      {"play", false, {SDLK_p}, button(3, 0), {SDLK_ESCAPE}}, {"link", false, {SDLK_l}, button(3, 1), {}},
      {"generate", false, {SDLK_g}, button(4, 0), {}},      {"seed", false, {SDLK_e}, button(4, 1), {}},
      {"easier", false, {SDLK_MINUS}, button(5, 0, 0), {}}, {"harder", false, {SDLK_EQUALS}, button(5, 0, 1), {}},
      {"pack", false, {SDLK_k}, button(5, 1), {}},          {"help", false, {SDLK_F1}, button(6, 0), {}},
      {"quit", false, {SDLK_q}, button(6, 1), {}},
      {"pack add", true, {SDLK_a}, button(0, 0), {}},       {"pack remove", true, {SDLK_a, SDLK_x}, button(0, 1), {}},
      {"pack earlier", true, {SDLK_a, SDLK_a, SDLK_LEFTBRACKET}, button(1, 0), {}},
      {"pack later", true, {SDLK_a, SDLK_a, SDLK_1, SDLK_RIGHTBRACKET}, button(1, 1), {}},
      {"pack edit", true, {SDLK_a, SDLK_e}, button(2, 0), {}},
      {"pack play", true, {SDLK_a, SDLK_p}, button(2, 1), {SDLK_ESCAPE}},
      {"pack save", true, {SDLK_a, SDLK_s}, button(3, 0), {}}, {"pack link", true, {SDLK_a, SDLK_l}, button(3, 1), {}},
      {"pack fill", true, {SDLK_f}, button(4, 0), {}},      {"pack back", true, {SDLK_k}, button(4, 1), {}},
      {"pack easier", true, {SDLK_MINUS}, button(5, 0, 0), {}}, {"pack harder", true, {SDLK_EQUALS}, button(5, 0, 1), {}},
      {"pack help", true, {SDLK_QUESTION}, button(6, 0), {}}, {"pack quit", true, {SDLK_q}, button(6, 1), {}},
  };
  int run_number = 0;
  // The editor on a fresh folder, a wall painted (unsaved), seed 7 drawn and undone, the pack
  // view open or not, the pointer on the button's place; then the keys, or all but the last
  // and the button for the last. The frames before the button and after all.
  auto frame_of = [&](const KeyButton& c, bool by_button) {
    const std::string run_folder = folder + "/run" + std::to_string(++run_number);
    mkdir(run_folder.c_str(), 0700);
    setenv("XDG_STATE_HOME", (run_folder + "/state").c_str(), 1);
    std::ofstream(run_folder + "/level1.txt", std::ios::binary) << rows_text(hall);
    harness::reset();
    start_editor(run_folder, "level1.txt");
    harness::click(centre(5), centre(3));
    harness::push(harness::key_up(SDLK_e));
    type("7");
    harness::push(harness::key_up(SDLK_RETURN));
    harness::push(harness::key_up(SDLK_u));   // the generated maze undone: the hall with its wall
    if (c.pack_view) harness::push(harness::key_up(SDLK_k));
    harness::push(harness::motion(c.place.x, c.place.y));
    const std::size_t by_key = by_button ? c.keys.size() - 1 : c.keys.size();
    for (std::size_t i = 0; i < by_key; ++i) harness::push(harness::key_up(c.keys[i]));
    harness::Frame before;
    if (by_button) {
      run();
      before = harness::frames.back();
      click(c.place);
    }
    for (SDLKey k : c.after) harness::push(harness::key_up(k));
    run();
    return std::make_pair(before, harness::frames.back());
  };
  for (const KeyButton& c : cases) {
    const harness::Frame by_key = frame_of(c, false).second;
    const auto [ready, by_button] = frame_of(c, true);
    EXPECT_EQ(harness::frame_difference(by_button, by_key), "") << c.name;
    EXPECT_NE(harness::frame_difference(ready, by_button), "") << c.name << ": the button did nothing";
  }
}

}  // namespace
