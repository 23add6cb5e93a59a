// The screen tests' shared fixture: the test content loaded, and the exit report.
#include "screen_fixture.h"

#include <cstdio>
#include <cstdlib>

#include "maze/level.h"
#include "shell/assets.h"
#include "shell/startup.h"

namespace screens_test {

namespace {

// Loads fresh pictures for each test and frees them afterwards, turns lists of steps into the
// harness script, and builds the report that a death test's child prints and its parent matches.
void free_images() {
  for (const ImageFile& file : image_files) {
    SDL_FreeSurface(*file.slot);
    *file.slot = nullptr;
  }
}

}  // namespace

// Used on both sides of a death test, so the printed and the expected text cannot drift apart.
std::string exit_report(int frames, const std::string& screens, const std::string& sounds) {
  return "exit report: frames=" + std::to_string(frames) + "; screens=" + screens + "; sounds=" + sounds + ";";
}

// The handler reads the counters when the process exits, not when it is registered.
void report_at_exit() {
  std::atexit([] {
    std::fprintf(stderr, "%s\n", exit_report(harness::presented, screens_shown(), sounds_played()).c_str());
  });
}

void push_all(std::initializer_list<harness::Step> steps) {
  for (const harness::Step& step : steps) {
    if (step) {
      harness::push(*step);
    } else {
      harness::idle();
    }
  }
}

void push_all(const std::vector<harness::Step>& steps) {
  for (const harness::Step& step : steps) {
    if (step) {
      harness::push(*step);
    } else {
      harness::idle();
    }
  }
}

void ScreenTest::SetUp() {
  write_images(data);
  free_images();
  harness::start_game_display();
  // Comes after the display start, so that the start's own calls are not counted.
  harness::reset();
  harness::reset_game_state();
}

void ScreenTest::TearDown() {
  harness::reset_game_state();
  free_images();
}

}  // namespace screens_test
