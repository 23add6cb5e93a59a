// SDL events as the window system would queue them, for scripts of tests and benchmarks.
#pragma once

#include <SDL.h>

namespace harness {

SDL_Event key_up(SDLKey key);
SDL_Event key_down(SDLKey key);
SDL_Event mouse_down(int x, int y, Uint8 button = SDL_BUTTON_LEFT);
SDL_Event mouse_up(int x, int y, Uint8 button = SDL_BUTTON_LEFT);
SDL_Event motion(int x, int y);
SDL_Event quit();

}  // namespace harness
