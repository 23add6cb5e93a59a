// The --wrap doubles of orvandel_bench: scripted polls, a flip that counts benchmark frames, no sleep.
#include "bench_wraps.h"

extern "C" SDL_Surface* __real_SDL_SetVideoMode(int w, int h, int bpp, Uint32 flags);

namespace bench {

benchmark::State* frame_state = nullptr;
Script poll_script;
bool frames_done = false;
int warps = 0;

}  // namespace bench

extern "C" {

// Outside a frame benchmark (start-up, load benchmarks) nothing is pending.
int __wrap_SDL_PollEvent(SDL_Event* e) {
  if (!bench::poll_script || e == nullptr) {
    return 0;
  }
  return bench::poll_script(*e) ? 1 : 0;
}

// The frame benchmarks hand out one event a poll with nothing queued behind it.
int __wrap_SDL_PeepEvents(SDL_Event*, int, SDL_eventaction action, Uint32) {
  return action == SDL_ADDEVENT ? -1 : 0;
}

// One benchmark iteration lasts from one presented frame to the next: the poll, the dispatch
// and the whole composition of a frame. The first call starts the clock.
int __wrap_SDL_Flip(SDL_Surface*) {
  if (bench::frame_state != nullptr && !bench::frame_state->KeepRunning()) {
    bench::frames_done = true;
    throw bench::FramesDone{};
  }
  return 0;
}

void __wrap_SDL_Delay(Uint32) {}

void __wrap_SDL_WarpMouse(Uint16, Uint16) { ++bench::warps; }

int __wrap_SDL_ShowCursor(int toggle) { return toggle == SDL_QUERY ? SDL_ENABLE : toggle; }

SDL_Surface* __wrap_SDL_SetVideoMode(int w, int h, int bpp, Uint32 flags) {
  return __real_SDL_SetVideoMode(w, h, bpp, flags);
}

}  // extern "C"
