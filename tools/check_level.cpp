// orvandel-check-level: tells whether level files are well formed and solvable, and how hard they are.
//
//   orvandel-check-level [--path] [--step N] FILE...
//
// For each file it prints one line on standard output:
//   FILE: solvable, path P px, clearance C px, turns T, junctions J, dead ends D
// or, on standard error, why the file is malformed or unsolvable.
//
// Well formed: exactly 12 lines of 16 cells ("o" floor, "b" goal, "s" start, "x" wall; LF or
// CR LF line ends, the last line end optional), exactly one start, at least one goal, and the
// whole border walled. A file that cannot be opened is malformed too.
//
// Solvable: the game's own reader (read_level) fills level_grid, and a breadth-first search
// walks the pointer from the start cell's centre, where every attempt begins, in one-pixel
// steps up, down, left and right over the window (0..639 × 0..479), through positions where
// the game's probe_position is 0; the level is solved when a step reaches a position where it
// is 1 (a goal). The path length P is the number of such steps on the shortest way, in pixels.
// Quick mouse moves can jump further between two probes, but a careful player moves
// continuously, and that is what the search assumes.
//
// Clearance: the largest margin C (in pixels) by which the probe square could grow on every
// side, from half a size of 11 to 11 + C, and still reach a goal: the room the player has at
// the tightest place of the best way through. A corridor one cell wide gives at most 8
// (40 - 2 × 19 = 2 px of play left for a 39 px square). The wider probe is built here on
// level_grid by the game's cell rule (a point's cell is its x / 40 and y / 40, truncated,
// points beyond the grid count as the edge cell), testing every cell the square overlaps;
// a wall anywhere under it blocks, else a goal under it reaches. Reach only shrinks as the
// square grows, so C is found by bisection.
//
// Turns, junctions and dead ends describe the maze as a player reads it, cell by cell: the
// way from the start cell to a goal cell through cells that are no wall, stepping to a side
// neighbour each time, shortest first and, among the shortest, with the fewest turns. T is
// the number of turns on it (changes of direction from one step to the next). J counts its
// cells where it could branch: three or four open neighbours, the cell not part of any 2 × 2
// square of open cells (in an open hall every way is as good, so nothing there is a choice).
// D counts the blind ends a player can wander into: open cells reachable from the start with
// exactly one open neighbour, the start and the goals left out.
//
// --path prints, instead of the summary (which then goes to standard error), the pointer
// positions of a way through, one "x y" per line, every N pixels (--step, 4 by default), the
// last one touching the goal. The way keeps the full clearance from the walls for as long as
// it can (it is the shortest way for the widest square that passes), then takes the game's
// own probe for the last few pixels into the goal: a steering test can follow it with room
// to spare.
//
// Exit status: 0 when every file is well formed and solvable, 1 when one is unsolvable,
// 2 when one is malformed, 3 on a usage error.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "maze/level.h"
#include "maze/probe.h"

namespace {

constexpr int window_w = level_columns * cell_size;
constexpr int window_h = level_rows * cell_size;
constexpr int max_margin = 200;   // more than any maze of 40 px cells can offer
constexpr int default_step = 4;

enum Status { ok = 0, unsolvable = 1, malformed = 2, usage_error = 3 };

// The problems of a level file's text, empty when it is well formed.
std::vector<std::string> format_problems(const std::string& file_name) {
  std::ifstream in(file_name, std::ios::binary);
  if (!in) return {"cannot be opened"};
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> lines;
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(begin, end - begin);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    begin = end + 1;
  }

  std::vector<std::string> problems;
  if (lines.size() != static_cast<std::size_t>(level_rows)) {
    problems.push_back("has " + std::to_string(lines.size()) + " lines, not " + std::to_string(level_rows));
  }
  int starts = 0, goals = 0;
  bool border_open = false;
  for (std::size_t r = 0; r < lines.size(); ++r) {
    const std::string& line = lines[r];
    if (line.size() != static_cast<std::size_t>(level_columns)) {
      problems.push_back("line " + std::to_string(r + 1) + " has " + std::to_string(line.size()) + " characters, not " +
                         std::to_string(level_columns));
    }
    for (std::size_t c = 0; c < line.size(); ++c) {
      char ch = line[c];
      if (ch != 'o' && ch != 'b' && ch != 's' && ch != 'x') {
        problems.push_back("line " + std::to_string(r + 1) + " column " + std::to_string(c + 1) +
                           " holds a character that is no cell (want o, b, s or x)");
      }
      starts += ch == 's';
      goals += ch == 'b';
      bool border = r == 0 || r + 1 == static_cast<std::size_t>(level_rows) || c == 0 || c + 1 == static_cast<std::size_t>(level_columns);
      if (border && ch != 'x') border_open = true;
    }
  }
  if (starts != 1) problems.push_back("has " + std::to_string(starts) + " start cells (\"s\"), not exactly one");
  if (goals == 0) problems.push_back("has no goal cell (\"b\")");
  if (border_open) problems.push_back("has a border that is not walled all round (\"x\")");
  return problems;
}

int cell_at(int column, int row) {
  column = std::clamp(column, 0, level_columns - 1);
  row = std::clamp(row, 0, level_rows - 1);
  return level_grid[row * level_columns + column];
}

// The probe square grown by margin on every side: -1 wall, 1 goal, 0 clear.
int wide_probe(int x, int y, int margin) {
  const int reach = probe_reach + margin;
  const int c0 = (x - reach) / cell_size, c1 = (x + reach) / cell_size;
  const int r0 = (y - reach) / cell_size, r1 = (y + reach) / cell_size;
  bool goal = false;
  for (int r = r0; r <= r1; ++r) {
    for (int c = c0; c <= c1; ++c) {
      int kind = cell_at(c, r);
      if (kind == Wall) return -1;
      goal = goal || kind == Goal;
    }
  }
  return goal ? 1 : 0;
}

struct Point {
  int x, y;
};

// Breadth-first search from `from` through positions where probe gives 0, until a step
// reaches one where it gives 1. Returns the way there, from included to the goal position;
// empty when no goal can be reached.
template <typename Probe>
std::vector<Point> search(Point from, Probe probe) {
  const int start_result = probe(from.x, from.y);
  if (start_result == 1) return {from};
  if (start_result != 0) return {};
  std::vector<std::int32_t> parent(static_cast<std::size_t>(window_w) * window_h, -1);
  auto index = [](int x, int y) { return y * window_w + x; };
  std::deque<int> queue;
  parent[index(from.x, from.y)] = index(from.x, from.y);
  queue.push_back(index(from.x, from.y));
  const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
  while (!queue.empty()) {
    const int here = queue.front();
    queue.pop_front();
    const int x = here % window_w, y = here / window_w;
    for (int k = 0; k < 4; ++k) {
      const int nx = x + dx[k], ny = y + dy[k];
      if (nx < 0 || ny < 0 || nx >= window_w || ny >= window_h) continue;
      const int next = index(nx, ny);
      if (parent[next] != -1) continue;
      const int result = probe(nx, ny);
      if (result == -1) continue;
      parent[next] = here;
      if (result == 1) {
        std::vector<Point> way;
        for (int at = next; ; at = parent[at]) {
          way.push_back(Point{at % window_w, at / window_w});
          if (at == parent[at]) break;
        }
        std::reverse(way.begin(), way.end());
        return way;
      }
      queue.push_back(next);
    }
  }
  return {};
}

std::vector<Point> search_with_margin(Point from, int margin) {
  return search(from, [margin](int x, int y) { return wide_probe(x, y, margin); });
}

struct Report {
  int length = 0;      // pixels on the shortest way with the game's probe
  int clearance = 0;   // the widest margin that still gets through
  std::vector<Point> way;
};

bool solve(Point start, Report& report) {
  std::vector<Point> shortest = search(start, [](int x, int y) { return probe_position(x, y); });
  if (shortest.empty()) return false;
  report.length = static_cast<int>(shortest.size()) - 1;

  int lo = 0, hi = max_margin;   // the margin lo gets through; hi does not, once checked
  if (!search_with_margin(start, lo).empty()) {
    while (hi - lo > 1) {
      int mid = (lo + hi) / 2;
      if (search_with_margin(start, mid).empty()) hi = mid;
      else lo = mid;
    }
  }
  report.clearance = lo;

  // The widest way, then the game's probe from its last position into the goal.
  std::vector<Point> wide = search_with_margin(start, report.clearance);
  if (wide.size() < 2) {
    report.way = shortest;
    return true;
  }
  wide.pop_back();   // where the wide square touched the goal, which the real one may not yet
  std::vector<Point> last = search(wide.back(), [](int x, int y) { return probe_position(x, y); });
  if (last.empty()) {
    report.way = shortest;
    return true;
  }
  report.way = wide;
  report.way.insert(report.way.end(), last.begin() + 1, last.end());
  return true;
}

// --- The maze as cells ---------------------------------------------------------------------

bool open_cell(int column, int row) {
  if (column < 0 || row < 0 || column >= level_columns || row >= level_rows) return false;
  return level_grid[row * level_columns + column] != Wall;
}

int open_neighbours(int column, int row) {
  return open_cell(column + 1, row) + open_cell(column - 1, row) + open_cell(column, row + 1) + open_cell(column, row - 1);
}

bool in_open_square(int column, int row) {
  for (int dr = -1; dr <= 0; ++dr) {
    for (int dc = -1; dc <= 0; ++dc) {
      const int c = column + dc, r = row + dr;
      if (open_cell(c, r) && open_cell(c + 1, r) && open_cell(c, r + 1) && open_cell(c + 1, r + 1)) return true;
    }
  }
  return false;
}

struct Shape {
  int turns = 0, junctions = 0, dead_ends = 0;
};

// The fewest-turn shortest way over cells, by a breadth-first search over (cell, heading)
// whose cost is steps first and turns second; then its turns and junctions, and the blind
// ends of everything reachable. False when no goal cell can be reached cell by cell.
bool measure_shape(int start_c, int start_r, Shape& shape) {
  constexpr int headings = 4, cells = level_cell_count;
  const int dc[headings] = {1, -1, 0, 0}, dr[headings] = {0, 0, 1, -1};
  constexpr long unseen = -1;
  // cost = steps × (cells × headings) + turns, so that steps always weigh more than turns
  constexpr long step_cost = static_cast<long>(cells) * headings;
  std::vector<long> cost(static_cast<std::size_t>(cells) * headings, unseen);
  std::vector<int> parent(static_cast<std::size_t>(cells) * headings, -1);
  auto state = [&](int cell, int heading) { return cell * headings + heading; };
  // Dijkstra on small integer costs; the grid is tiny, so a plain scan for the cheapest is enough.
  std::vector<bool> done(cost.size(), false);
  const int start_cell = start_r * level_columns + start_c;
  for (int h = 0; h < headings; ++h) cost[state(start_cell, h)] = 0;
  int goal_state = -1;
  for (;;) {
    int best = -1;
    for (std::size_t s = 0; s < cost.size(); ++s) {
      if (!done[s] && cost[s] != unseen && (best < 0 || cost[s] < cost[best])) best = static_cast<int>(s);
    }
    if (best < 0) break;
    done[best] = true;
    const int cell = best / headings, heading = best % headings;
    if (level_grid[cell] == Goal) {
      goal_state = best;
      break;
    }
    const int c = cell % level_columns, r = cell / level_columns;
    for (int h = 0; h < headings; ++h) {
      const int nc = c + dc[h], nr = r + dr[h];
      if (!open_cell(nc, nr)) continue;
      // the start may be left in any heading without a turn: it holds all four at no cost
      const long next_cost = cost[best] + step_cost + (h == heading ? 0 : 1);
      const int next = state(nr * level_columns + nc, h);
      if (!done[next] && (cost[next] == unseen || next_cost < cost[next])) {
        cost[next] = next_cost;
        parent[next] = best;
      }
    }
  }
  if (goal_state < 0) return false;
  shape.turns = static_cast<int>(cost[goal_state] % step_cost);
  for (int s = goal_state; s >= 0; s = parent[s]) {
    const int cell = s / headings, c = cell % level_columns, r = cell / level_columns;
    if (open_neighbours(c, r) >= 3 && !in_open_square(c, r)) ++shape.junctions;
  }

  std::vector<bool> reached(cells, false);
  std::vector<int> queue = {start_cell};
  reached[start_cell] = true;
  for (std::size_t i = 0; i < queue.size(); ++i) {
    const int c = queue[i] % level_columns, r = queue[i] / level_columns;
    const int kind = level_grid[queue[i]];
    if (kind != Start && kind != Goal && open_neighbours(c, r) == 1) ++shape.dead_ends;
    for (int h = 0; h < headings; ++h) {
      const int nc = c + dc[h], nr = r + dr[h];
      if (open_cell(nc, nr) && !reached[nr * level_columns + nc]) {
        reached[nr * level_columns + nc] = true;
        queue.push_back(nr * level_columns + nc);
      }
    }
  }
  return true;
}

void print_way(const std::vector<Point>& way, int step) {
  for (std::size_t i = 0; i < way.size(); ++i) {
    if (i % step == 0 || i + 1 == way.size()) std::printf("%d %d\n", way[i].x, way[i].y);
  }
}

int check(const std::string& file_name, bool print_path, int step) {
  std::vector<std::string> problems = format_problems(file_name);
  if (!problems.empty()) {
    for (const std::string& p : problems) std::fprintf(stderr, "%s: malformed: %s\n", file_name.c_str(), p.c_str());
    return malformed;
  }
  if (!read_level(file_name.c_str())) {
    std::fprintf(stderr, "%s: malformed: the game cannot open it\n", file_name.c_str());
    return malformed;
  }

  const Point start{start_column * cell_size + cell_size / 2, start_row * cell_size + cell_size / 2};
  Report report;
  if (!solve(start, report)) {
    std::fprintf(stderr, "%s: unsolvable: no goal can be reached from the start at (%d, %d)\n", file_name.c_str(), start.x,
                 start.y);
    return unsolvable;
  }
  // The pointer can only pass from cell to side cell, so a level solved by pixels is solved
  // cell by cell too.
  Shape shape;
  measure_shape(start_column, start_row, shape);
  std::FILE* summary = print_path ? stderr : stdout;
  std::fprintf(summary, "%s: solvable, path %d px, clearance %d px, turns %d, junctions %d, dead ends %d\n", file_name.c_str(),
               report.length, report.clearance, shape.turns, shape.junctions, shape.dead_ends);
  if (print_path) print_way(report.way, step);
  return ok;
}

int usage() {
  std::fprintf(stderr, "usage: orvandel-check-level [--path] [--step N] FILE...\n");
  return usage_error;
}

}  // namespace

int main(int argc, char** argv) {
  bool print_path = false;
  int step = default_step;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--path") {
      print_path = true;
    } else if (arg == "--step" && i + 1 < argc) {
      step = std::atoi(argv[++i]);
      if (step < 1) return usage();
    } else if (!arg.empty() && arg[0] == '-') {
      return usage();
    } else {
      files.push_back(arg);
    }
  }
  if (files.empty()) return usage();
  int status = ok;
  for (const std::string& f : files) status = std::max(status, check(f, print_path, step));
  return status;
}
