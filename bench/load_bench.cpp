// Loading a level and the ten images, and the collision probe, each next to its bare floor.
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>

#include "bench_setup.h"
#include "maze/level.h"
#include "maze/level_picture.h"
#include "maze/probe.h"
#include "shell/assets.h"
#include "shell/startup.h"

namespace {

constexpr int cell_centre = cell_size / 2;
constexpr int read_limit = 768;   // the most a level load ever reads (maze/level.cpp)

// The ten image slots and their files, in load order.
SDL_Surface** const slots[] = {&bcMenu, &buttonsMenu, &title, &buttonsPresent, &blocks,
                               &player, &presentation, &lifes, &ann, &sound};
const char* const image_files[] = {
    "Data/bcMenu.bmp", "Data/buttonsMenu.bmp", "Data/title.tga", "Data/buttonsPresent.bmp", "Data/blocks.bmp",
    "Data/player.bmp", "Data/presentation.tga", "Data/lifes.bmp", "Data/ann.bmp", "Data/sound.bmp",
};
constexpr std::size_t image_count = std::size(image_files);

void free_picture() {
  SDL_FreeSurface(level_picture);
  level_picture = nullptr;
}

void BM_load_level(benchmark::State& state) {
  for (auto _ : state) {
    load_level(bench::level_file);
    free_picture();
  }
}

// The block frame of every cell of level 1, worked out once: the floor draws, it does not parse.
struct BareLevel {
  const SDL_Rect* frames[level_cell_count];
};

BareLevel bare_level() {
  BareLevel level{};
  load_level(bench::level_file);
  free_picture();
  for (int i = 0; i < level_cell_count; ++i) {
    const CellKind kind = level_grid[i];
    level.frames[i] = &block_frames[kind == Wall ? 1 : kind == Goal ? 2 : 0];
  }
  return level;
}

// What bare SDL needs for a level: read the same bytes, make a 640×480 surface in the
// display's format and blit the 192 blocks into it.
SDL_Surface* bare_load(const BareLevel& level) {
  char bytes[read_limit];
  const int fd = open(bench::level_file, O_RDONLY);
  if (fd >= 0) {
    benchmark::DoNotOptimize(read(fd, bytes, sizeof bytes));
    close(fd);
  }
  const SDL_PixelFormat* f = screen->format;
  SDL_Surface* picture = SDL_CreateRGBSurface(SDL_ANYFORMAT, window_width, window_height, window_depth, f->Rmask,
                                              f->Gmask, f->Bmask, f->Amask);
  for (int i = 0; i < level_cell_count; ++i) {
    SDL_Rect source = *level.frames[i];
    SDL_Rect destination{static_cast<Sint16>(cell_size * (i % level_columns)),
                         static_cast<Sint16>(cell_size * (i / level_columns)), 0, 0};
    SDL_BlitSurface(blocks, &source, picture, &destination);
  }
  return picture;
}

void BM_bare_load_level(benchmark::State& state) {
  const BareLevel level = bare_level();
  for (auto _ : state) {
    SDL_FreeSurface(bare_load(level));
  }
}

long minor_page_faults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// A level's start as the player sees it: the load and the first copy of the picture, which
// is where SDL encodes a keyed picture's runs; with the page faults it takes, each a fresh
// page of memory handed over by the kernel.
void BM_level_start(benchmark::State& state) {
  const long faults_before = minor_page_faults();
  for (auto _ : state) {
    load_level(bench::level_file);
    SDL_Rect destination{0, 0, 0, 0};
    SDL_BlitSurface(level_picture, nullptr, screen, &destination);
    free_picture();
  }
  state.counters["page_faults"] =
      benchmark::Counter(static_cast<double>(minor_page_faults() - faults_before), benchmark::Counter::kAvgIterations);
}

void BM_bare_level_start(benchmark::State& state) {
  const BareLevel level = bare_level();
  for (auto _ : state) {
    SDL_Surface* picture = bare_load(level);
    SDL_Rect destination{0, 0, 0, 0};
    SDL_BlitSurface(picture, nullptr, screen, &destination);
    SDL_FreeSurface(picture);
  }
}

// Each iteration loads a fresh set and frees the one before, so the slots always hold images
// for the frame benchmarks that may run between repetitions.
void BM_load_assets(benchmark::State& state) {
  for (auto _ : state) {
    SDL_Surface* previous[image_count];
    for (std::size_t i = 0; i < image_count; ++i) previous[i] = *slots[i];
    load_assets();
    for (SDL_Surface* image : previous) SDL_FreeSurface(image);
  }
}

void BM_bare_load_assets(benchmark::State& state) {
  SDL_Surface* previous[image_count] = {};
  for (auto _ : state) {
    SDL_Surface* loaded[image_count];
    for (std::size_t i = 0; i < image_count; ++i) {
      SDL_Surface* file = IMG_Load(image_files[i]);
      loaded[i] = file != nullptr ? SDL_DisplayFormat(file) : nullptr;
      SDL_FreeSurface(file);
    }
    for (std::size_t i = 0; i < image_count; ++i) {
      SDL_FreeSurface(previous[i]);
      previous[i] = loaded[i];
    }
  }
  for (SDL_Surface* image : previous) SDL_FreeSurface(image);
}

// A clear position tests all four points: the start centre of level 1.
void BM_probe_position(benchmark::State& state) {
  load_level(bench::level_file);
  free_picture();
  std::int32_t x = cell_size * start_column + cell_centre;
  std::int32_t y = cell_size * start_row + cell_centre;
  for (auto _ : state) {
    benchmark::DoNotOptimize(x);
    benchmark::DoNotOptimize(y);
    benchmark::DoNotOptimize(probe_position(x, y));
  }
}

// The longest move a frame can take, from one corner of the window to the other, over a
// maze without walls so that the whole path is probed.
void BM_probe_path_corner_to_corner(benchmark::State& state) {
  CellKind saved[level_cell_count];
  std::copy(std::begin(level_grid), std::end(level_grid), saved);
  std::fill(std::begin(level_grid), std::end(level_grid), Floor);
  std::int32_t x0 = 0, y0 = 0, x1 = window_width - 1, y1 = window_height - 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(x0);
    benchmark::DoNotOptimize(x1);
    benchmark::DoNotOptimize(probe_path(x0, y0, x1, y1));
  }
  std::copy(std::begin(saved), std::end(saved), level_grid);
}

}  // namespace

BENCHMARK(BM_load_level)->Name("load/load_level")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_bare_load_level)->Name("floor/bare_load_level")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_level_start)->Name("load/level_start")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_bare_level_start)->Name("floor/bare_level_start")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_load_assets)->Name("load/load_assets")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_bare_load_assets)->Name("floor/bare_load_assets")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_probe_position)->Name("probe/probe_position")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_probe_path_corner_to_corner)->Name("probe/probe_path_corner_to_corner")->Unit(benchmark::kMicrosecond);
