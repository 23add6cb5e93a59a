// The maze generator: rooms on a coarse grid that fills the interior, doors of random width
// and place, a random spanning tree, start and goal far apart, each candidate proven by the
// analysis.
#include "maze/maze_generator.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <vector>

namespace {

// splitmix64: small, fast, and the same numbers from every compiler and library.
struct Random {
  std::uint64_t state;
  std::uint64_t next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // A number from 0 to n - 1 (n > 0); the bias of the modulo is far below anything a maze shows.
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
  int between(int lo, int hi) { return lo + below(hi - lo + 1); }
  bool percent(int p) { return below(100) < p; }
};

// How the mazes of one difficulty are drawn.
struct Family {
  int min_width, max_width;   // a room's width (and height) in cells
  int start_width;            // the start's room is at least this wide and high
  int straight_percent;       // the chance that the tree goes on in the same direction
  int turn_percent;           // else the chance that it turns where it could go on
  int loop_percent;           // the chance that a wall the tree left between two rooms is opened
  int branch_percent;         // the chance that the tree grows on from a random room it reached
                              // rather than from the newest (side alleys and dead ends)
  int far_percent;            // the goal goes into a room among the farthest this share of rooms
  bool start_at_far_end;      // the start goes into a room farthest from a random one (a long way's end)
  bool aim;                   // rooms of one cell: start and goal go where the way's score comes nearest
                              // to the aim's
};

// The figures a difficulty's mazes are chosen nearest to: up to 6 those of its shipped level
// (with the dead ends it has); from 7 on longer ways with more turns, junctions and dead ends,
// so that the mazes keep rising to 9 although the shipped levels 7 to 9 differ little. 7 and 8
// stay within their figures (the aims' scores lie inside them); 9 may go past level 9's score,
// where its figure ends at 9.0.
struct Aim {
  int way_px, turns, junctions, dead_ends;
};

constexpr Family families[hardest_difficulty] = {
    // widths  start  straight  turn  loops  branch  far  far end  aim
    {3, 5,     3,     40,       0,    70,    0,      20,  false,   false},   // 1: open halls round blocks
    {2, 3,     3,     50,       0,    25,    0,      25,  false,   false},   // 2: broad corridors, the start in a hall
    {2, 3,     1,     60,       0,    0,     0,      40,  false,   false},   // 3: two-cell corridors
    {1, 2,     1,     70,       0,    0,     0,      25,  true,    false},   // 4: two-cell serpentines, some one-cell parts
    {1, 1,     1,     60,       0,    0,     0,      10,  false,   true},    // 5: one-cell mazes with long straight runs
    {1, 1,     1,     60,       0,    0,     0,      10,  false,   true},    // 6
    {1, 1,     1,     0,        50,   0,     0,      10,  false,   true},    // 7: one-cell mazes
    {1, 1,     1,     0,        70,   0,     10,     10,  false,   true},    // 8: more side alleys
    {1, 1,     1,     0,        100,  0,     30,     10,  false,   true},    // 9: turns wherever it can, the most alleys
};

constexpr Aim aims[hardest_difficulty] = {
    {658, 1, 0, 0},  {881, 2, 0, 0},   {1206, 4, 0, 0},  {1532, 9, 0, 0},   {1916, 9, 1, 1},
    {1955, 10, 2, 2}, {2100, 18, 3, 4}, {2150, 19, 4, 5}, {2400, 25, 5, 7},
};

constexpr int inner_columns = level_columns - 2;   // inside the walled border
constexpr int inner_rows = level_rows - 2;
constexpr int room_wall = 1;                       // cells of wall between two rooms

// Room sizes along one axis that fill `room` cells, walls between them.
// first[i] is the first cell (in level coordinates) of room i, size[i] its width.
struct Axis {
  std::vector<int> first, size;
};

Axis draw_axis(Random& random, const Family& family, int room) {
  Axis axis;
  int used = 0;
  for (;;) {
    const int gap = axis.size.empty() ? 0 : room_wall;
    const int width = random.between(family.min_width, family.max_width);
    if (used + gap + width > room) {
      // the smallest room may still fit where a wider one did not
      if (used + gap + family.min_width > room) break;
      continue;
    }
    axis.first.push_back(used + gap);
    axis.size.push_back(width);
    used += gap + width;
  }
  // The cells no further room had space for widen random rooms by one each, so that the rooms
  // fill the whole interior up to the border (a one-cell maze gets one band two cells wide).
  for (int spare = room - used; spare > 0; --spare) ++axis.size[random.below(static_cast<int>(axis.size.size()))];
  int first = 1;   // after the border
  for (std::size_t i = 0; i < axis.size.size(); ++i) {
    axis.first[i] = first;
    first += axis.size[i] + room_wall;
  }
  return axis;
}

constexpr int directions = 4;
constexpr int dx[directions] = {1, -1, 0, 0}, dy[directions] = {0, 0, 1, -1};

struct Layout {
  Axis columns, rows;
  int nx() const { return static_cast<int>(columns.size.size()); }
  int ny() const { return static_cast<int>(rows.size.size()); }
  int rooms() const { return nx() * ny(); }
};

// Opens a door in the wall between room a and its neighbour in direction d: a random stretch
// of the shared side, at least as wide as the family's narrowest room (or the whole side).
void open_between(Random& random, const Family& family, Maze& maze, const Layout& layout, int a, int d) {
  const int ax = a % layout.nx(), ay = a / layout.nx();
  const int bx = ax + dx[d], by = ay + dy[d];
  auto door = [&](int side, int& first) {
    const int width = random.between(std::min(family.min_width, side), side);
    first += random.below(side - width + 1);
    return width;
  };
  if (dy[d] == 0) {
    const int left = std::min(ax, bx);
    const int wall_column = layout.columns.first[left] + layout.columns.size[left];
    int first = layout.rows.first[ay];
    const int width = door(layout.rows.size[ay], first);
    for (int r = 0; r < width; ++r) maze.cells[maze_cell(wall_column, first + r)] = Floor;
  } else {
    const int top = std::min(ay, by);
    const int wall_row = layout.rows.first[top] + layout.rows.size[top];
    int first = layout.columns.first[ax];
    const int width = door(layout.columns.size[ax], first);
    for (int c = 0; c < width; ++c) maze.cells[maze_cell(first + c, wall_row)] = Floor;
  }
}

bool neighbour(const Layout& layout, int room, int d, int& next) {
  const int x = room % layout.nx() + dx[d], y = room / layout.nx() + dy[d];
  if (x < 0 || y < 0 || x >= layout.nx() || y >= layout.ny()) return false;
  next = y * layout.nx() + x;
  return true;
}

// In a maze of one-cell rooms, the start and goal rooms whose way scores nearest to
// target_score, the score the difficulty figure gives (maze_analysis.h), estimated from the
// rooms: a way over C cells is (C - 2) cells of 40 px long and some 10 px into the goal, less
// some 7 px a turn cuts off its corner; 100 a turn; 200 a room of three or more openings.
// The estimate falls short of the analysed score by some 200 on average (the turns within the
// two-cell band and at narrow doors, junctions it misses), and by up to some 1,700.
constexpr int estimate_short = 200, estimate_spread = 600;

int aim_way(const Layout& layout, const std::vector<std::vector<bool>>& open, int target_score, int& start_room,
            int& goal_room) {
  constexpr int into_goal_px = 10, corner_px = 7, room_px = 8;
  const int rooms = layout.rooms();
  std::vector<int> openings(static_cast<std::size_t>(rooms), 0);
  for (int room = 0; room < rooms; ++room) {
    for (int d = 0; d < directions; ++d) openings[room] += open[room][d];
  }
  int best_miss = -1, best_score = 0;
  std::vector<int> parent(static_cast<std::size_t>(rooms)), entered(static_cast<std::size_t>(rooms));
  for (int from = 0; from < rooms; ++from) {
    std::fill(parent.begin(), parent.end(), -1);
    parent[from] = from;
    std::vector<int> queue = {from};
    for (std::size_t i = 0; i < queue.size(); ++i) {
      for (int d = 0; d < directions; ++d) {
        int next;
        if (open[queue[i]][d] && neighbour(layout, queue[i], d, next) && parent[next] < 0) {
          parent[next] = queue[i];
          entered[next] = d;
          queue.push_back(next);
        }
      }
    }
    for (int to : queue) {
      if (to == from) continue;
      int steps = 0, turns = 0, junctions = openings[from] >= 3;
      for (int at = to; at != from; at = parent[at]) {
        ++steps;
        junctions += openings[at] >= 3;
        if (parent[at] != from && entered[parent[at]] != entered[at]) ++turns;
      }
      const int cells = 2 * steps + 1;
      const int way_px = (cells - 2) * cell_size + into_goal_px - corner_px * turns;
      const int score = difficulty_score(way_px, room_px, turns, junctions);
      const int miss = std::abs(score - target_score);
      if (best_miss < 0 || miss < best_miss) {
        best_miss = miss;
        best_score = score;
        start_room = from;
        goal_room = to;
      }
    }
  }
  return best_score;
}

// One candidate maze of a family; false when the layout has no room for its start.
bool draw_candidate(Random& random, const Family& family, int target_score, Maze& maze, int& estimate) {
  estimate = -1;
  Layout layout{draw_axis(random, family, inner_columns), draw_axis(random, family, inner_rows)};
  if (layout.rooms() < 2) return false;

  std::vector<int> start_rooms;
  for (int room = 0; room < layout.rooms(); ++room) {
    if (layout.columns.size[room % layout.nx()] >= family.start_width &&
        layout.rows.size[room / layout.nx()] >= family.start_width) {
      start_rooms.push_back(room);
    }
  }
  if (start_rooms.empty()) return false;
  int start_room = start_rooms[random.below(static_cast<int>(start_rooms.size()))];

  maze.cells.fill(Wall);
  for (int room = 0; room < layout.rooms(); ++room) {
    const int x = room % layout.nx(), y = room / layout.nx();
    for (int r = 0; r < layout.rows.size[y]; ++r) {
      for (int c = 0; c < layout.columns.size[x]; ++c) {
        maze.cells[maze_cell(layout.columns.first[x] + c, layout.rows.first[y] + r)] = Floor;
      }
    }
  }

  // A spanning tree by a random walk that likes to keep its heading and goes on from the newest
  // room, or now and then from a random one it reached.
  std::vector<std::vector<bool>> open(static_cast<std::size_t>(layout.rooms()), std::vector<bool>(directions, false));
  std::vector<bool> visited(static_cast<std::size_t>(layout.rooms()), false);
  // The rooms the tree has reached that may still have unreached neighbours, with the
  // heading the tree entered each by.
  std::vector<int> active = {start_room};
  std::vector<int> heading = {random.below(directions)};
  visited[start_room] = true;
  while (!active.empty()) {
    const std::size_t at = random.percent(family.branch_percent)
                               ? static_cast<std::size_t>(random.below(static_cast<int>(active.size())))
                               : active.size() - 1;
    const int here = active[at];
    int choices[directions], count = 0;
    for (int d = 0; d < directions; ++d) {
      int next;
      if (neighbour(layout, here, d, next) && !visited[next]) choices[count++] = d;
    }
    if (count == 0) {
      active.erase(active.begin() + static_cast<std::ptrdiff_t>(at));
      heading.erase(heading.begin() + static_cast<std::ptrdiff_t>(at));
      continue;
    }
    int d = choices[random.below(count)];
    const bool can_go_on = std::find(choices, choices + count, heading[at]) != choices + count;
    if (can_go_on && random.percent(family.straight_percent)) {
      d = heading[at];
    } else if (can_go_on && count > 1 && d == heading[at] && random.percent(family.turn_percent)) {
      // another way than straight on
      int others[directions], n = 0;
      for (int k = 0; k < count; ++k) {
        if (choices[k] != heading[at]) others[n++] = choices[k];
      }
      d = others[random.below(n)];
    }
    int next;
    neighbour(layout, here, d, next);
    open[here][d] = true;
    open[next][d ^ 1] = true;   // the opposite direction: 0 <-> 1, 2 <-> 3
    open_between(random, family, maze, layout, here, d);
    visited[next] = true;
    active.push_back(next);
    heading.push_back(d);
  }
  for (int room = 0; room < layout.rooms(); ++room) {
    for (int d : {0, 2}) {   // each inner wall once: to the right and below
      int next;
      if (neighbour(layout, room, d, next) && !open[room][d] && random.percent(family.loop_percent)) {
        open[room][d] = open[next][d ^ 1] = true;
        open_between(random, family, maze, layout, room, d);
      }
    }
  }

  // The rooms by how many rooms lie between them and `from`, farthest first; rooms as far as
  // each other keep their order of discovery, on every platform.
  std::vector<int> distance;
  auto rooms_by_distance = [&](int from) {
    distance.assign(static_cast<std::size_t>(layout.rooms()), -1);
    std::vector<int> order = {from};
    distance[from] = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
      for (int d = 0; d < directions; ++d) {
        int next;
        if (open[order[i]][d] && neighbour(layout, order[i], d, next) && distance[next] < 0) {
          distance[next] = distance[order[i]] + 1;
          order.push_back(next);
        }
      }
    }
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return distance[a] > distance[b]; });
    return order;
  };
  if (family.start_at_far_end) {
    const std::vector<int> far_first = rooms_by_distance(start_room);
    for (int room : far_first) {
      if (std::find(start_rooms.begin(), start_rooms.end(), room) != start_rooms.end()) {
        start_room = room;
        break;
      }
    }
  }
  // The goal: a room among the farthest from the start.
  const std::vector<int> order = rooms_by_distance(start_room);
  const int far_rooms = std::max(1, layout.rooms() * family.far_percent / 100);
  int goal_room = order[random.below(std::min(far_rooms, static_cast<int>(order.size()) - 1))];
  if (family.aim) estimate = aim_way(layout, open, target_score, start_room, goal_room);

  // Start: a cell of its room, away from the room's sides where the room is wide enough.
  const int sx = start_room % layout.nx(), sy = start_room / layout.nx();
  auto inner_cell = [&](int first, int size) {
    return size >= 3 ? first + 1 + random.below(size - 2) : first + random.below(size);
  };
  maze.start_column = inner_cell(layout.columns.first[sx], layout.columns.size[sx]);
  maze.start_row = inner_cell(layout.rows.first[sy], layout.rows.size[sy]);
  maze.cells[maze_cell(maze.start_column, maze.start_row)] = Start;

  // Goal: up to 2 × 2 cells in a corner of its room.
  const int gx = goal_room % layout.nx(), gy = goal_room / layout.nx();
  const int gw = std::min(2, layout.columns.size[gx]), gh = std::min(2, layout.rows.size[gy]);
  const int gc = layout.columns.first[gx] + (random.percent(50) ? 0 : layout.columns.size[gx] - gw);
  const int gr = layout.rows.first[gy] + (random.percent(50) ? 0 : layout.rows.size[gy] - gh);
  for (int r = 0; r < gh; ++r) {
    for (int c = 0; c < gw; ++c) maze.cells[maze_cell(gc + c, gr + r)] = Goal;
  }
  return true;
}

int clamp_difficulty(int difficulty) { return std::clamp(difficulty, easiest_difficulty, hardest_difficulty); }

constexpr int half_level_below = 5, half_level_above = 4;   // in tenths

// How far a figure lies outside a difficulty's figures, 0 inside.
int figure_miss(int difficulty, int figure) {
  if (figure < lowest_figure(difficulty)) return lowest_figure(difficulty) - figure;
  if (figure > highest_figure(difficulty)) return figure - highest_figure(difficulty);
  return 0;
}

// How far a maze's figures lie from its difficulty's aim, weighed as the difficulty score weighs
// them; dead ends, which the score leaves out, weigh as much as a turn.
int distance_to_aim(int difficulty, const MazeAnalysis& a) {
  const Aim& aim = aims[difficulty - 1];
  const int room = shipped_level(difficulty).clearance_px;
  return std::abs(a.way_px - aim.way_px) + 100 * std::abs(a.turns - aim.turns) +
         200 * std::abs(a.junctions - aim.junctions) + 100 * std::abs(a.dead_ends - aim.dead_ends) +
         10 * std::abs(a.clearance_px - room);
}

int aimed_score(int difficulty) {
  const Aim& aim = aims[difficulty - 1];
  return difficulty_score(aim.way_px, shipped_level(difficulty).clearance_px, aim.turns, aim.junctions);
}

}  // namespace

int promised_clearance(int difficulty) {
  constexpr int promised[hardest_difficulty] = {48, 28, 8, 8, 8, 8, 8, 8, 8};
  return promised[clamp_difficulty(difficulty) - 1];
}

int lowest_figure(int difficulty) {
  difficulty = clamp_difficulty(difficulty);
  return difficulty == easiest_difficulty ? 10 * easiest_difficulty : 10 * difficulty - half_level_below;
}

int highest_figure(int difficulty) {
  difficulty = clamp_difficulty(difficulty);
  return difficulty == hardest_difficulty ? 10 * hardest_difficulty : 10 * difficulty + half_level_above;
}

namespace {

// The score of the lowest figure a difficulty's mazes may have.
int lowest_score(int difficulty) {
  const int figure = lowest_figure(difficulty);
  const int below = shipped_level_score(figure / 10), above = shipped_level_score(figure / 10 + 1);
  return below + (above - below) * (figure % 10) / 10;
}

}  // namespace

GeneratedMaze generate_maze(int difficulty, std::uint64_t seed) {
  difficulty = clamp_difficulty(difficulty);
  const Family& family = families[difficulty - 1];
  // Each difficulty draws from its own stream of the seed.
  Random random{seed ^ (0xD1B54A32D192ED03ull * static_cast<std::uint64_t>(difficulty))};
  // Among the first passing candidates, the one whose figures come nearest to the shipped
  // level's; before any passes, the one whose figure misses least.
  GeneratedMaze best;
  int best_miss = -1, best_distance = -1, passed = 0;
  for (int candidate = 1; candidate <= max_candidates && passed < passing_choices; ++candidate) {
    Maze maze;
    int estimate;
    if (!draw_candidate(random, family, aimed_score(difficulty) - estimate_short, maze, estimate)) continue;
    // A way whose estimate falls far short of the difficulty is not worth proving (once there
    // is a maze to fall back on).
    if (best_miss >= 0 && estimate >= 0 && estimate + estimate_short + estimate_spread < lowest_score(difficulty)) continue;
    const MazeAnalysis analysis = analyse_maze(maze);
    if (analysis.verdict != MazeVerdict::Solvable || analysis.clearance_px < promised_clearance(difficulty)) continue;
    const int miss = figure_miss(difficulty, analysis.difficulty_tenths);
    const int distance = distance_to_aim(difficulty, analysis);
    passed += miss == 0;
    if (best_miss < 0 || miss < best_miss || (miss == 0 && distance < best_distance)) {
      best = GeneratedMaze{maze, analysis, candidate};
      best_miss = miss;
      best_distance = distance;
    }
  }
  return best;
}
