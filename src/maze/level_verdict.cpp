// The one reading of level text (by the game's reading rule) and the one verdict on a maze.
#include "maze/level_verdict.h"

#include <array>
#include <utility>

#include "common/regular_file.h"

namespace {

const std::string byte_order_mark = "\xEF\xBB\xBF";

// Problems in the order found: the first most_problems_told as they stand, the rest counted.
class Problems {
 public:
  // Whether a problem found now would still be told (else it is only counted).
  bool room() const { return told_.size() < most_problems_told; }
  void add(std::string problem) {
    if (room()) {
      told_.push_back(std::move(problem));
    } else {
      ++more_;
    }
  }
  void count() { ++more_; }
  std::vector<std::string> list() const {
    std::vector<std::string> all = told_;
    if (more_ > 0) all.push_back("and " + std::to_string(more_) + (more_ == 1 ? " more problem" : " more problems"));
    return all;
  }

 private:
  std::vector<std::string> told_;
  std::size_t more_ = 0;
};

bool is_cell_char(char c) { return c == 'o' || c == 'b' || c == 's' || c == 'x'; }

std::string at_cell(int index) {
  return "row " + std::to_string(index / level_columns + 1) + ", column " + std::to_string(index % level_columns + 1);
}

// The form of a grid over the characters as the game reads them: 12 lines of 16 cell
// characters, each ended by LF, the last line end optional. The count of lines comes first:
// it is what a reader of the file sees at once.
void check_lines(const std::string& chars, Problems& problems) {
  std::size_t lines = 0;
  for (std::size_t begin = 0; begin < chars.size(); ++lines) {
    const std::size_t end = chars.find('\n', begin);
    begin = end == std::string::npos ? chars.size() : end + 1;
  }
  if (lines != static_cast<std::size_t>(level_rows)) {
    problems.add("has " + std::to_string(lines) + (lines == 1 ? " line, not " : " lines, not ") +
                 std::to_string(level_rows));
  }
  std::size_t line = 0;
  for (std::size_t begin = 0; begin < chars.size();) {
    std::size_t end = chars.find('\n', begin);
    if (end == std::string::npos) end = chars.size();
    ++line;
    if (end - begin != static_cast<std::size_t>(level_columns)) {
      problems.add("line " + std::to_string(line) + " has " + std::to_string(end - begin) + " characters, not " +
                   std::to_string(level_columns));
    }
    for (std::size_t at = begin; at < end; ++at) {
      if (is_cell_char(chars[at])) continue;
      if (!problems.room()) {
        problems.count();   // a flood of junk: counted, not spelled out
        continue;
      }
      problems.add("line " + std::to_string(line) + " column " + std::to_string(at - begin + 1) +
                   " holds a character that is no cell (want o, b, s or x)");
    }
    begin = end + 1;
  }
}

// The first pinch on the way to a goal when cells that touch at a corner count as joined: the
// step from the start's area (analysis.reachable) to an open cell beyond it, which touches it
// only at a corner. -1 for both when no goal is reached even so.
void corner_pinch(const Maze& maze, const MazeAnalysis& analysis, int& inside, int& beyond) {
  inside = beyond = -1;
  std::array<int, level_cell_count> came_from;
  came_from.fill(-2);
  const int start = maze_cell(maze.start_column, maze.start_row);
  std::vector<int> queue{start};
  came_from[start] = -1;
  int goal = -1;
  for (std::size_t i = 0; i < queue.size() && goal < 0; ++i) {
    const int cell = queue[i];
    if (maze.cells[cell] == Goal) {
      goal = cell;
      break;
    }
    const int column = cell % level_columns, row = cell / level_columns;
    for (int dr = -1; dr <= 1; ++dr) {
      for (int dc = -1; dc <= 1; ++dc) {
        const int c = column + dc, r = row + dr;
        if (c < 0 || r < 0 || c >= level_columns || r >= level_rows) continue;
        const int next = maze_cell(c, r);
        if (maze.cells[next] == Wall || came_from[next] != -2) continue;
        came_from[next] = cell;
        queue.push_back(next);
      }
    }
  }
  if (goal < 0) return;
  // Back from the goal: the last step out of the start's area is the first on the way.
  for (int cell = goal; came_from[cell] >= 0; cell = came_from[cell]) {
    const int from = came_from[cell];
    if (analysis.reachable[from] && !analysis.reachable[cell]) {
      inside = from;
      beyond = cell;
    }
  }
}

}  // namespace

const char* standing_words(LevelStanding standing) {
  switch (standing) {
    case LevelStanding::Playable: return "playable";
    case LevelStanding::Malformed: return "malformed";
    case LevelStanding::Unsolvable: return "unsolvable";
  }
  return "";
}

LevelText read_level_text(const std::string& bytes) {
  LevelText text;
  Problems problems;
  std::string chars = level_file_chars(bytes.data(), bytes.size());
  if (chars.compare(0, byte_order_mark.size(), byte_order_mark) == 0) {
    problems.add("starts with a UTF-8 byte-order mark: save without it");
    chars.erase(0, byte_order_mark.size());
  }
  check_lines(chars, problems);
  text.problems = problems.list();
  text.grid = text.problems.empty();
  if (text.grid) {
    text.maze.cells.fill(Floor);
    read_level_cells(bytes.data(), bytes.size(), text.maze.cells.data());
    find_maze_start(text.maze);
  }
  return text;
}

LevelVerdict judge_maze(const Maze& maze) {
  LevelVerdict verdict;
  verdict.maze = maze;
  int starts = 0, goals = 0, open_border = -1;
  for (int i = 0; i < level_cell_count; ++i) {
    const CellKind cell = maze.cells[i];
    starts += cell == Start;
    goals += cell == Goal;
    const int column = i % level_columns, row = i / level_columns;
    const bool border = row == 0 || row == level_rows - 1 || column == 0 || column == level_columns - 1;
    if (border && cell != Wall && open_border < 0) open_border = i;
  }
  std::vector<LevelFault> faults;
  if (starts == 0) {
    faults.push_back(LevelFault::NoStart);
    verdict.problems.push_back("has no start cell (\"s\")");
  } else if (starts > 1) {
    faults.push_back(LevelFault::SeveralStarts);
    verdict.problems.push_back("has " + std::to_string(starts) + " start cells (\"s\"), not exactly one");
  }
  if (goals == 0) {
    faults.push_back(LevelFault::NoGoal);
    verdict.problems.push_back("has no goal cell (\"b\")");
  }
  if (open_border >= 0) {
    faults.push_back(LevelFault::OpenBorder);
    verdict.problems.push_back("has a border that is not walled all round (\"x\"): " + at_cell(open_border) +
                               " is open");
  }
  if (!faults.empty()) {
    verdict.standing = LevelStanding::Malformed;
    verdict.fault = faults.front();
    return verdict;
  }
  find_maze_start(verdict.maze);
  verdict.analysis = analyse_maze(verdict.maze);
  if (verdict.analysis.verdict == MazeVerdict::Solvable) {
    verdict.standing = LevelStanding::Playable;
    verdict.fault = LevelFault::None;
    return verdict;
  }
  verdict.standing = LevelStanding::Unsolvable;
  const std::string from = "from the start at (" + std::to_string(verdict.maze.start_column * cell_size + cell_size / 2) +
                           ", " + std::to_string(verdict.maze.start_row * cell_size + cell_size / 2) + ")";
  int inside, beyond;
  corner_pinch(verdict.maze, verdict.analysis, inside, beyond);
  if (inside >= 0) {
    verdict.fault = LevelFault::TooNarrow;
    verdict.pinch_inside = inside;
    verdict.pinch_beyond = beyond;
    verdict.problems.push_back("too narrow: no goal can be reached " + from + "; the way closes where " +
                               at_cell(inside) + " and " + at_cell(beyond) + " touch only at a corner");
  } else {
    verdict.fault = LevelFault::WalledIn;
    verdict.problems.push_back("no goal can be reached " + from);
  }
  return verdict;
}

LevelVerdict judge_level_text(const std::string& bytes) {
  LevelText text = read_level_text(bytes);
  if (!text.grid) {
    LevelVerdict verdict;
    verdict.standing = LevelStanding::Malformed;
    verdict.fault = LevelFault::NotAGrid;
    verdict.problems = std::move(text.problems);
    verdict.maze.cells.fill(Floor);
    return verdict;
  }
  return judge_maze(text.maze);
}

LevelVerdict judge_level_file(const std::string& path) {
  LevelVerdict refused;
  refused.standing = LevelStanding::Malformed;
  refused.fault = LevelFault::NotAGrid;
  refused.maze.cells.fill(Floor);
  const int fd = open_regular(path.c_str());
  if (fd < 0) {
    refused.problems.push_back("cannot be opened");
    return refused;
  }
  std::string bytes(longest_level_file + 1, '\0');
  bytes.resize(read_up_to(fd, &bytes[0], bytes.size()));
  close_regular(fd);
  if (bytes.size() > longest_level_file) {
    refused.problems.push_back("is longer than " + std::to_string(longest_level_file) + " bytes");
    return refused;
  }
  return judge_level_text(bytes);
}
