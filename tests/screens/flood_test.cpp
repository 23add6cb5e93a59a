// A click flood through SDL 1.2's bounded queue: a close request and the exit button still end the game at once.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "case_names.h"
#include "screen_fixture.h"
#include "screens/main_menu.h"

namespace screens_test {
namespace {

constexpr int frame_ms = 11;         // a frame: the 10 ms sleep and the work
constexpr int flood_frames = 60;     // frames of clicks; the way out comes with frame way_out_frame's batch
constexpr int way_out_frame = 30;
constexpr int late_frames = 2;       // how many frames after its arrival the way out may take

enum class WayOut { CloseRequest, ExitButton };

struct FloodCase {
  const char* name;
  int events_per_second;   // presses and releases in turn
  Point at;                // where the flood clicks
  WayOut way_out;
};

const FloodCase flood_cases[] = {
    {"a close request behind 1000 events a second", 1000, nowhere, WayOut::CloseRequest},
    {"a close request behind 10,000 events a second", 10000, nowhere, WayOut::CloseRequest},
    {"the exit button behind 1000 events a second", 1000, nowhere, WayOut::ExitButton},
    {"the exit button behind 10,000 events a second", 10000, nowhere, WayOut::ExitButton},
    // Every release there runs the icon's action, many in one frame.
    {"the exit button behind 10,000 events a second on the sound icon", 10000, menu_icon, WayOut::ExitButton},
};

void PrintTo(const FloodCase& c, std::ostream* out) { *out << c.name; }

class Flood : public ScreenTest, public ::testing::WithParamInterface<FloodCase> {};

// The frames presented before the end: up to the way out's arrival, and at most a frame or two more.
std::string ended_in_time() {
  std::string frames;
  for (int f = way_out_frame; f <= way_out_frame + late_frames; ++f) frames += (frames.empty() ? "" : "|") + std::to_string(f);
  return "exit report: frames=(" + frames + ");";
}

// 1000 and 10,000 events a second are 11 and 110 a frame, which fill SDL's 127 places within
// a few frames when the game takes one a frame.
TEST_P(Flood, TheWayOutIsNeitherLostNorLate) {
  const FloodCase& c = GetParam();
  EXPECT_EXIT(
      {
        report_at_exit();
        harness::bounded_queue(harness::sdl_queue_limit);
        const int per_frame = c.events_per_second * frame_ms / 1000;
        for (int frame = 0; frame < flood_frames; ++frame) {
          std::vector<SDL_Event> batch;
          for (int i = 0; i < per_frame; ++i) {
            batch.push_back(i % 2 == 0 ? harness::mouse_down(c.at.x, c.at.y) : harness::mouse_up(c.at.x, c.at.y));
          }
          if (frame == way_out_frame && c.way_out == WayOut::CloseRequest) batch.push_back(harness::quit());
          if (frame == way_out_frame && c.way_out == WayOut::ExitButton) {
            batch.push_back(harness::mouse_down(menu_b.x, menu_b.y));
            batch.push_back(harness::mouse_up(menu_b.x, menu_b.y));
          }
          harness::arrive(batch);
        }
        harness::run_until_spent([] { run_main_menu(); });
        std::fprintf(stderr, "the flood ran out after %d frames, %d events dropped\n", harness::presented,
                     harness::events_dropped);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(1), ended_in_time());
}

INSTANTIATE_TEST_SUITE_P(Floods, Flood, ::testing::ValuesIn(flood_cases), harness::CaseName());

// Below the crowded mark a burst keeps to one event a frame, as a hand's clicks do: seven clicks
// on the sound icon arriving at once switch the music in frames 1, 3, 5, ... (each press
// takes a frame, each release the next).
class CalmBurst : public ScreenTest {};

TEST_F(CalmBurst, KeepsToOneEventAFrame) {
  harness::bounded_queue(harness::sdl_queue_limit);
  constexpr int clicks = 7;   // 14 events: fewer than crowded_queue wait behind the first
  std::vector<SDL_Event> burst;
  for (int i = 0; i < clicks; ++i) {
    burst.push_back(harness::mouse_down(menu_icon.x, menu_icon.y));
    burst.push_back(harness::mouse_up(menu_icon.x, menu_icon.y));
  }
  harness::arrive(burst);
  EXPECT_TRUE(harness::run_until_spent([] { run_main_menu(); }));
  std::vector<int> switched;
  for (const harness::Call& call : harness::calls) {
    if (call.kind == harness::Call::Theme || call.kind == harness::Call::StopTheme) switched.push_back(call.frame);
  }
  // The title's own theme start comes first, before its first frame.
  ASSERT_EQ(switched.size(), 1u + clicks);
  for (int i = 1; i <= clicks; ++i) EXPECT_EQ(switched[i], 2 * i - 1) << "switch " << i;
  EXPECT_EQ(harness::events_dropped, 0);
}

}  // namespace
}  // namespace screens_test
