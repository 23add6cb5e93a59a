// The desktop backend: SDL does everything itself.
#include "shell/frame_loop.h"
#include "shell/platform.h"

void platform_sleep(Uint32 ms) {
  SDL_Delay(ms);
}

void platform_adapt_event(SDL_Event&) {}

// Nothing is pumped here: what is merged is what the frame's poll found queued.
bool platform_take_queued_motion(SDL_Event& into) {
  SDL_Event head;
  if (SDL_PeepEvents(&head, 1, SDL_PEEKEVENT, SDL_ALLEVENTS) != 1 || head.type != SDL_MOUSEMOTION) {
    return false;
  }
  return SDL_PeepEvents(&into, 1, SDL_GETEVENT, SDL_ALLEVENTS) == 1;
}

void platform_display_mode(bool) {}

void warp_pointer(int x, int y) {
  SDL_WarpMouse(static_cast<Uint16>(x), static_cast<Uint16>(y));
}

void show_cursor(bool shown) {
  SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}
