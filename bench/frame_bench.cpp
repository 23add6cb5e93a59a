// One frame of each screen through its real loop, and the floors: a memcpy of a frame and bare SDL blits.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench_setup.h"
#include "platform_bench.h"
#include "maze/game_run.h"
#include "maze/level.h"
#include "maze/level_picture.h"
#include "maze/probe.h"
#include "screens/main_menu.h"
#include "screens/mode_menu.h"
#include "screens/slide_show.h"
#include "shell/assets.h"
#include "shell/frame_loop.h"
#include "shell/startup.h"

namespace bench {

std::string missing_content() {
  struct Slot {
    SDL_Surface* image;
    const char* name;
  };
  const Slot slots[] = {
      {bcMenu, "bcMenu.bmp"}, {buttonsMenu, "buttonsMenu.bmp"}, {title, "title.tga"},
      {buttonsPresent, "buttonsPresent.bmp"}, {blocks, "blocks.bmp"}, {player, "player.bmp"},
      {presentation, "presentation.tga"}, {lifes, "lifes.bmp"}, {ann, "ann.bmp"}, {sound, "sound.bmp"},
  };
  std::string missing;
  for (const Slot& slot : slots) {
    if (slot.image == nullptr) missing += std::string(missing.empty() ? "" : " ") + slot.name;
  }
  SDL_Surface* slide = load_image(slide_file);
  if (slide == nullptr) {
    missing += std::string(missing.empty() ? "" : " ") + "hardcore01.tga";
  }
  SDL_FreeSurface(slide);
  if (!load_level(level_file)) {
    missing += std::string(missing.empty() ? "" : " ") + "level1.txt";
  }
  SDL_FreeSurface(level_picture);
  level_picture = nullptr;
  return missing;
}

void bare_blits(const Blit* blits, std::size_t count, SDL_Surface* target) {
  for (std::size_t i = 0; i < count; ++i) {
    SDL_Rect destination{static_cast<Sint16>(blits[i].x), static_cast<Sint16>(blits[i].y), 0, 0};
    SDL_Rect source;
    if (blits[i].frame != nullptr) source = *blits[i].frame;
    SDL_BlitSurface(blits[i].image, blits[i].frame != nullptr ? &source : nullptr, target, &destination);
  }
}

}  // namespace bench

namespace {

constexpr int cell_centre = cell_size / 2;

// Menus and slides ignore pointer motion: every frame takes one such event and draws the
// same pixels, as when the player moves the mouse over a menu.
bench::Script wandering_pointer() {
  return [n = 0](SDL_Event& e) mutable {
    e = harness::motion(300 + (n & 7), 200 + ((n >> 3) & 7));
    ++n;
    return true;
  };
}

// Where the moving benchmark sends the pointer to and fro: from the start centre to the
// farthest position straight along a row or column of level 1 whose path stays clear, so
// every frame takes a long flick and its path test probes every pixel of it.
struct Flick {
  int from_x, from_y, to_x, to_y;
  int length;
};

Flick find_flick() {
  Flick best{0, 0, 0, 0, 0};
  if (!load_level(bench::level_file)) return best;
  const int sx = cell_size * start_column + cell_centre;
  const int sy = cell_size * start_row + cell_centre;
  const int directions[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  for (const auto& d : directions) {
    int length = 0;
    for (int step = 1; step < window_width; ++step) {
      const int x = sx + d[0] * step, y = sy + d[1] * step;
      if (x < 0 || y < 0 || x >= window_width || y >= window_height || probe_position(x, y) != 0) break;
      length = step;
    }
    if (length > best.length) best = Flick{sx, sy, sx + d[0] * length, sy + d[1] * length, length};
  }
  SDL_FreeSurface(level_picture);
  level_picture = nullptr;
  return best;
}

const Flick& flick() {
  static const Flick f = find_flick();
  return f;
}

// A screen loop left by the unwinding keeps what it owned; free it so the next run starts clean.
void drop_screen_leftovers() {
  SDL_FreeSurface(level_picture);
  level_picture = nullptr;
  SDL_FreeSurface(slide_image);
  slide_image = nullptr;
  button_a_down = false;
  button_b_down = false;
}

void BM_title_menu(benchmark::State& state) {
  bench::run_frames(state, wandering_pointer(), [] { run_main_menu(); });
  drop_screen_leftovers();
}

void BM_mode_menu(benchmark::State& state) {
  bench::run_frames(state, wandering_pointer(), [] { run_mode_menu(); });
  drop_screen_leftovers();
}

void BM_slide(benchmark::State& state) {
  bench::run_frames(state, wandering_pointer(), [] { run_intro_slides(); });
  drop_screen_leftovers();
}

void BM_game_waiting(benchmark::State& state) {
  bench::run_frames(state, wandering_pointer(), [] { run_game(run_end_slides); });
  drop_screen_leftovers();
}

void BM_game_moving(benchmark::State& state) {
  const Flick f = flick();
  if (f.length == 0) {
    state.SkipWithError("level 1 has no clear straight move from its start cell");
    for (auto _ : state) {
    }
    return;
  }
  // The first frame takes the release that starts the attempt; from then on every frame
  // takes a motion to the other end of the flick. A moving frame never warps the pointer,
  // so a warp means the attempt crashed and the frames measured are not moving ones.
  bench::Script script = [f, &state, n = 0](SDL_Event& e) mutable {
    if (n == 0) {
      e = harness::mouse_up(f.from_x, f.from_y);
    } else {
      if (n == 1) bench::warps = 0;
      if (bench::warps != 0) state.SkipWithError("the moving attempt crashed");
      const bool there = n % 2 == 1;
      e = harness::motion(there ? f.to_x : f.from_x, there ? f.to_y : f.from_y);
    }
    ++n;
    return true;
  };
  bench::run_frames(state, script, [] { run_game(run_end_slides); });
  state.SetLabel("flick of " + std::to_string(f.length) + " px a frame");
  drop_screen_leftovers();
}

// --- Floors -----------------------------------------------------------------------------

void BM_memcpy_frame(benchmark::State& state) {
  const std::size_t bytes = static_cast<std::size_t>(screen->pitch) * screen->h;
  std::vector<unsigned char> source(bytes);
  for (std::size_t i = 0; i < bytes; ++i) source[i] = static_cast<unsigned char>(i * 7);
  for (auto _ : state) {
    std::memcpy(screen->pixels, source.data(), bytes);
    benchmark::ClobberMemory();
  }
}

void run_bare(benchmark::State& state, const bench::Blit* blits, std::size_t count) {
  bench::bare_blits(blits, count, screen);   // the first blit of a keyed image encodes its runs
  for (auto _ : state) {
    bench::bare_blits(blits, count, screen);
    benchmark::ClobberMemory();
  }
}

void BM_bare_title_menu(benchmark::State& state) {
  const bench::Blit blits[] = {
      {bcMenu, 0, 0, nullptr},
      {buttonsMenu, play_button_left, play_button_top, &button_frames[0]},
      {buttonsMenu, exit_button_left, exit_button_top, &button_frames[2]},
      {title, title_left, title_top, nullptr},
      {sound, sound_icon_left, sound_icon_top, &sound_icon_frames[0]},
  };
  run_bare(state, blits, std::size(blits));
}

void BM_bare_mode_menu(benchmark::State& state) {
  const bench::Blit blits[] = {
      {presentation, 0, 0, nullptr},
      {buttonsPresent, go_button_left, go_button_top, &button_frames[0]},
      {buttonsPresent, story_button_left, story_button_top, &button_frames[2]},
  };
  run_bare(state, blits, std::size(blits));
}

void BM_bare_slide(benchmark::State& state) {
  SDL_Surface* slide = load_image(bench::slide_file);
  const bench::Blit blits[] = {
      {slide, 0, 0, nullptr},
      {buttonsPresent, next_button_left, next_button_top, &button_frames[0]},
  };
  run_bare(state, blits, std::size(blits));
  SDL_FreeSurface(slide);
}

// The level picture exactly as the game makes it, for the floors of the game run's frames.
SDL_Surface* game_level_picture() {
  load_level(bench::level_file);
  SDL_Surface* picture = level_picture;
  level_picture = nullptr;
  return picture;
}

void BM_bare_game_waiting(benchmark::State& state) {
  SDL_Surface* picture = game_level_picture();
  const int sx = cell_size * start_column + cell_centre, sy = cell_size * start_row + cell_centre;
  const bench::Blit blits[] = {
      {picture, 0, 0, nullptr},
      {player, sx - player_offset, sy - player_offset, nullptr},
      {lifes, lives_left, lives_top, &lives_frames[0]},
      {ann, ann_left, ann_top, nullptr},
  };
  run_bare(state, blits, std::size(blits));
  SDL_FreeSurface(picture);
}

void BM_bare_game_moving(benchmark::State& state) {
  SDL_Surface* picture = game_level_picture();
  const Flick f = flick();
  const bench::Blit blits[] = {
      {picture, 0, 0, nullptr},
      {player, f.to_x - player_offset, f.to_y - player_offset, nullptr},
      {lifes, lives_left, lives_top, &lives_frames[0]},
  };
  run_bare(state, blits, std::size(blits));
  SDL_FreeSurface(picture);
}

// A copy of the title background in the display format, unkeyed or keyed with run-length
// encoding; the background holds no magenta, so both draw every pixel.
SDL_Surface* background_copy(bool keyed) {
  SDL_Surface* copy = SDL_CreateRGBSurface(SDL_SWSURFACE, window_width, window_height, window_depth,
                                           screen->format->Rmask, screen->format->Gmask, screen->format->Bmask,
                                           screen->format->Amask);
  SDL_BlitSurface(bcMenu, nullptr, copy, nullptr);
  if (keyed) SDL_SetColorKey(copy, SDL_SRCCOLORKEY | SDL_RLEACCEL, SDL_MapRGB(copy->format, 255, 0, 255));
  return copy;
}

void BM_sdl_unkeyed_blit(benchmark::State& state) {
  SDL_Surface* copy = background_copy(false);
  const bench::Blit blits[] = {{copy, 0, 0, nullptr}};
  run_bare(state, blits, 1);
  SDL_FreeSurface(copy);
}

void BM_sdl_rle_blit(benchmark::State& state) {
  SDL_Surface* copy = background_copy(true);
  const bench::Blit blits[] = {{copy, 0, 0, nullptr}};
  run_bare(state, blits, 1);
  SDL_FreeSurface(copy);
}

// --- What a frame is made of: its pictures one by one, and the moving frame's path test ---

enum class Part {
  MenuBackground, MenuTitle, MenuButtonsAndIcon,
  ModeBackground, ModeButtons,
  SlidePicture, SlideButton,
  LevelPicture, PlayerAndLives, WaitingSign,
};

void BM_part(benchmark::State& state, Part part) {
  SDL_Surface* slide = part == Part::SlidePicture ? load_image(bench::slide_file) : nullptr;
  SDL_Surface* picture = part == Part::LevelPicture ? game_level_picture() : nullptr;
  const Flick f = flick();
  std::vector<bench::Blit> blits;
  switch (part) {
    case Part::MenuBackground: blits = {{bcMenu, 0, 0, nullptr}}; break;
    case Part::MenuTitle: blits = {{title, title_left, title_top, nullptr}}; break;
    case Part::MenuButtonsAndIcon:
      blits = {{buttonsMenu, play_button_left, play_button_top, &button_frames[0]},
               {buttonsMenu, exit_button_left, exit_button_top, &button_frames[2]},
               {sound, sound_icon_left, sound_icon_top, &sound_icon_frames[0]}};
      break;
    case Part::ModeBackground: blits = {{presentation, 0, 0, nullptr}}; break;
    case Part::ModeButtons:
      blits = {{buttonsPresent, go_button_left, go_button_top, &button_frames[0]},
               {buttonsPresent, story_button_left, story_button_top, &button_frames[2]}};
      break;
    case Part::SlidePicture: blits = {{slide, 0, 0, nullptr}}; break;
    case Part::SlideButton: blits = {{buttonsPresent, next_button_left, next_button_top, &button_frames[0]}}; break;
    case Part::LevelPicture: blits = {{picture, 0, 0, nullptr}}; break;
    case Part::PlayerAndLives:
      blits = {{player, f.to_x - player_offset, f.to_y - player_offset, nullptr},
               {lifes, lives_left, lives_top, &lives_frames[0]}};
      break;
    case Part::WaitingSign: blits = {{ann, ann_left, ann_top, nullptr}}; break;
  }
  run_bare(state, blits.data(), blits.size());
  SDL_FreeSurface(slide);
  SDL_FreeSurface(picture);
}

// The path test each moving frame of BM_game_moving makes: the whole flick, clear all along.
void BM_path_of_flick(benchmark::State& state) {
  load_level(bench::level_file);
  SDL_FreeSurface(level_picture);
  level_picture = nullptr;
  const Flick f = flick();
  std::int32_t x0 = f.from_x, y0 = f.from_y, x1 = f.to_x, y1 = f.to_y;
  for (auto _ : state) {
    benchmark::DoNotOptimize(x0);
    benchmark::DoNotOptimize(probe_path(x0, y0, x1, y1));
  }
}

}  // namespace

#define ORVANDEL_PART(id, name) \
  BENCHMARK_CAPTURE(BM_part, id, Part::id)->Name("part/" name)->Unit(benchmark::kMicrosecond)
ORVANDEL_PART(MenuBackground, "title_menu/background");
ORVANDEL_PART(MenuTitle, "title_menu/title");
ORVANDEL_PART(MenuButtonsAndIcon, "title_menu/buttons_and_icon");
ORVANDEL_PART(ModeBackground, "mode_menu/background");
ORVANDEL_PART(ModeButtons, "mode_menu/buttons");
ORVANDEL_PART(SlidePicture, "slide/picture");
ORVANDEL_PART(SlideButton, "slide/button");
ORVANDEL_PART(LevelPicture, "game/level_picture");
ORVANDEL_PART(PlayerAndLives, "game/player_and_lives");
ORVANDEL_PART(WaitingSign, "game/waiting_sign");
BENCHMARK(BM_path_of_flick)->Name("part/game/path_of_flick")->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_title_menu)->Name("frame/title_menu")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_mode_menu)->Name("frame/mode_menu")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_slide)->Name("frame/slide")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_game_waiting)->Name("frame/game_waiting")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_game_moving)->Name("frame/game_moving")->Unit(benchmark::kMicrosecond);
// The same frames a fixed number of times, for instruction counts under callgrind
// (bench/frame_instructions.sh): the difference of the two runs is what 1,000 more frames
// cost, without the one-off work of a run (setting the screen up, SDL encoding the runs of
// a picture at its first copy). orvandel_bench leaves them out unless they are asked for.
#define ORVANDEL_FIXED_FRAMES(function, name)                                                      \
  BENCHMARK(function)->Name("profile/" name "/1000")->Iterations(1000)->Unit(benchmark::kMicrosecond); \
  BENCHMARK(function)->Name("profile/" name "/2000")->Iterations(2000)->Unit(benchmark::kMicrosecond)
ORVANDEL_FIXED_FRAMES(BM_title_menu, "title_menu");
ORVANDEL_FIXED_FRAMES(BM_mode_menu, "mode_menu");
ORVANDEL_FIXED_FRAMES(BM_slide, "slide");
ORVANDEL_FIXED_FRAMES(BM_game_waiting, "game_waiting");
ORVANDEL_FIXED_FRAMES(BM_game_moving, "game_moving");

BENCHMARK(BM_memcpy_frame)->Name("floor/memcpy_frame")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_bare_title_menu)->Name("floor/bare_title_menu")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_bare_mode_menu)->Name("floor/bare_mode_menu")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_bare_slide)->Name("floor/bare_slide")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_bare_game_waiting)->Name("floor/bare_game_waiting")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_bare_game_moving)->Name("floor/bare_game_moving")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_sdl_unkeyed_blit)->Name("floor/sdl_unkeyed_blit")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_sdl_rle_blit)->Name("floor/sdl_rle_blit")->Unit(benchmark::kMicrosecond);
