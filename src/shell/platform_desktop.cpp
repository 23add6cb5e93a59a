// The desktop backend (Linux and Windows): SDL 1.2 does everything itself.
#include "shell/platform.h"
#include "shell/sdl_pictures.h"

#include <csignal>

namespace {

constexpr int sdl_queue_slots = 128;   // SDL 1.2's event queue

// Set by SDL as it posts a quit request, before the post, which a full queue refuses. SDL
// posts one from its SIGINT and SIGTERM handlers too, hence the type.
volatile std::sig_atomic_t quit_posted = 0;
bool filter_set = false;

int SDLCALL note_quit(const SDL_Event* posted) {
  if (posted->type == SDL_QUIT) {
    quit_posted = 1;
  }
  return 1;   // every event goes on into the queue, when it has room
}

}  // namespace

bool platform_take_event(SDL_Event& into) {
  return SDL_PollEvent(&into) == 1;
}

// Nothing is pumped here: what is merged is what the frame's poll found queued.
bool platform_take_queued_motion(SDL_Event& into) {
  SDL_Event head;
  if (SDL_PeepEvents(&head, 1, SDL_PEEKEVENT, SDL_ALLEVENTS) != 1 || head.type != SDL_MOUSEMOTION) {
    return false;
  }
  return SDL_PeepEvents(&into, 1, SDL_GETEVENT, SDL_ALLEVENTS) == 1;
}

bool platform_quit_requested() {
  return quit_posted != 0;
}

int platform_queued_events() {
  SDL_Event waiting[sdl_queue_slots];
  const int count = SDL_PeepEvents(waiting, sdl_queue_slots, SDL_PEEKEVENT, SDL_ALLEVENTS);
  return count > 0 ? count : 0;
}

// The quit filter goes in once the first window is up: SDL 1.2 empties the queue when a
// filter is set, and there is nothing in it yet.
SDL_Surface* platform_set_display_mode(int width, int height, int depth, bool full_screen) {
  SDL_Surface* display = SDL_SetVideoMode(width, height, depth, full_screen ? SDL_FULLSCREEN : 0);
  if (display != nullptr && !filter_set) {
    SDL_SetEventFilter(note_quit);
    filter_set = true;
  }
  return display;
}

bool platform_full_screen_now(bool as_set) {
  return as_set;
}

bool platform_present(SDL_Surface* display) {
  return SDL_Flip(display) != -1;
}

void platform_warp_pointer(int x, int y) {
  SDL_WarpMouse(static_cast<Uint16>(x), static_cast<Uint16>(y));
}

void platform_show_cursor(bool shown) {
  SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

SDL_Surface* platform_decode_picture(const unsigned char* bytes, std::size_t size, const char* file_name) {
  return sdl_decode_picture(bytes, size, file_name);
}

SDL_Surface* platform_prepare_picture(SDL_Surface* loaded, Uint32 key_rgb) {
  return sdl_prepare_picture(loaded, key_rgb);
}

void platform_key_picture(SDL_Surface* picture, Uint32 key_rgb) {
  sdl_key_picture(picture, key_rgb);
}

void platform_free_picture(SDL_Surface* picture) {
  SDL_FreeSurface(picture);
}

void platform_sleep(Uint32 ms) {
  SDL_Delay(ms);
}
