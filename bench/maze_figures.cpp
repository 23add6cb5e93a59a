// maze_figures [COUNT]: the generator's figures by difficulty, as the README's table shows them:
// COUNT mazes a difficulty (seeds 0 to COUNT - 1, 1000 by default), each proven by the analysis.
// How many of them differ, the medians (with the range) of way, turns, junctions and dead ends,
// the room and figure they span, how many candidates a maze drew (the mean) and the time one
// maze takes.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "maze/maze.h"
#include "maze/maze_analysis.h"
#include "maze/maze_generator.h"

namespace {

struct Figures {
  std::vector<int> values;
  void add(int v) { values.push_back(v); }
  int median() {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
  }
  int low() const { return *std::min_element(values.begin(), values.end()); }
  int high() const { return *std::max_element(values.begin(), values.end()); }
};

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 1000;
  if (count < 1) {
    std::fprintf(stderr, "usage: maze_figures [COUNT]\n");
    return 2;
  }
  std::printf("| Difficulty | Solvable | Distinct | Way (px) | Turns | Junctions | Dead ends | Room (px) | Figure | Candidates | Time per maze |\n");
  std::printf("|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
  for (int d = easiest_difficulty; d <= hardest_difficulty; ++d) {
    Figures way, room, turns, junctions, dead_ends, figure;
    std::set<std::string> mazes;
    int solvable = 0;
    long candidates = 0;
    const auto begin = std::chrono::steady_clock::now();
    for (int seed = 0; seed < count; ++seed) {
      const GeneratedMaze g = generate_maze(d, static_cast<std::uint64_t>(seed));
      const MazeAnalysis& a = g.analysis;
      mazes.insert(maze_text(g.maze));
      candidates += g.candidates;
      solvable += a.verdict == MazeVerdict::Solvable && a.clearance_px >= promised_clearance(d);
      way.add(a.way_px);
      room.add(a.clearance_px);
      turns.add(a.turns);
      junctions.add(a.junctions);
      dead_ends.add(a.dead_ends);
      figure.add(a.difficulty_tenths);
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count() / count;
    auto spread = [](Figures& f) {
      char text[48];
      std::snprintf(text, sizeof text, "%d (%d–%d)", f.median(), f.low(), f.high());
      return std::string(text);
    };
    std::printf("| %d | %.0f %% | %zu | %s | %s | %s | %s | %d–%d | %.1f–%.1f | %.1f | %.2f ms |\n", d, 100.0 * solvable / count,
                mazes.size(), spread(way).c_str(), spread(turns).c_str(), spread(junctions).c_str(),
                spread(dead_ends).c_str(), room.low(), room.high(), figure.low() / 10.0, figure.high() / 10.0,
                static_cast<double>(candidates) / count, ms);
  }
  return 0;
}
