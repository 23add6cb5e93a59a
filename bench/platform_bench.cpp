// The benchmarks' platform backend: scripted polls, a present that counts benchmark frames, no sleep.
#include "platform_bench.h"
#include "shell/platform.h"
#include "shell/sdl_pictures.h"

namespace bench {

benchmark::State* frame_state = nullptr;
Script poll_script;
bool frames_done = false;
int warps = 0;

}  // namespace bench

// Outside a frame benchmark (start-up, load benchmarks) nothing is pending.
bool platform_take_event(SDL_Event& into) {
  return bench::poll_script && bench::poll_script(into);
}

// The frame benchmarks hand out one event a poll with nothing queued behind it.
bool platform_take_queued_motion(SDL_Event&) { return false; }

// The benchmarks' polls hand out one event each and nothing waits behind them.
bool platform_quit_requested() { return false; }

int platform_queued_events() { return 0; }

SDL_Surface* platform_set_display_mode(int width, int height, int depth, bool full_screen) {
  return SDL_SetVideoMode(width, height, depth, full_screen ? SDL_FULLSCREEN : 0);
}

bool platform_full_screen_now(bool as_set) { return as_set; }

// One benchmark iteration lasts from one presented frame to the next: the poll, the dispatch
// and the whole composition of a frame. The first call starts the clock.
bool platform_present(SDL_Surface*) {
  if (bench::frame_state != nullptr && !bench::frame_state->KeepRunning()) {
    bench::frames_done = true;
    throw bench::FramesDone{};
  }
  return true;
}

void platform_warp_pointer(int, int) { ++bench::warps; }

void platform_show_cursor(bool) {}

SDL_Surface* platform_decode_picture(const unsigned char* bytes, std::size_t size, const char* file_name) {
  return sdl_decode_picture(bytes, size, file_name);
}

SDL_Surface* platform_prepare_picture(SDL_Surface* loaded, Uint32 key_rgb) { return sdl_prepare_picture(loaded, key_rgb); }

void platform_key_picture(SDL_Surface* picture, Uint32 key_rgb) { sdl_key_picture(picture, key_rgb); }

void platform_free_picture(SDL_Surface* picture) { SDL_FreeSurface(picture); }

void platform_sleep(Uint32) {}
