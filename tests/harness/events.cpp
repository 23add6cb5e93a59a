// SDL events as the window system would queue them.
#include "events.h"

namespace harness {

// Builds SDL events by value from a zeroed structure, filling in the type and the key, button or
// position that belongs to it; queueing them is left to the caller. Press and release share one
// builder: key_down starts from key_up and mouse_up from mouse_down, and each overwrites only type
// and state.
SDL_Event key_up(SDLKey key) {
  SDL_Event e{};
  e.type = SDL_KEYUP;
  e.key.type = SDL_KEYUP;
  e.key.state = SDL_RELEASED;
  e.key.keysym.sym = key;
  return e;
}

SDL_Event key_down(SDLKey key) {
  SDL_Event e = key_up(key);
  e.type = SDL_KEYDOWN;
  e.key.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  return e;
}

SDL_Event mouse_down(int x, int y, Uint8 button) {
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = button;
  e.button.state = SDL_PRESSED;
  e.button.x = static_cast<Uint16>(x);
  e.button.y = static_cast<Uint16>(y);
  return e;
}

SDL_Event mouse_up(int x, int y, Uint8 button) {
  SDL_Event e = mouse_down(x, y, button);
  e.type = SDL_MOUSEBUTTONUP;
  e.button.type = SDL_MOUSEBUTTONUP;
  e.button.state = SDL_RELEASED;
  return e;
}

SDL_Event motion(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.type = SDL_MOUSEMOTION;
  // The relative movement, xrel and yrel, stays zero.
  e.motion.x = static_cast<Uint16>(x);
  e.motion.y = static_cast<Uint16>(y);
  return e;
}

SDL_Event quit() {
  SDL_Event e{};
  e.type = SDL_QUIT;
  return e;
}

}  // namespace harness
