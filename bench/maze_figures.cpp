// maze_figures [COUNT]: the generator's figures by difficulty, as the README's table shows them:
// COUNT mazes a difficulty (seeds 0 to COUNT - 1, 1000 by default), each proven by the analysis.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "maze/maze_analysis.h"
#include "maze/maze_generator.h"

namespace {

struct Range {
  long sum = 0;
  int low = 1 << 30, high = 0;
  void add(int v) {
    sum += v;
    low = std::min(low, v);
    high = std::max(high, v);
  }
};

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 1000;
  if (count < 1) {
    std::fprintf(stderr, "usage: maze_figures [COUNT]\n");
    return 2;
  }
  std::printf("| Difficulty | Solvable | Way (px) | Room (px) | Turns | Junctions | Dead ends | Figure | Time per maze |\n");
  std::printf("|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
  for (int d = easiest_difficulty; d <= hardest_difficulty; ++d) {
    Range way, room, turns, junctions, dead_ends, figure;
    int solvable = 0;
    const auto begin = std::chrono::steady_clock::now();
    for (int seed = 0; seed < count; ++seed) {
      const MazeAnalysis& a = generate_maze(d, static_cast<std::uint64_t>(seed)).analysis;
      solvable += a.verdict == MazeVerdict::solvable && a.clearance_px >= promised_clearance(d);
      way.add(a.way_px);
      room.add(a.clearance_px);
      turns.add(a.turns);
      junctions.add(a.junctions);
      dead_ends.add(a.dead_ends);
      figure.add(a.difficulty_tenths);
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count() / count;
    auto mean = [count](const Range& r) { return static_cast<double>(r.sum) / count; };
    std::printf("| %d | %.0f %% | %.0f (%d–%d) | %d–%d | %.1f (%d–%d) | %.1f (%d–%d) | %.1f | %.1f–%.1f | %.2f ms |\n", d,
                100.0 * solvable / count, mean(way), way.low, way.high, room.low, room.high, mean(turns), turns.low,
                turns.high, mean(junctions), junctions.low, junctions.high, mean(dead_ends), figure.low / 10.0,
                figure.high / 10.0, ms);
  }
  return 0;
}
