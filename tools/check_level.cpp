// orvandel-check-level: tells whether level files are well formed and solvable, and how hard they are.
//
//   orvandel-check-level [--path] [--step N] FILE...
//   orvandel-check-level --generate D --seed N
//
// For each file it prints one line on standard output:
//   FILE: solvable, path P px, clearance C px, turns T, junctions J, dead ends D
// or, on standard error, why the file is malformed or unsolvable.
//
// Well formed: read as the game reads it (a CR LF pair as one LF, a Ctrl-Z byte as the end of
// the file), exactly 12 lines of 16 cells ("o" floor, "b" goal, "s" start, "x" wall, the last
// line end optional), exactly one start, at least one goal, and the whole border walled. A
// UTF-8 byte-order mark at the start is named as such. A file that cannot be opened as a
// regular file (a folder, a pipe, a device), or that is longer than 64 KiB, is malformed too.
// At most five problems are printed for a file, and one more line counts the rest.
//
// Solvable: the game's reading rule gives the maze, and a breadth-first search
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
// the maze by the game's cell rule (a point's cell is its x / 40 and y / 40, truncated,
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
// positions of a way through, one "x y" per line, every N pixels (--step, 4 by default, a
// whole number from 1 to 2147483647), the
// last one touching the goal. The way keeps the full clearance from the walls for as long as
// it can (it is the shortest way for the widest square that passes), then takes the game's
// own probe for the last few pixels into the goal: a steering test can follow it with room
// to spare.
//
// The reading and the verdict are the maze model's (maze/level_verdict.h), and the figures
// come from its analysis (maze/maze_analysis.h): the ones the editor and level links use too.
//
// --generate prints a fresh maze of difficulty D (1 to 9) made from the seed N (0 to
// 18446744073709551615) in the level file format on standard output, and its figures on
// standard error, as "generated: difficulty D, seed N, figure F.F: solvable, path ...". The same
// D and N give the same maze on every system, so anyone can check it with a solver of their own.
//
// Exit status: 0 when every file is well formed and solvable, 1 when one is unsolvable,
// 2 when one is malformed, 3 on a usage error.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "maze/level_verdict.h"
#include "maze/maze.h"
#include "maze/maze_analysis.h"
#include "maze/maze_generator.h"

namespace {

constexpr int default_step = 4;

enum Status { Ok = 0, Unsolvable = 1, Malformed = 2, UsageError = 3 };

void print_way(const std::vector<PointerPosition>& way, int step) {
  for (std::size_t i = 0; i < way.size(); ++i) {
    if (i % step == 0 || i + 1 == way.size()) std::printf("%d %d\n", way[i].x, way[i].y);
  }
}

int check(const std::string& file_name, bool print_path, int step) {
  // The one reading and verdict that the game's loader, the editor and level links share.
  const LevelVerdict verdict = judge_level_file(file_name);
  if (verdict.standing != LevelStanding::Playable) {
    for (const std::string& p : verdict.problems) {
      std::fprintf(stderr, "%s: %s: %s\n", file_name.c_str(), standing_words(verdict.standing), p.c_str());
    }
    return verdict.standing == LevelStanding::Malformed ? Malformed : Unsolvable;
  }
  const MazeAnalysis& analysis = verdict.analysis;
  std::FILE* summary = print_path ? stderr : stdout;
  std::fprintf(summary, "%s: solvable, path %d px, clearance %d px, turns %d, junctions %d, dead ends %d\n",
               file_name.c_str(), analysis.way_px, analysis.clearance_px, analysis.turns, analysis.junctions,
               analysis.dead_ends);
  if (print_path) print_way(pointer_way(verdict.maze, analysis.clearance_px), step);
  return Ok;
}

int usage() {
  std::fprintf(stderr,
               "usage: orvandel-check-level [--path] [--step N] FILE...\n"
               "       orvandel-check-level --generate D --seed N   (D from %d to %d)\n",
               easiest_difficulty, hardest_difficulty);
  return UsageError;
}

// A whole decimal number from 1 to INT_MAX, digits only.
bool parse_step(const char* text, int& step) {
  if (*text < '0' || *text > '9') return false;
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(text, &end, 10);
  if (errno == ERANGE || *end != '\0' || value < 1 || value > INT_MAX) return false;
  step = static_cast<int>(value);
  return true;
}

// A whole decimal number without sign that fits 64 bits.
bool parse_seed(const char* text, std::uint64_t& seed) {
  if (*text < '0' || *text > '9') return false;
  errno = 0;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (errno == ERANGE || *end != '\0') return false;
  seed = value;
  return true;
}

int generate(int difficulty, std::uint64_t seed) {
  const GeneratedMaze generated = generate_maze(difficulty, seed);
  const MazeAnalysis& a = generated.analysis;
  std::fputs(maze_text(generated.maze).c_str(), stdout);
  std::fprintf(stderr,
               "generated: difficulty %d, seed %llu, figure %d.%d: solvable, path %d px, clearance %d px, turns %d, "
               "junctions %d, dead ends %d\n",
               difficulty, static_cast<unsigned long long>(seed), a.difficulty_tenths / 10, a.difficulty_tenths % 10,
               a.way_px, a.clearance_px, a.turns, a.junctions, a.dead_ends);
  return a.verdict == MazeVerdict::Solvable ? Ok : Unsolvable;
}

}  // namespace

int main(int argc, char** argv) {
  bool print_path = false;
  int step = default_step;
  std::vector<std::string> files;
  int difficulty = 0;   // 0: no --generate
  bool seeded = false;
  std::uint64_t seed = 0;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--generate" && i + 1 < argc) {
      const std::string d = argv[++i];
      if (d.size() != 1 || d[0] < '0' + easiest_difficulty || d[0] > '0' + hardest_difficulty) return usage();
      difficulty = d[0] - '0';
    } else if (arg == "--seed" && i + 1 < argc) {
      if (!parse_seed(argv[++i], seed)) return usage();
      seeded = true;
    } else if (arg == "--path") {
      print_path = true;
    } else if (arg == "--step" && i + 1 < argc) {
      if (!parse_step(argv[++i], step)) return usage();
    } else if (!arg.empty() && arg[0] == '-') {
      return usage();
    } else {
      files.push_back(arg);
    }
  }
  if (difficulty != 0 || seeded) {
    if (difficulty == 0 || !seeded || !files.empty() || print_path) return usage();
    return generate(difficulty, seed);
  }
  if (files.empty()) return usage();
  int status = Ok;
  for (const std::string& f : files) status = std::max(status, check(f, print_path, step));
  return status;
}
