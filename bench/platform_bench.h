// The benchmarks' platform backend (platform_bench.cpp), which drives the real screen loops frame by frame, without the sleep.
//
// Presenting ends one timed frame (it asks the benchmark's State whether to go on, and unwinds
// the screen loop with FramesDone when it says no), the sleep and the pointer and cursor calls
// do nothing, and the event poll hands out whatever the benchmark's script says. Pictures and
// display modes are SDL's own. The sounds stay silent, as the mixer thread would only add noise
// to the timings: the bench links the recording sound backend with no listener, the null sound
// driver.
#pragma once

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <functional>

#include "events.h"

namespace bench {

// Thrown out of the present once the benchmark has its iterations.
struct FramesDone {};

// The next poll's event: return true with the event filled in, or false for "nothing pending".
using Script = std::function<bool(SDL_Event&)>;

// Runs a screen function (which loops until FramesDone unwinds it) with one frame a
// benchmark iteration: the frame before the first timed one warms every blit up.
template <typename Screen>
void run_frames(benchmark::State& state, const Script& script, Screen&& screen_function);

// Pointer warps seen since the last reset: a moving frame of the game run makes none.
extern int warps;

// Internals of run_frames. frames_done is set when the State has all its iterations.
extern benchmark::State* frame_state;
extern Script poll_script;
extern bool frames_done;

template <typename Screen>
void run_frames(benchmark::State& state, const Script& script, Screen&& screen_function) {
  frame_state = &state;
  poll_script = script;
  frames_done = false;
  warps = 0;
  try {
    screen_function();
  } catch (const FramesDone&) {
  }
  frame_state = nullptr;
  poll_script = nullptr;
  if (!frames_done) {
    // The screen returned by itself (content missing?): no frame of it can be measured.
    state.SkipWithError("the screen returned before its frames were measured");
    while (state.KeepRunning()) {
    }
  }
}

}  // namespace bench
