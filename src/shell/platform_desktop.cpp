// The desktop backend: SDL does everything itself.
#include "shell/frame_loop.h"
#include "shell/platform.h"

void platform_sleep(Uint32 ms) {
  SDL_Delay(ms);
}

void platform_adapt_event(SDL_Event&) {}

void platform_display_mode(bool) {}

void warp_pointer(int x, int y) {
  SDL_WarpMouse(static_cast<Uint16>(x), static_cast<Uint16>(y));
}

void show_cursor(bool shown) {
  SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}
