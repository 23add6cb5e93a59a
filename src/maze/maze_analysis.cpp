// The maze analysis: the pointer's way and room over pixels, the shape of the way over cells.
//
// The pointer's searches run on classes of positions instead of single pixels: along one
// axis, the positions whose probe square covers the same columns (or rows) form a run, and
// every position of a run × run rectangle probes the same. Reachability over those rectangles
// is reachability over pixels. The shortest way in one-pixel steps runs, without loss, along
// the lines through the runs' first and last positions and the start (the grid of those lines
// cuts the window into rectangles of equal probes, and a way can be slid onto their edges
// without growing), so a search over the crossings of those lines finds its length exactly.
#include "maze/maze_analysis.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <queue>
#include <utility>

#include "maze/probe.h"

namespace {

constexpr int window_w = level_columns * cell_size;
constexpr int window_h = level_rows * cell_size;
constexpr int max_margin = 200;   // more than any maze of 40 px cells can offer

// ---- probes ----

CellKind clamped_cell(const Maze& maze, int column, int row) {
  column = std::clamp(column, 0, level_columns - 1);
  row = std::clamp(row, 0, level_rows - 1);
  return maze.cells[maze_cell(column, row)];
}

// The probe square grown by margin on every side, by the game's cell rule (a point's cell is
// its x / 40 and y / 40, truncated, points beyond the grid count as the edge cell), testing
// every cell it overlaps: -1 when a wall is under it, else 1 when a goal is, else 0.
int wide_probe(const Maze& maze, int x, int y, int margin) {
  const int reach = probe_reach + margin;
  const int c0 = (x - reach) / cell_size, c1 = (x + reach) / cell_size;
  const int r0 = (y - reach) / cell_size, r1 = (y + reach) / cell_size;
  bool goal = false;
  for (int r = r0; r <= r1; ++r) {
    for (int c = c0; c <= c1; ++c) {
      const CellKind kind = clamped_cell(maze, c, r);
      if (kind == Wall) return -1;
      goal = goal || kind == Goal;
    }
  }
  return goal ? 1 : 0;
}

using Probe = std::function<int(int, int)>;

Probe game_probe(const Maze& maze) {
  return [&maze](int x, int y) { return static_cast<int>(probe_grid(maze.cells.data(), x, y)); };
}

Probe margin_probe(const Maze& maze, int margin) {
  return [&maze, margin](int x, int y) { return wide_probe(maze, x, y, margin); };
}

PointerPosition start_position(const Maze& maze) {
  return {maze.start_column * cell_size + cell_size / 2, maze.start_row * cell_size + cell_size / 2};
}

// ---- runs: the positions of one axis whose square covers the same cells ----

struct Runs {
  std::vector<int> first, last;   // the first and last position of each run
  std::vector<int> of;            // the run of each position
};

Runs axis_runs(int size_px, int cells, int reach) {
  Runs runs;
  runs.of.resize(static_cast<std::size_t>(size_px));
  std::pair<int, int> key{-1, -1};
  for (int v = 0; v < size_px; ++v) {
    const std::pair<int, int> here{std::clamp((v - reach) / cell_size, 0, cells - 1),
                                   std::clamp((v + reach) / cell_size, 0, cells - 1)};
    if (here != key) {
      key = here;
      runs.first.push_back(v);
      runs.last.push_back(v);
    }
    runs.last.back() = v;
    runs.of[v] = static_cast<int>(runs.first.size()) - 1;
  }
  return runs;
}

// The probe of every rectangle of runs, column run by row run.
struct RunGrid {
  Runs x, y;
  std::vector<int> value;   // value[iy * x.first.size() + ix]
  int columns() const { return static_cast<int>(x.first.size()); }
  int rows() const { return static_cast<int>(y.first.size()); }
  int at(int ix, int iy) const { return value[static_cast<std::size_t>(iy) * columns() + ix]; }
  int at_position(int px, int py) const { return at(x.of[px], y.of[py]); }
};

RunGrid run_grid(int reach, const Probe& probe) {
  RunGrid grid{axis_runs(window_w, level_columns, reach), axis_runs(window_h, level_rows, reach), {}};
  grid.value.resize(static_cast<std::size_t>(grid.columns()) * grid.rows());
  for (int iy = 0; iy < grid.rows(); ++iy) {
    for (int ix = 0; ix < grid.columns(); ++ix) {
      grid.value[static_cast<std::size_t>(iy) * grid.columns() + ix] = probe(grid.x.first[ix], grid.y.first[iy]);
    }
  }
  return grid;
}

// Can the square grown by margin get from the start to a goal?
bool reaches_goal(const Maze& maze, int margin) {
  const RunGrid grid = run_grid(probe_reach + margin, margin_probe(maze, margin));
  const PointerPosition from = start_position(maze);
  const int start_value = grid.at_position(from.x, from.y);
  if (start_value != 0) return start_value == 1;
  std::vector<bool> seen(grid.value.size(), false);
  std::vector<std::pair<int, int>> queue{{grid.x.of[from.x], grid.y.of[from.y]}};
  seen[static_cast<std::size_t>(queue[0].second) * grid.columns() + queue[0].first] = true;
  const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
  for (std::size_t i = 0; i < queue.size(); ++i) {
    for (int k = 0; k < 4; ++k) {
      const int nx = queue[i].first + dx[k], ny = queue[i].second + dy[k];
      if (nx < 0 || ny < 0 || nx >= grid.columns() || ny >= grid.rows()) continue;
      const std::size_t n = static_cast<std::size_t>(ny) * grid.columns() + nx;
      if (seen[n]) continue;
      seen[n] = true;
      const int value = grid.at(nx, ny);
      if (value == 1) return true;
      if (value == 0) queue.push_back({nx, ny});
    }
  }
  return false;
}

// The widest margin that still gets through; reach only shrinks as the square grows.
int clearance(const Maze& maze) {
  int lo = 0, hi = max_margin;   // the margin lo gets through; hi does not, once checked
  if (!reaches_goal(maze, lo)) return 0;
  while (hi - lo > 1) {
    const int mid = (lo + hi) / 2;
    if (reaches_goal(maze, mid)) lo = mid;
    else hi = mid;
  }
  return lo;
}

std::vector<int> line_positions(const Runs& runs, int start) {
  std::vector<int> lines = runs.first;
  lines.insert(lines.end(), runs.last.begin(), runs.last.end());
  lines.push_back(start);
  std::sort(lines.begin(), lines.end());
  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  return lines;
}

// The steps of the shortest way with the game's probe, -1 when no goal can be reached.
int shortest_way(const Maze& maze) {
  const RunGrid grid = run_grid(probe_reach, game_probe(maze));
  const PointerPosition from = start_position(maze);
  const std::vector<int> xs = line_positions(grid.x, from.x), ys = line_positions(grid.y, from.y);
  const int nx = static_cast<int>(xs.size()), ny = static_cast<int>(ys.size());
  auto value = [&](int a, int b) { return grid.at_position(xs[a], ys[b]); };
  const int start_a = static_cast<int>(std::lower_bound(xs.begin(), xs.end(), from.x) - xs.begin());
  const int start_b = static_cast<int>(std::lower_bound(ys.begin(), ys.end(), from.y) - ys.begin());
  if (value(start_a, start_b) != 0) return value(start_a, start_b) == 1 ? 0 : -1;

  constexpr int unseen = -1;
  std::vector<int> distance(static_cast<std::size_t>(nx) * ny, unseen);
  std::vector<bool> done(distance.size(), false);
  using Entry = std::pair<int, int>;   // distance, crossing
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
  const int start = start_b * nx + start_a;
  distance[start] = 0;
  queue.push({0, start});
  while (!queue.empty()) {
    const auto [d, here] = queue.top();
    queue.pop();
    if (done[here]) continue;
    done[here] = true;
    const int a = here % nx, b = here / nx;
    if (value(a, b) == 1) return d;   // a goal: reached, not passed through
    const int da[4] = {1, -1, 0, 0}, db[4] = {0, 0, 1, -1};
    for (int k = 0; k < 4; ++k) {
      const int na = a + da[k], nb = b + db[k];
      if (na < 0 || nb < 0 || na >= nx || nb >= ny || value(na, nb) == -1) continue;
      const int next = nb * nx + na;
      const int nd = d + std::abs(xs[na] - xs[a]) + std::abs(ys[nb] - ys[b]);
      if (!done[next] && (distance[next] == unseen || nd < distance[next])) {
        distance[next] = nd;
        queue.push({nd, next});
      }
    }
  }
  return -1;
}

// ---- the pointer's way, pixel by pixel (for steering tests; not needed for the figures) ----

// Breadth-first search from `from` through positions where probe gives 0, until a step
// reaches one where it gives 1. Returns the way there, from included to the goal position;
// empty when no goal can be reached.
std::vector<PointerPosition> pixel_search(PointerPosition from, const Probe& probe) {
  const int start_result = probe(from.x, from.y);
  if (start_result == 1) return {from};
  if (start_result != 0) return {};
  std::vector<std::int32_t> parent(static_cast<std::size_t>(window_w) * window_h, -1);
  auto index = [](int x, int y) { return y * window_w + x; };
  std::vector<int> queue;
  parent[index(from.x, from.y)] = index(from.x, from.y);
  queue.push_back(index(from.x, from.y));
  const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
  for (std::size_t i = 0; i < queue.size(); ++i) {
    const int here = queue[i];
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
        std::vector<PointerPosition> way;
        for (int at = next;; at = parent[at]) {
          way.push_back(PointerPosition{at % window_w, at / window_w});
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

// ---- the maze as cells ----

bool open_cell(const Maze& maze, int column, int row) {
  if (column < 0 || row < 0 || column >= level_columns || row >= level_rows) return false;
  return maze.cells[maze_cell(column, row)] != Wall;
}

int open_neighbours(const Maze& maze, int column, int row) {
  return open_cell(maze, column + 1, row) + open_cell(maze, column - 1, row) + open_cell(maze, column, row + 1) +
         open_cell(maze, column, row - 1);
}

bool in_open_square(const Maze& maze, int column, int row) {
  for (int dr = -1; dr <= 0; ++dr) {
    for (int dc = -1; dc <= 0; ++dc) {
      const int c = column + dc, r = row + dr;
      if (open_cell(maze, c, r) && open_cell(maze, c + 1, r) && open_cell(maze, c, r + 1) &&
          open_cell(maze, c + 1, r + 1)) {
        return true;
      }
    }
  }
  return false;
}

constexpr int headings = 4;
constexpr int step_dc[headings] = {1, -1, 0, 0}, step_dr[headings] = {0, 0, 1, -1};

// The fewest-turn shortest way over cells, by a search over (cell, heading) whose cost is
// steps first and turns second; its cells go to cell_way, its turns and junctions to the
// analysis. False when no goal cell can be reached cell by cell.
bool measure_way(const Maze& maze, MazeAnalysis& analysis) {
  constexpr int cells = level_cell_count;
  constexpr long unseen = -1;
  // cost = steps × (cells × headings) + turns, so that steps always weigh more than turns
  constexpr long step_cost = static_cast<long>(cells) * headings;
  std::vector<long> cost(static_cast<std::size_t>(cells) * headings, unseen);
  std::vector<int> parent(cost.size(), -1);
  std::vector<bool> done(cost.size(), false);
  auto state = [](int cell, int heading) { return cell * headings + heading; };
  // Among equal costs the lowest state goes first, so the way chosen among equals is always the same.
  using Entry = std::pair<long, int>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
  const int start_cell = maze_cell(maze.start_column, maze.start_row);
  for (int h = 0; h < headings; ++h) {
    cost[state(start_cell, h)] = 0;
    queue.push({0, state(start_cell, h)});
  }
  int goal_state = -1;
  while (!queue.empty()) {
    const auto [here_cost, best] = queue.top();
    queue.pop();
    if (done[best] || here_cost != cost[best]) continue;
    done[best] = true;
    const int cell = best / headings, heading = best % headings;
    if (maze.cells[cell] == Goal) {
      goal_state = best;
      break;
    }
    const int c = cell % level_columns, r = cell / level_columns;
    for (int h = 0; h < headings; ++h) {
      const int nc = c + step_dc[h], nr = r + step_dr[h];
      if (!open_cell(maze, nc, nr)) continue;
      // the start may be left in any heading without a turn: it holds all four at no cost
      const long next_cost = cost[best] + step_cost + (h == heading ? 0 : 1);
      const int next = state(maze_cell(nc, nr), h);
      if (!done[next] && (cost[next] == unseen || next_cost < cost[next])) {
        cost[next] = next_cost;
        parent[next] = best;
        queue.push({next_cost, next});
      }
    }
  }
  if (goal_state < 0) return false;
  analysis.turns = static_cast<int>(cost[goal_state] % step_cost);
  for (int s = goal_state; s >= 0; s = parent[s]) {
    const int cell = s / headings, c = cell % level_columns, r = cell / level_columns;
    if (open_neighbours(maze, c, r) >= 3 && !in_open_square(maze, c, r)) ++analysis.junctions;
    analysis.cell_way.push_back(cell);
  }
  std::reverse(analysis.cell_way.begin(), analysis.cell_way.end());
  return true;
}

// The cells reachable from the start, and the blind ends among them.
void measure_area(const Maze& maze, MazeAnalysis& analysis, bool count_dead_ends) {
  const int start_cell = maze_cell(maze.start_column, maze.start_row);
  if (maze.cells[start_cell] != Start) return;
  std::vector<int> queue = {start_cell};
  analysis.reachable[start_cell] = true;
  for (std::size_t i = 0; i < queue.size(); ++i) {
    const int c = queue[i] % level_columns, r = queue[i] / level_columns;
    const CellKind kind = maze.cells[queue[i]];
    if (count_dead_ends && kind != Start && kind != Goal && open_neighbours(maze, c, r) == 1) ++analysis.dead_ends;
    for (int h = 0; h < headings; ++h) {
      const int nc = c + step_dc[h], nr = r + step_dr[h];
      if (open_cell(maze, nc, nr) && !analysis.reachable[maze_cell(nc, nr)]) {
        analysis.reachable[maze_cell(nc, nr)] = true;
        queue.push_back(maze_cell(nc, nr));
      }
    }
  }
}

bool valid_start(const Maze& maze) {
  return maze.start_column >= 0 && maze.start_column < level_columns && maze.start_row >= 0 &&
         maze.start_row < level_rows && maze.cells[maze_cell(maze.start_column, maze.start_row)] == Start;
}

// The checker's figures of the shipped levels 1 to 9 (README): the knots the difficulty figure
// is placed between.
constexpr ShippedLevel shipped_levels[] = {
    {658, 48, 1, 0},   {881, 28, 2, 0},   {1206, 8, 4, 0},  {1532, 8, 9, 0},  {1916, 8, 9, 1},
    {1955, 8, 10, 2},  {2065, 8, 18, 3},  {2128, 8, 19, 4}, {2224, 8, 21, 4},
};
constexpr int shipped_count = static_cast<int>(sizeof shipped_levels / sizeof shipped_levels[0]);

int shipped_score(int index) {
  const ShippedLevel& l = shipped_levels[index];
  return difficulty_score(l.way_px, l.clearance_px, l.turns, l.junctions);
}
constexpr int tenths = 10;

}  // namespace

int difficulty_score(int way_px, int clearance_px, int turns, int junctions) {
  return way_px + 100 * turns + 200 * junctions - 10 * clearance_px;
}

ShippedLevel shipped_level(int level) { return shipped_levels[std::clamp(level, 1, shipped_count) - 1]; }

int shipped_level_score(int level) { return shipped_score(std::clamp(level, 1, shipped_count) - 1); }

int difficulty_tenths(int way_px, int clearance_px, int turns, int junctions) {
  const int score = difficulty_score(way_px, clearance_px, turns, junctions);
  if (score <= shipped_score(0)) return tenths;
  for (int k = 0; k + 1 < shipped_count; ++k) {
    if (score < shipped_score(k + 1)) {
      return tenths * (k + 1) + tenths * (score - shipped_score(k)) / (shipped_score(k + 1) - shipped_score(k));
    }
  }
  return tenths * shipped_count;
}

MazeAnalysis analyse_maze(const Maze& maze) {
  MazeAnalysis analysis;
  if (!valid_start(maze)) {
    analysis.verdict = MazeVerdict::NoStart;
    return analysis;
  }
  if (std::find(maze.cells.begin(), maze.cells.end(), Goal) == maze.cells.end()) {
    analysis.verdict = MazeVerdict::NoGoal;
    measure_area(maze, analysis, false);
    return analysis;
  }
  const int way = shortest_way(maze);
  if (way < 0) {
    analysis.verdict = MazeVerdict::WalledIn;
    measure_area(maze, analysis, false);
    return analysis;
  }
  analysis.verdict = MazeVerdict::Solvable;
  analysis.way_px = way;
  analysis.clearance_px = clearance(maze);
  // The pointer passes from cell to side cell only, so a maze solved by pixels is solved cell by cell too.
  measure_way(maze, analysis);
  measure_area(maze, analysis, true);
  analysis.difficulty_tenths =
      difficulty_tenths(analysis.way_px, analysis.clearance_px, analysis.turns, analysis.junctions);
  return analysis;
}

std::vector<PointerPosition> pointer_way(const Maze& maze, int clearance_px) {
  if (!valid_start(maze)) return {};
  const PointerPosition from = start_position(maze);
  std::vector<PointerPosition> shortest = pixel_search(from, game_probe(maze));
  if (shortest.empty()) return {};
  // The widest way, then the game's probe from its last position into the goal.
  std::vector<PointerPosition> wide = pixel_search(from, margin_probe(maze, clearance_px));
  if (wide.size() < 2) return shortest;
  wide.pop_back();   // where the wide square touched the goal, which the real one may not yet
  const std::vector<PointerPosition> last = pixel_search(wide.back(), game_probe(maze));
  if (last.empty()) return shortest;
  wide.insert(wide.end(), last.begin() + 1, last.end());
  return wide;
}
