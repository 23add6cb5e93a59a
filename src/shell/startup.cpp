// Brings up SDL, the window, its caption and the sound engine, in that order.
#include "shell/startup.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "shell/heap_settings.h"
#include "shell/platform.h"
#include "shell/presentation_hints.h"
#include "sound/audio.h"

SDL_Surface* screen = nullptr;
bool fullscreen = false;

namespace {

// Closing SDL at exit gives a full-screen mode back to the desktop; it changes nothing of
// what the player sees of the game and the exit status stays 1.
void close_media() {
  SDL_Quit();
}

// SDL_Init with the given subsystems, its video brought up first. SDL starts its timer
// subsystem, and with it a thread, before video; once a process has had a second thread,
// glibc locks its streams and its heap on every call, and the X input-method set-up inside
// SDL's video start-up reads the locale's Compose table a character at a time: with the
// thread there first, SDL's start-up took twice as long. Video that fails to come up here
// fails again in SDL_Init, whose result alone decides.
int init_video_first(Uint32 subsystems) {
  SDL_InitSubSystem(SDL_INIT_VIDEO);
  return SDL_Init(subsystems);
}

// SDL 1.2 over SDL 2 fails the whole SDL_Init when no audio device comes up, where classic
// SDL 1.2 brings up the rest and leaves the sound out. A machine without sound still gets the
// game: everything but audio, and the sound engine then finds no device and stays silent.
bool init_media_library() {
  if (init_video_first(SDL_INIT_EVERYTHING) != -1) return true;
  SDL_Quit();
  return init_video_first(SDL_INIT_EVERYTHING & ~SDL_INIT_AUDIO) != -1;
}

// Video drivers that SDL falls back to when there is no graphical display: classic SDL 1.2's
// text-mode ones, which draw the game as characters on a terminal, and SDL 2's "offscreen",
// which the SDL 1.2 layer over SDL 2 picks and which shows nothing at all. Neither is a window,
// so start-up fails as it does without a display. (The dummy driver, which shows nothing
// either, is only ever chosen on purpose.)
bool no_window_video() {
  char name[32] = "";
  if (SDL_VideoDriverName(name, sizeof name) == nullptr) return false;
  for (const char* fallback : {"aalib", "caca", "offscreen"}) {
    if (std::strcmp(name, fallback) == 0) return true;
  }
  return false;
}

}  // namespace

bool init_system_with_window(int width, int height) {
  keep_freed_pictures();
  choose_presentation();
  if (!init_media_library()) {
    return false;
  }
  // The game sets no SDL timer: SDL_Delay and SDL_GetTicks work without the timer subsystem,
  // whose thread would otherwise wake about a thousand times a second for nothing.
  SDL_QuitSubSystem(SDL_INIT_TIMER);
  std::atexit(close_media);
  if (no_window_video()) {
    return false;
  }
  screen = platform_set_display_mode(width, height, window_depth, false);
  if (screen == nullptr) {
    return false;
  }
  SDL_WM_SetCaption(window_caption, nullptr);
  create_sound_engine();
  return true;
}

bool init_system() {
  return init_system_with_window(window_width, window_height);
}

void end_process() {
  std::exit(1);
}
