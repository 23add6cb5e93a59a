// orvandel_bench's entry: brings the game up under the dummy drivers, runs every benchmark, prints game/floor ratios.
//
// Each game measurement is paired with its floor (what bare SDL or memcpy needs for the same
// pixels) and both are measured in the same run, round after round, so the ratios hold on a
// noisy machine. Usage: orvandel_bench [--rounds=N] [Google Benchmark flags, e.g. --benchmark_filter=frame]. Run from anywhere: Data is looked for in the working
// directory, then in the build folder that holds this binary (<build>/bench/..).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// A game measurement held against a time of its own, in microseconds: what the player waits.
struct Limit {
  const char* label;
  const char* game;
  double most_us;
};

const Limit limits[] = {
    {"level start (load + 1st frame)", "load/level_start", 1000},
};

// What dominates a frame: each part's time as a share of the frame it belongs to.
struct Share {
  const char* label;
  const char* part;
  const char* frame;
};

const Share shares[] = {
    {"title menu: background (640x480)", "part/title_menu/background", "frame/title_menu"},
    {"title menu: title (the lettering, keyed)", "part/title_menu/title", "frame/title_menu"},
    {"title menu: two buttons and the icon", "part/title_menu/buttons_and_icon", "frame/title_menu"},
    {"mode menu: background (640x480)", "part/mode_menu/background", "frame/mode_menu"},
    {"mode menu: two buttons", "part/mode_menu/buttons", "frame/mode_menu"},
    {"slide: picture (640x480)", "part/slide/picture", "frame/slide"},
    {"slide: next button", "part/slide/button", "frame/slide"},
    {"game waiting: level picture (640x480)", "part/game/level_picture", "frame/game_waiting"},
    {"game waiting: player and lives strip", "part/game/player_and_lives", "frame/game_waiting"},
    {"game waiting: waiting sign (ann)", "part/game/waiting_sign", "frame/game_waiting"},
    {"game moving: level picture (640x480)", "part/game/level_picture", "frame/game_moving"},
    {"game moving: player and lives strip", "part/game/player_and_lives", "frame/game_moving"},
    {"game moving: path test of the flick", "part/game/path_of_flick", "frame/game_moving"},
};

// Each round runs every benchmark once, one after the other, so a game measurement and its
// floor are taken seconds apart; the ratio of a pair is the median of its per-round ratios,
// which a machine whose speed drifts (other work, frequency changes) disturbs far less than
// a ratio of overall medians would. times[name][round] is ns per iteration, NaN if it failed.
std::map<std::string, std::vector<double>> times;
std::map<std::string, std::string> errors;
// page_faults[name][round]: the run's "page_faults" counter, per iteration, where it has one.
std::map<std::string, std::vector<double>> page_faults;
int round_number = 0;

// A failed run's message, empty for a good run. Google Benchmark 1.7 says so with
// error_occurred/error_message, 1.8 and later with skipped/skip_message; the overload for the
// members the library has is the one that compiles.
template <typename R>
auto run_error(const R& run, int) -> decltype(run.error_occurred, std::string()) {
  return run.error_occurred ? (run.error_message.empty() ? "error" : run.error_message) : "";
}
template <typename R>
auto run_error(const R& run, long) -> decltype(run.skipped, std::string()) {
  return static_cast<int>(run.skipped) != 0 ? (run.skip_message.empty() ? "skipped" : run.skip_message)
                                            : "";
}

// Keeps each run's time for the table; the library's own per-run report is left out, the
// table says it all. (A class only because the library's reporter interface is one.)
class RoundCollector : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration) continue;
      std::vector<double>& row = times[run.run_name.str()];
      row.resize(static_cast<std::size_t>(round_number) + 1, std::nan(""));
      const std::string error = run_error(run, 0);
      if (!error.empty() || run.iterations == 0) {
        errors[run.run_name.str()] = error.empty() ? "no iterations" : error;
      } else {
        row[static_cast<std::size_t>(round_number)] =
            run.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
      }
      const auto faults = run.counters.find("page_faults");
      if (faults != run.counters.end()) {
        std::vector<double>& counted = page_faults[run.run_name.str()];
        counted.resize(static_cast<std::size_t>(round_number) + 1, std::nan(""));
        counted[static_cast<std::size_t>(round_number)] = faults->second.value;
      }
    }
  }
};

double median(std::vector<double> v) {
  v.erase(std::remove_if(v.begin(), v.end(), [](double x) { return std::isnan(x); }), v.end());
  if (v.empty()) return std::nan("");
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct PairResult {
  double game, floor;       // median ns
  double ratio;             // median of the per-round ratios
  double lowest, highest;   // the spread of the per-round ratios
};

// False when one side did not run (filtered out or failed).
bool result_of(const Pair& pair, PairResult& out) {
  const auto g = times.find(pair.game);
  const auto f = times.find(pair.floor);
  if (g == times.end() || f == times.end()) return false;
  std::vector<double> ratios;
  for (std::size_t i = 0; i < g->second.size() && i < f->second.size(); ++i) {
    if (!std::isnan(g->second[i]) && !std::isnan(f->second[i]) && f->second[i] > 0) {
      ratios.push_back(g->second[i] / f->second[i]);
    }
  }
  if (ratios.empty()) return false;
  out.game = median(g->second);
  out.floor = median(f->second);
  out.ratio = median(ratios);
  out.lowest = *std::min_element(ratios.begin(), ratios.end());
  out.highest = *std::max_element(ratios.begin(), ratios.end());
  return true;
}

std::string micros(double ns) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", ns / 1000.0);
  return text;
}

void print_table(int rounds) {
  std::printf("Medians of %d rounds, microseconds; ratio = game / floor, the median of the per-round ratios\n", rounds);
  std::printf("%-44s %11s %11s %7s %15s %13s\n", "name", "game", "floor", "ratio", "rounds' range", "target");
  int missed = 0, met_count = 0;
  for (const Pair& pair : pairs) {
    PairResult r;
    if (!result_of(pair, r)) continue;
    char target[32] = "-";
    if (pair.target > 0) {
      const bool met = r.ratio <= pair.target;
      missed += met ? 0 : 1;
      met_count += met ? 1 : 0;
      std::snprintf(target, sizeof target, "%s%.2f %s", pair.target < 1 ? "<" : "<=", pair.target, met ? "met" : "MISSED");
    }
    char range[32];
    std::snprintf(range, sizeof range, "%.3f-%.3f", r.lowest, r.highest);
    std::printf("%-44s %11s %11s %7.3f %15s %13s\n", pair.label, micros(r.game).c_str(), micros(r.floor).c_str(), r.ratio,
                range, target);
  }
  for (const Limit& limit : limits) {
    const auto found = times.find(limit.game);
    if (found == times.end()) continue;
    std::vector<double> us;
    for (double ns : found->second) {
      if (!std::isnan(ns)) us.push_back(ns / 1000.0);
    }
    if (us.empty()) continue;
    const double m = median(us);
    const bool met = m <= limit.most_us;
    missed += met ? 0 : 1;
    met_count += met ? 1 : 0;
    char range[32];
    std::snprintf(range, sizeof range, "%.0f-%.0f us", *std::min_element(us.begin(), us.end()),
                  *std::max_element(us.begin(), us.end()));
    char target[32];
    std::snprintf(target, sizeof target, "<=%.0f us %s", limit.most_us, met ? "met" : "MISSED");
    std::printf("%-44s %11.3f %11s %7s %15s %13s\n", limit.label, m, "", "", range, target);
    const auto faults = page_faults.find(limit.game);
    if (faults != page_faults.end()) {
      std::printf("%-44s %11.1f\n", "  page faults in it", median(faults->second));
    }
  }
  std::printf("targets: %d met, %d missed\n", met_count, missed);

  std::printf("\nWhat a frame is made of (each picture blitted alone; share = part / frame)\n");
  std::printf("%-44s %11s %11s %7s\n", "part", "part", "frame", "share");
  for (const Share& share : shares) {
    PairResult r;
    if (!result_of(Pair{share.label, share.part, share.frame, 0}, r)) continue;
    std::printf("%-44s %11s %11s %6.1f%%\n", share.label, micros(r.game).c_str(), micros(r.floor).c_str(), 100 * r.ratio);
  }
  for (const auto& [name, message] : errors) std::printf("failed: %s: %s\n", name.c_str(), message.c_str());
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

  // --rounds=N is ours; every other flag goes to the library, after our defaults so that
  // the caller's own override them.
  int rounds = 25;
  std::vector<char*> args{argv[0]};
  std::string defaults[] = {"--benchmark_min_time=" ORVANDEL_BENCH_MIN_TIME, "--benchmark_filter=-^profile/"};
  for (std::string& flag : defaults) args.push_back(flag.data());
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--rounds=", 9) == 0) {
      rounds = std::max(1, std::atoi(argv[i] + 9));
    } else {
      args.push_back(argv[i]);
    }
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) {
    return 2;
  }
  RoundCollector collector;
  for (round_number = 0; round_number < rounds; ++round_number) {
    std::fprintf(stderr, "round %d of %d\r", round_number + 1, rounds);
    benchmark::RunSpecifiedBenchmarks(&collector);
  }
  std::fprintf(stderr, "\n");
  benchmark::Shutdown();
  print_table(rounds);
  return 0;
}
