// Every way a maze comes in gives one verdict: the game's reader, the level checker, the
// editor's open and live check and level links, over the shared table of level texts
// (tests/maze/verdict_table.tsv, which the page's tests read too).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "editor/level_files.h"
#include "editor/live_check.h"
#include "maze/level.h"
#include "maze/level_link.h"
#include "maze/level_verdict.h"

namespace {

struct TableCase {
  std::string name, standing, first_problem, bytes;
};

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The table's escapes: \n \r \t \\ and \xHH.
bool unescape(const std::string& text, std::string& bytes) {
  bytes.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      bytes += text[i];
      continue;
    }
    if (++i == text.size()) return false;
    switch (text[i]) {
      case 'n': bytes += '\n'; break;
      case 'r': bytes += '\r'; break;
      case 't': bytes += '\t'; break;
      case '\\': bytes += '\\'; break;
      case 'x': {
        if (i + 2 >= text.size()) return false;
        const int high = hex_digit(text[i + 1]), low = hex_digit(text[i + 2]);
        if (high < 0 || low < 0) return false;
        bytes += static_cast<char>(high * 16 + low);
        i += 2;
        break;
      }
      default: return false;
    }
  }
  return true;
}

std::vector<TableCase> read_table() {
  std::vector<TableCase> cases;
  std::ifstream in(ORVANDEL_SOURCE_DIR "/tests/maze/verdict_table.tsv");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    std::istringstream split(line);
    for (std::string f; std::getline(split, f, '\t');) fields.push_back(f);
    if (fields.size() == 3) fields.push_back("");   // an empty file
    TableCase c;
    if (fields.size() != 4 || !unescape(fields[3], c.bytes)) {
      ADD_FAILURE() << "a line of the table that is no case: " << line;
      continue;
    }
    c.name = fields[0];
    c.standing = fields[1];
    c.first_problem = fields[2];
    cases.push_back(c);
  }
  return cases;
}

struct CheckerRun {
  int status = -1;
  std::string errors;   // standard error
};

// The checker on one file, its standard error kept apart.
CheckerRun run_checker(const std::string& file, const std::string& errors_file) {
  const std::string command = std::string("'") + ORVANDEL_CHECK_LEVEL + "' '" + file + "' >/dev/null 2>'" + errors_file + "'";
  CheckerRun r;
  const int status = std::system(command.c_str());
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(errors_file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  r.errors = bytes.str();
  return r;
}

// The maze as the editor and a link keep it: of several starts only the last in row order.
Maze with_last_start(Maze maze) {
  if (!find_maze_start(maze)) return maze;
  for (int i = 0; i < level_cell_count; ++i) {
    if (maze.cells[i] == Start && i != maze_cell(maze.start_column, maze.start_row)) maze.cells[i] = Floor;
  }
  return maze;
}

class VerdictTable : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    folder = std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + "/orvandel-verdicts-XXXXXX";
    ASSERT_NE(mkdtemp(&folder[0]), nullptr);
  }
  void TearDown() override {
    std::remove(file().c_str());
    std::remove(errors().c_str());
    rmdir(folder.c_str());
  }
  std::string file() const { return folder + "/level.txt"; }
  std::string errors() const { return folder + "/errors.txt"; }
  std::string folder;
};

}  // namespace

TEST_F(VerdictTable, TheGameTheCheckerTheEditorAndLinksAgreeOnEveryMaze) {
  const std::vector<TableCase> cases = read_table();
  ASSERT_GE(cases.size(), 50u);
  int playable = 0, malformed = 0, unsolvable = 0;
  for (const TableCase& c : cases) {
    SCOPED_TRACE(c.name);
    {
      std::ofstream out(file(), std::ios::binary | std::ios::trunc);
      out << c.bytes;
    }
    // The verdict, as the table has it.
    const LevelVerdict verdict = judge_level_file(file());
    ASSERT_EQ(standing_words(verdict.standing), c.standing);
    const bool is_playable = verdict.standing == LevelStanding::Playable;
    playable += is_playable;
    malformed += verdict.standing == LevelStanding::Malformed;
    unsolvable += verdict.standing == LevelStanding::Unsolvable;
    if (is_playable) {
      EXPECT_TRUE(verdict.problems.empty());
    } else {
      ASSERT_FALSE(verdict.problems.empty());
      EXPECT_EQ(verdict.problems.front(), c.first_problem);
    }

    // The game's own loader reads the same grid from a fresh start.
    const LevelText text = read_level_text(c.bytes);
    for (CellKind& cell : level_grid) cell = Floor;
    start_column = start_row = 0;
    ASSERT_TRUE(read_level(file().c_str()));
    if (text.grid) {
      const Maze game = maze_from_level_grid();
      EXPECT_EQ(game.cells, verdict.maze.cells);
      EXPECT_EQ(game.start_column, verdict.maze.start_column);
      EXPECT_EQ(game.start_row, verdict.maze.start_row);
    }

    // The checker: its exit status and its first words.
    const CheckerRun checked = run_checker(file(), errors());
    EXPECT_EQ(checked.status, is_playable ? 0 : verdict.standing == LevelStanding::Unsolvable ? 1 : 2);
    if (!is_playable) {
      const std::string first = checked.errors.substr(0, checked.errors.find('\n'));
      EXPECT_EQ(first, file() + ": " + c.standing + ": " + c.first_problem);
    }

    // The editor opens exactly the grids, as they stand, and its live check says what the
    // checker says.
    Maze opened;
    std::string message;
    const bool opens = open_maze_file(file(), opened, message);
    EXPECT_EQ(opens, text.grid);
    if (!opens) {
      EXPECT_EQ(message, "not a level: " + c.first_problem);
      continue;
    }
    EXPECT_EQ(opened.cells, verdict.maze.cells);
    const LiveCheck check = check_maze(opened);
    EXPECT_EQ(check.verdict == CheckVerdict::Solvable, is_playable);
    EXPECT_EQ(check.level.problems, verdict.problems);

    // A link of the maze is taken exactly when the maze it carries can be played: a link holds
    // one start, the last, and carries any other as floor.
    const LevelVerdict kept = judge_maze(with_last_start(verdict.maze));
    const LevelLink link = decode_level_link(encode_level_link({verdict.maze}));
    EXPECT_EQ(link.ok, kept.standing == LevelStanding::Playable) << link.reason;
    if (!link.ok && verdict.fault != LevelFault::NoStart) {
      EXPECT_EQ(link.reason, "the link's maze is " + std::string(standing_words(kept.standing)) + ": " +
                                 kept.problems.front());
    }
  }
  EXPECT_GE(playable, 10);
  EXPECT_GE(malformed, 10);
  EXPECT_GE(unsolvable, 3);
}
