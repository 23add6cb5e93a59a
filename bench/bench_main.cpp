// orvandel_bench's entry: brings the game up under the dummy drivers, runs every benchmark, prints game/floor ratios.
//
// Each game measurement is paired with its floor (what bare SDL or memcpy needs for the same
// pixels) and both are measured in the same run, repetitions interleaved at random, so the
// ratios hold on a noisy machine. Run from anywhere: Data is looked for in the working
// directory, then in the build folder that holds this binary (<build>/bench/..).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "bench_setup.h"
#include "shell/assets.h"
#include "shell/startup.h"

namespace {

// A game measurement, its floor, and the largest ratio the target allows (0: no target,
// the row is shown for orientation).
struct Pair {
  const char* label;
  const char* game;
  const char* floor;
  double target;
};

const Pair pairs[] = {
    {"title menu frame / memcpy", "frame/title_menu", "floor/memcpy_frame", 1.5},
    {"title menu frame / bare blits", "frame/title_menu", "floor/bare_title_menu", 0},
    {"mode menu frame / memcpy", "frame/mode_menu", "floor/memcpy_frame", 1.5},
    {"mode menu frame / bare blits", "frame/mode_menu", "floor/bare_mode_menu", 0},
    {"slide frame / memcpy", "frame/slide", "floor/memcpy_frame", 1.5},
    {"slide frame / bare blits", "frame/slide", "floor/bare_slide", 0},
    {"game waiting frame / memcpy", "frame/game_waiting", "floor/memcpy_frame", 1.5},
    {"game waiting frame / bare blits", "frame/game_waiting", "floor/bare_game_waiting", 0},
    {"game moving frame / memcpy", "frame/game_moving", "floor/memcpy_frame", 1.5},
    {"game moving frame / bare blits", "frame/game_moving", "floor/bare_game_moving", 0},
    {"load_level / bare read + 192 blits", "load/load_level", "floor/bare_load_level", 1.5},
    {"level start (load + 1st frame) / bare", "load/level_start", "floor/bare_level_start", 0},
    {"load_assets / bare IMG_Load+DisplayFormat", "load/load_assets", "floor/bare_load_assets", 1.1},
    {"probe_position / moving frame", "probe/probe_position", "frame/game_moving", 0},
    {"probe_path corner to corner / moving frame", "probe/probe_path_corner_to_corner", "frame/game_moving", 0.05},
    {"SDL unkeyed 640x480 blit / memcpy", "floor/sdl_unkeyed_blit", "floor/memcpy_frame", 0},
    {"SDL keyed RLE 640x480 blit / memcpy", "floor/sdl_rle_blit", "floor/memcpy_frame", 0},
};

// Per-iteration real time of every repetition, in nanoseconds, by benchmark name.
std::map<std::string, std::vector<double>> timings;

// The console report as usual, and a copy of each repetition's time for the ratio table.
// (A class only because the library's reporter interface is one.)
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && !run.error_occurred && run.iterations > 0) {
        timings[run.run_name.str()].push_back(run.GetAdjustedRealTime() * 1e9 /
                                              benchmark::GetTimeUnitMultiplier(run.time_unit));
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Both medians in ns, or false when one side did not run (filtered out or failed).
bool medians_of(const Pair& pair, double& game, double& floor) {
  const auto g = timings.find(pair.game);
  const auto f = timings.find(pair.floor);
  if (g == timings.end() || f == timings.end() || g->second.empty() || f->second.empty()) {
    return false;
  }
  game = median(g->second);
  floor = median(f->second);
  return floor > 0;
}

std::string micros(double ns) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", ns / 1000.0);
  return text;
}

void print_table() {
  std::printf("\nMedians over repetitions, microseconds (ratio = game / floor)\n");
  std::printf("%-44s %12s %12s %9s %8s\n", "name", "game", "floor", "ratio", "target");
  int missed = 0;
  for (const Pair& pair : pairs) {
    double game = 0, floor = 0;
    if (!medians_of(pair, game, floor)) {
      continue;
    }
    const double ratio = game / floor;
    char target[32] = "-";
    if (pair.target > 0) {
      const bool met = ratio <= pair.target;
      missed += met ? 0 : 1;
      std::snprintf(target, sizeof target, "%s%.2f%s", pair.target < 1 ? "<" : "<=", pair.target, met ? "" : " MISSED");
    }
    std::printf("%-44s %12s %12s %9.3f %8s\n", pair.label, micros(game).c_str(), micros(floor).c_str(), ratio, target);
  }
  std::printf("%d target(s) missed\n", missed);
}

// Data in the working directory, else in the build folder two levels above this binary.
bool enter_data_folder() {
  if (access("Data", F_OK) == 0) {
    return true;
  }
  char self[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) {
    return false;
  }
  self[n] = '\0';
  std::string build(self);
  build = build.substr(0, build.rfind('/'));   // <build>/bench
  build = build.substr(0, build.rfind('/'));   // <build>
  return chdir(build.c_str()) == 0 && access("Data", F_OK) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The same drivers as the tests: the real video code without a display, a silent mixer.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (!enter_data_folder()) {
    std::fprintf(stderr, "orvandel_bench: no Data folder here or in the build folder; build the content first\n");
    return 2;
  }
  if (!init_system()) {
    std::fprintf(stderr, "orvandel_bench: SDL did not come up: %s\n", SDL_GetError());
    return 2;
  }
  load_assets();
  const std::string missing = bench::missing_content();
  if (!missing.empty()) {
    std::fprintf(stderr, "orvandel_bench: missing or unreadable in Data: %s\n", missing.c_str());
    return 2;
  }

  // Defaults first, so that the caller's own flags override them.
  std::vector<char*> args{argv[0]};
  std::string defaults[] = {"--benchmark_repetitions=9", "--benchmark_enable_random_interleaving=true",
                            "--benchmark_min_time=0.1"};
  for (std::string& flag : defaults) args.push_back(flag.data());
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) {
    return 2;
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  print_table();
  return 0;
}
