// The floors for start-up, idle CPU and memory: bare SDL calls doing what the game does in its title menu or a level.
//
// Built twice: bare_loop is video only (SDL_Init(SDL_INIT_VIDEO), not linked with SDL_mixer),
// the floor of the whole process; bare_sound_loop also brings up the audio subsystem, opens
// the mixer with the game's settings and plays the theme, so the two apart show what sound
// costs, and the game is held against the second, which uses the same libraries.
//
// bare_loop title   opens the same window, loads the same ten images (converted and keyed as
//                   the game does), and runs poll one event / blit the title menu's pictures
//                   / flip / sleep 10 ms.
// bare_loop level   the same, over level 1's picture drawn from Data/level1.txt, with the
//                   waiting attempt's pictures, the cursor hidden and the pointer pinned to
//                   the start cell every frame, as the game run does while it waits.
// bare_sound_loop title|level everything   the same, with SDL brought up by a plain
//                   SDL_Init(SDL_INIT_EVERYTHING), which starts the timer's thread before
//                   video, and the timer shut down after it: the game brings video up first,
//                   and this shows what that saves.
// Either screen switches between window and full screen on the release of F10, as the game's
// menus do, and SDL is asked to present its frames the way the game asks
// (shell/presentation_hints.h).
// Run it from the folder that holds Data. It runs until it is closed or killed; the quit
// request ends it with status 1, as it ends the game.
#include <SDL.h>
#include <SDL_image.h>
#if BARE_LOOP_SOUND
#include <SDL_mixer.h>
#else
#define BARE_LOOP_SOUND 0
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "maze/game_run.h"
#include "screens/main_menu.h"
#include "shell/assets.h"
#include "shell/presentation_hints.h"

namespace {

constexpr int width = 640, height = 480, depth = 32;
constexpr Uint32 frame_delay_ms = 10;
constexpr int columns = 16, rows = 12, cell = 40;

// The ten images, in the game's load order, converted and keyed the way the game keys them.
enum Image { BcMenu, ButtonsMenu, Title, ButtonsPresent, Blocks, Player, Presentation, Lifes, Ann, Sound, ImageCount };
const char* const image_paths[ImageCount] = {
    "Data/bcMenu.bmp", "Data/buttonsMenu.bmp", "Data/title.tga", "Data/buttonsPresent.bmp", "Data/blocks.bmp",
    "Data/player.bmp", "Data/presentation.tga", "Data/lifes.bmp", "Data/ann.bmp", "Data/sound.bmp",
};
SDL_Surface* images[ImageCount];

void key_magenta(SDL_Surface* s) {
  if (s != nullptr) SDL_SetColorKey(s, SDL_SRCCOLORKEY | SDL_RLEACCEL, SDL_MapRGB(s->format, colour_key_red, colour_key_green, colour_key_blue));
}

SDL_Surface* load(const char* path) {
  SDL_Surface* file = IMG_Load(path);
  if (file == nullptr) return nullptr;
  SDL_Surface* converted = SDL_DisplayFormat(file);
  SDL_FreeSurface(file);
  key_magenta(converted);
  return converted;
}

void blit(SDL_Surface* image, int x, int y, int frame_x, int frame_y, int frame_w, int frame_h) {
  SDL_Rect source{static_cast<Sint16>(frame_x), static_cast<Sint16>(frame_y), static_cast<Uint16>(frame_w),
                  static_cast<Uint16>(frame_h)};
  SDL_Rect destination{static_cast<Sint16>(x), static_cast<Sint16>(y), 0, 0};
  SDL_BlitSurface(image, frame_w > 0 ? &source : nullptr, SDL_GetVideoSurface(), &destination);
}

// Level 1 drawn as the game draws a level: a 640×480 surface in the display's format with
// one 40×40 block per cell, keyed afterwards as the game keys its level picture.
struct Level {
  SDL_Surface* picture;
  int start_x, start_y;   // the start cell's centre
};

Level make_level() {
  Level level{nullptr, cell / 2, cell / 2};
  char cells[columns * rows];
  std::memset(cells, 'o', sizeof cells);
  if (FILE* f = std::fopen("Data/level1.txt", "rb")) {
    int n = 0;
    for (int c = std::fgetc(f); c != EOF && n < columns * rows; c = std::fgetc(f)) {
      if (c == 'o' || c == 'b' || c == 's' || c == 'x') cells[n++] = static_cast<char>(c);
    }
    std::fclose(f);
  }
  const SDL_PixelFormat* format = SDL_GetVideoSurface()->format;
  level.picture = SDL_CreateRGBSurface(SDL_ANYFORMAT, width, height, depth, format->Rmask, format->Gmask,
                                       format->Bmask, format->Amask);
  for (int i = 0; i < columns * rows; ++i) {
    const int frame = cells[i] == 'x' ? 1 : cells[i] == 'b' ? 2 : 0;
    if (cells[i] == 's') {
      level.start_x = cell * (i % columns) + cell / 2;
      level.start_y = cell * (i / columns) + cell / 2;
    }
    SDL_Rect source{static_cast<Sint16>(cell * frame), 0, cell, cell};
    SDL_Rect destination{static_cast<Sint16>(cell * (i % columns)), static_cast<Sint16>(cell * (i / columns)), 0, 0};
    SDL_BlitSurface(images[Blocks], &source, level.picture, &destination);
  }
  key_magenta(level.picture);
  return level;
}

void draw_title_menu() {
  blit(images[BcMenu], 0, 0, 0, 0, 0, 0);
  blit(images[ButtonsMenu], play_button_left, play_button_top, 0, 0, button_width, button_height);
  blit(images[ButtonsMenu], exit_button_left, exit_button_top, 0, 2 * button_pitch, button_width, button_height);
  blit(images[Title], title_left, title_top, 0, 0, 0, 0);
  blit(images[Sound], sound_icon_left, sound_icon_top, 0, 0, sound_icon_width, sound_icon_height);
}

void draw_waiting_level(const Level& level) {
  SDL_Rect destination{0, 0, 0, 0};
  SDL_BlitSurface(level.picture, nullptr, SDL_GetVideoSurface(), &destination);
  blit(images[Player], level.start_x - player_offset, level.start_y - player_offset, 0, 0, 0, 0);
  blit(images[Lifes], lives_left, lives_top, 0, 0, lives_width, lives_height);
  blit(images[Ann], ann_left, ann_top, 0, 0, 0, 0);
}

}  // namespace

int main(int argc, char** argv) {
  const bool in_level = argc > 1 && std::strcmp(argv[1], "level") == 0;
  // "everything": every subsystem in SDL's own order (the timer's thread first), then the
  // timer shut down, to show what a thread before video costs SDL's start-up.
  const bool everything = argc == 3 && BARE_LOOP_SOUND && std::strcmp(argv[2], "everything") == 0;
  if ((argc != 2 && !everything) || (!in_level && std::strcmp(argv[1], "title") != 0)) {
    std::fprintf(stderr, "usage: %s title|level%s   (run from the folder that holds Data)\n", argv[0],
                 BARE_LOOP_SOUND ? " [everything]" : "");
    return 2;
  }
  choose_presentation();
#if BARE_LOOP_SOUND
  if (SDL_Init(everything ? SDL_INIT_EVERYTHING : SDL_INIT_VIDEO | SDL_INIT_AUDIO) == -1) return 1;
  if (everything) SDL_QuitSubSystem(SDL_INIT_TIMER);
#else
  if (SDL_Init(SDL_INIT_VIDEO) == -1) return 1;
#endif
  SDL_Surface* screen = SDL_SetVideoMode(width, height, depth, 0);
  if (screen == nullptr) return 1;
  SDL_WM_SetCaption("Orvandel", nullptr);
#if BARE_LOOP_SOUND
  // The game's mixer settings; without a device the loop runs silent, like the game.
  const bool mixer_open = Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0;
  if (mixer_open) Mix_AllocateChannels(16);
#endif
  for (int i = 0; i < ImageCount; ++i) images[i] = load(image_paths[i]);
#if BARE_LOOP_SOUND
  if (mixer_open) {
    if (Mix_Music* theme = Mix_LoadMUS("Data/theme.mp3")) Mix_PlayMusic(theme, -1);
  }
#endif
  Level level{};
  if (in_level) {
    level = make_level();
    SDL_ShowCursor(SDL_DISABLE);
  }
  SDL_Event event;
  bool full = false;
  for (;;) {
    if (SDL_PollEvent(&event) == 1) {
      if (event.type == SDL_QUIT) std::exit(1);
      if (event.type == SDL_KEYUP && event.key.keysym.sym == SDLK_F10) {
        if (SDL_Surface* switched = SDL_SetVideoMode(width, height, depth, full ? 0 : SDL_FULLSCREEN)) {
          screen = switched;
          full = !full;
        }
      }
    }
    if (in_level) {
      draw_waiting_level(level);
      SDL_WarpMouse(static_cast<Uint16>(level.start_x), static_cast<Uint16>(level.start_y));
    } else {
      draw_title_menu();
    }
    if (SDL_Flip(screen) == -1) std::exit(1);
    SDL_Delay(frame_delay_ms);
  }
}
