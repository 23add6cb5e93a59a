// The desktop backend (Linux and Windows): SDL 1.2 draws, presents and sleeps; an event filter
// keeps in order what SDL's 127-event queue has no room for, so a flood loses no quit or release.
#include "shell/platform.h"
#include "shell/sdl_pictures.h"

#include <csignal>

namespace {

constexpr int sdl_queue_slots = 128;   // SDL 1.2's event queue: one slot always stays free

// Set by SDL as it posts a quit request, before the post, which a full queue refuses. SDL
// posts one from its SIGINT and SIGTERM handlers too, hence the type.
volatile std::sig_atomic_t quit_posted = 0;
bool filter_set = false;

// The events that SDL's queue had no room for, in order, behind those it holds. SDL's pump
// takes everything the window system has waiting at once, and under a click flood (or a
// window system slower than the flood, as Wine is) one pump can bring far more than the queue
// holds: the rest would be dropped, the exit button's release among them. Once one event
// waits here, every later one queues behind it, so the order stays as posted. Bounded: a
// flood beyond it loses its newest events, as SDL alone would.
constexpr int overflow_slots = 16384;
SDL_Event overflow[overflow_slots];
int overflow_head = 0;
int overflow_count = 0;
SDL_mutex* overflow_lock = nullptr;   // SDL may post from another thread on some stacks

int sdl_queued() {
  SDL_Event waiting[sdl_queue_slots];
  const int count = SDL_PeepEvents(waiting, sdl_queue_slots, SDL_PEEKEVENT, SDL_ALLEVENTS);
  return count > 0 ? count : 0;
}

int SDLCALL keep_posted(const SDL_Event* posted) {
  if (posted->type == SDL_QUIT) {   // noted at once: this may run in a signal handler
    quit_posted = 1;
    return 1;
  }
  SDL_mutexP(overflow_lock);
  const bool queue_it = overflow_count == 0 && sdl_queued() < sdl_queue_slots - 1;
  if (!queue_it && overflow_count < overflow_slots) {
    overflow[(overflow_head + overflow_count) % overflow_slots] = *posted;
    ++overflow_count;
  }
  SDL_mutexV(overflow_lock);
  return queue_it ? 1 : 0;
}

// The oldest kept event, when SDL's own queue is empty and its type is wanted (0: any type).
bool take_overflow(SDL_Event& into, Uint8 only_type) {
  SDL_mutexP(overflow_lock);
  const bool took = overflow_count > 0 && (only_type == 0 || overflow[overflow_head].type == only_type);
  if (took) {
    into = overflow[overflow_head];
    overflow_head = (overflow_head + 1) % overflow_slots;
    --overflow_count;
  }
  SDL_mutexV(overflow_lock);
  return took;
}

}  // namespace

// SDL's queue holds the older events, the overflow the newer ones.
bool platform_take_event(SDL_Event& into) {
  return SDL_PollEvent(&into) == 1 || take_overflow(into, 0);
}

// Nothing is pumped here: what is merged is what the frame's poll found queued.
bool platform_take_queued_motion(SDL_Event& into) {
  SDL_Event head;
  if (SDL_PeepEvents(&head, 1, SDL_PEEKEVENT, SDL_ALLEVENTS) == 1) {
    return head.type == SDL_MOUSEMOTION && SDL_PeepEvents(&into, 1, SDL_GETEVENT, SDL_ALLEVENTS) == 1;
  }
  return take_overflow(into, SDL_MOUSEMOTION);
}

bool platform_quit_requested() {
  return quit_posted != 0;
}

int platform_queued_events() {
  SDL_mutexP(overflow_lock);
  const int kept = overflow_count;
  SDL_mutexV(overflow_lock);
  return sdl_queued() + kept;
}

// The filter goes in once the first window is up: SDL 1.2 empties the queue when a filter is
// set, and there is nothing in it yet.
SDL_Surface* platform_set_display_mode(int width, int height, int depth, bool full_screen) {
  SDL_Surface* display = SDL_SetVideoMode(width, height, depth, full_screen ? SDL_FULLSCREEN : 0);
  if (display != nullptr && !filter_set) {
    overflow_lock = SDL_CreateMutex();
    SDL_SetEventFilter(keep_posted);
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
