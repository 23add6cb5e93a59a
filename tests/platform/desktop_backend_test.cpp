// The desktop backend against SDL's real event queue: motion merging as take_event does it, with events pushed under the dummy driver.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "case_names.h"
#include "events.h"
#include "shell/frame_loop.h"
#include "shell/platform.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

// What one take_event gave, in words: "m x,y x,y" for motion with every merged position,
// "d x,y" / "u x,y" for a press or release, "k" for a key, "-" for nothing.
std::string take() {
  if (!take_event()) return "-";
  switch (event.type) {
    case SDL_MOUSEMOTION: {
      std::string out = "m";
      for (std::size_t i = 0; i < merged_motion.count; ++i) {
        out += " " + std::to_string(merged_motion.points[i].x) + "," + std::to_string(merged_motion.points[i].y);
      }
      return out;
    }
    case SDL_MOUSEBUTTONDOWN: return "d " + std::to_string(event.button.x) + "," + std::to_string(event.button.y);
    case SDL_MOUSEBUTTONUP: return "u " + std::to_string(event.button.x) + "," + std::to_string(event.button.y);
    case SDL_KEYUP:
    case SDL_KEYDOWN: return "k";
    default: return "other";
  }
}

class DesktopBackend : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    ASSERT_NE(platform_set_display_mode(64, 48, 32, false), nullptr) << SDL_GetError();
  }
  static void TearDownTestSuite() { SDL_Quit(); }
  void SetUp() override {
    SDL_Event e;
    while (SDL_PollEvent(&e) == 1) {
    }
  }
  static void push_all(std::vector<SDL_Event> events) {
    for (SDL_Event& e : events) ASSERT_EQ(SDL_PushEvent(&e), 0);
  }
};

struct QueueCase {
  const char* name;
  std::vector<SDL_Event> queued;
  std::vector<std::string> takes;   // what each take_event gives, in order, the last "-"
};

void PrintTo(const QueueCase& c, std::ostream* os) { *os << c.name; }

class DesktopQueue : public DesktopBackend, public ::testing::WithParamInterface<QueueCase> {};

TEST_P(DesktopQueue, TakeEventMergesTheMotionAtTheHeadOnly) {
  push_all(GetParam().queued);
  for (const std::string& want : GetParam().takes) EXPECT_EQ(take(), want);
}

using harness::motion;
using harness::mouse_down;
using harness::mouse_up;

INSTANTIATE_TEST_SUITE_P(
    Cases, DesktopQueue,
    ::testing::Values(
        QueueCase{"ABurstIsOneTake", {motion(1, 1), motion(2, 2), motion(3, 3)}, {"m 1,1 2,2 3,3", "-"}},
        QueueCase{"APressSplitsTheBurstInOrder",
                  {motion(1, 1), motion(2, 2), mouse_down(2, 2), motion(3, 3), mouse_up(3, 3)},
                  {"m 1,1 2,2", "d 2,2", "m 3,3", "u 3,3", "-"}},
        QueueCase{"KeysAndButtonsKeepATakeEach",
                  {harness::key_down(SDLK_a), harness::key_up(SDLK_a), mouse_down(5, 5), motion(6, 6)},
                  {"k", "k", "d 5,5", "m 6,6", "-"}}),
    harness::CaseName());

// A queue filled with motion up to SDL's limit is taken at most merged_motion_capacity
// positions a frame, every position once and in order, and a press queued after it comes next.
TEST_F(DesktopBackend, AFullQueueOfMotionIsTakenInOrderAndNothingIsLost) {
  constexpr int most = 1000;   // the SDL 1.2 layer over SDL 2 has a larger queue than 128
  int pushed = 0;
  while (pushed < most) {
    SDL_Event e = harness::motion(pushed % 64, pushed / 64);
    if (SDL_PushEvent(&e) != 0) break;
    ++pushed;
  }
  ASSERT_GT(pushed, 1);
  SDL_Event press = harness::mouse_down(1, 1);
  const bool press_queued = SDL_PushEvent(&press) == 0;
  int seen = 0;
  for (int frame = 0; frame < most && seen < pushed; ++frame) {
    ASSERT_TRUE(take_event());
    ASSERT_EQ(event.type, SDL_MOUSEMOTION);
    ASSERT_LE(merged_motion.count, merged_motion_capacity);
    for (std::size_t i = 0; i < merged_motion.count; ++i, ++seen) {
      ASSERT_EQ(merged_motion.points[i].x, seen % 64);
      ASSERT_EQ(merged_motion.points[i].y, seen / 64);
    }
  }
  EXPECT_EQ(seen, pushed);
  if (press_queued) {
    EXPECT_EQ(take(), "d 1,1");
  }
  EXPECT_EQ(take(), "-");
}

// A close request that finds SDL's queue full is dropped by SDL, and the window system sends
// no second one: it still ends the process at the next take_event, with status 1. SDL posts
// a request for SIGTERM just as for a window's close, through the same call.
TEST_F(DesktopBackend, AQuitRequestThatAFullQueueDropsStillEndsTheGame) {
  EXPECT_EXIT(
      {
        int pushed = 0;
        SDL_Event click = harness::mouse_down(1, 1);
        while (pushed < 100000 && SDL_PushEvent(&click) == 0) ++pushed;
        std::raise(SIGTERM);
        take_event();
        std::fprintf(stderr, "still running after %d queued events\n", pushed);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(1), "");
}

// SDL's pump passes every event it posts through the filter, then into its queue when there
// is room. One pump can bring more than the queue holds (a click flood under Wine does): the
// backend keeps what SDL's queue refuses, behind what it holds, so nothing is lost or reordered.
// Posted here as SDL's pump posts them: the filter first, then the queue.
TEST_F(DesktopBackend, EventsAFullQueueRefusesAreKeptInOrderBehindIt) {
  SDL_EventFilter filter = SDL_GetEventFilter();
  ASSERT_NE(filter, nullptr);
  constexpr int posted = 3000;
  for (int i = 0; i < posted; ++i) {
    SDL_Event e = i % 2 == 0 ? harness::mouse_down(i % 600, 1 + i / 600) : harness::mouse_up(i % 600, 1 + i / 600);
    if (filter(&e) == 1) SDL_PushEvent(&e);
  }
  EXPECT_GE(platform_queued_events(), posted);
  for (int i = 0; i < posted; ++i) {
    const std::string want = std::string(i % 2 == 0 ? "d " : "u ") + std::to_string(i % 600) + "," + std::to_string(1 + i / 600);
    ASSERT_EQ(take(), want) << "event " << i;
  }
  EXPECT_EQ(take(), "-");
  EXPECT_EQ(platform_queued_events(), 0);
}

// Motion kept behind a full queue merges as motion in SDL's queue does.
TEST_F(DesktopBackend, KeptMotionMergesUpToTheNextPress) {
  SDL_EventFilter filter = SDL_GetEventFilter();
  ASSERT_NE(filter, nullptr);
  SDL_Event fill = harness::key_down(SDLK_a);
  int pushed = 0;
  while (pushed < 127 && SDL_PushEvent(&fill) == 0) ++pushed;
  std::vector<SDL_Event> later = {motion(1, 1), motion(2, 2), mouse_down(2, 2), motion(3, 3)};
  for (SDL_Event& e : later) {
    if (filter(&e) == 1) SDL_PushEvent(&e);
  }
  for (int i = 0; i < pushed; ++i) ASSERT_EQ(take(), "k");
  EXPECT_EQ(take(), "m 1,1 2,2");
  EXPECT_EQ(take(), "d 2,2");
  EXPECT_EQ(take(), "m 3,3");
  EXPECT_EQ(take(), "-");
}

}  // namespace
