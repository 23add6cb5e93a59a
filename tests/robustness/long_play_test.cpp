// Long play: 1,000 levels entered and left by goal, crash and Esc, and 200 slide shows, with memory flat.
#include <gtest/gtest.h>
#include <malloc.h>

#include "harness.h"
#include "maze/game_run.h"
#include "maze/level.h"
#include "maze/level_picture.h"
#include "robust_fixture.h"
#include "sound/mixer.h"
#include "screens/slide_show.h"
#include "shell/assets.h"
#include "sound/audio.h"

namespace {

using robust::goal_step;
using robust::start_centre;
using robust::wall_step;

constexpr int levels = 9;

// Heap bytes in use (small blocks and mapped ones). Under AddressSanitizer this reads 0: there
// the count of live surfaces is the measure.
std::size_t heap_in_use() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

void push_goal() {
  harness::push(harness::mouse_up(start_centre.x, start_centre.y));
  harness::push(harness::motion(goal_step.x, goal_step.y));
}

void push_crash() {
  harness::push(harness::mouse_up(start_centre.x, start_centre.y));
  harness::push(harness::motion(wall_step.x, wall_step.y));
}

// One game run: all nine levels to their goals and the one-slide ending, or level 1 left by
// Esc, or level 1 lost by three crashes. Returns the levels it loaded.
int play_run(int kind) {
  int loaded = 1;
  switch (kind) {
    case 0:
      for (int i = 0; i < levels; ++i) push_goal();
      harness::click(robust::present_a.x, robust::present_a.y);
      loaded = levels;
      break;
    case 1:
      harness::idle();
      harness::push(harness::key_up(SDLK_ESCAPE));
      break;
    default:
      for (int i = 0; i < 3; ++i) push_crash();
      break;
  }
  const bool spent = harness::run_until_spent([] { run_game(run_end_slides); });
  EXPECT_FALSE(spent) << "run kind " << kind << " waited for more input";
  EXPECT_EQ(harness::steps_left(), 0u) << "run kind " << kind << " ended early";
  harness::calls.clear();   // the harness's own record would grow the heap with every run
  return loaded;
}

class LongPlay : public ::testing::Test {
 protected:
  void SetUp() override {
    robust::write_images(data);
    robust::write_levels(data, levels);
    robust::write_slides(data, robust::Show::Ending, robust::numbers(1, 1));
    robust::write_slides(data, robust::Show::Opening, robust::numbers(1, 2));
    robust::write_sounds(data);
    harness::start_game_display();
    robust::fresh_start();
    harness::keep_frames = false;
    harness::real_sound = true;   // through the real mixer: effects must not be decoded per play
  }
  void TearDown() override { harness::reset_game_state(); }
  harness::DataDir data;
};

TEST_F(LongPlay, AThousandLevelsAndTwoHundredShowsLeaveNothingBehind) {
  ASSERT_TRUE(sound_engine);
  // A first round warms up what is made once: the effects, SDL's and the mixer's own buffers.
  play_run(0);
  play_run(2);
  const int surfaces_before = harness::live_pictures();
  const int decodes_before = mixer_effect_decodes();
  const std::size_t heap_before = heap_in_use();

  int loads = 0;
  int shows = 0;
  for (int round = 0; loads < 1000; ++round) {
    const int kind = round % 4 == 0 ? 0 : round % 4 == 1 ? 1 : 2;   // 9 levels, then 1 and 1, ...
    loads += play_run(kind);
    shows += kind == 0 ? 1 : 0;
    EXPECT_EQ(level_picture, nullptr);
    EXPECT_TRUE(harness::cursor_visible);
  }
  while (shows < 200) {
    // The opening show of two slides, left by Esc on its second: the game run never starts.
    harness::click(robust::present_a.x, robust::present_a.y);
    harness::push(harness::key_up(SDLK_ESCAPE));
    EXPECT_FALSE(harness::run_until_spent([] { run_intro_slides(); }));
    EXPECT_EQ(slide_image, nullptr);
    harness::calls.clear();
    ++shows;
  }
  EXPECT_GE(loads, 1000);
  EXPECT_EQ(harness::live_pictures(), surfaces_before) << "pictures left alive";
  EXPECT_EQ(mixer_effect_decodes(), decodes_before) << "effects decoded again";
  const std::size_t heap_after = heap_in_use();
  EXPECT_LT(heap_after, heap_before + 1024 * 1024) << "heap grew from " << heap_before << " to " << heap_after;
  EXPECT_GE(surfaces_before, 10) << "the count misses the game's own ten pictures";
}

}  // namespace
