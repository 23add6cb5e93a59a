// Brings up SDL, the window, its caption and the sound engine, in that order.
#include "shell/startup.h"

#include <cstdlib>

#include "sound/audio.h"

SDL_Surface* screen = nullptr;
bool fullscreen = false;

namespace {

// Closing SDL at exit gives a full-screen mode back to the desktop; it changes nothing of
// what the player sees of the game and the exit status stays 1.
void close_media() {
  SDL_Quit();
}

}  // namespace

bool init_system() {
  if (SDL_Init(SDL_INIT_EVERYTHING) == -1) {
    return false;
  }
  // The game sets no SDL timer: SDL_Delay and SDL_GetTicks work without the timer subsystem,
  // whose thread would otherwise wake about a thousand times a second for nothing.
  SDL_QuitSubSystem(SDL_INIT_TIMER);
  std::atexit(close_media);
  screen = SDL_SetVideoMode(window_width, window_height, window_depth, 0);
  if (screen == nullptr) {
    return false;
  }
  SDL_WM_SetCaption(window_caption, nullptr);
  create_sound_engine();
  return true;
}

void end_process() {
  std::exit(1);
}
