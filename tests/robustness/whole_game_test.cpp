// A whole game through every screen with the real mixer: the run that tests/valgrind/run_memcheck.sh checks.
#include <gtest/gtest.h>

#include "harness.h"
#include "robust_fixture.h"

namespace {

TEST(WholeGame, ThroughEveryScreenWithTheRealMixer) {
  harness::DataDir data;
  robust::write_images(data);
  robust::write_slides(data, robust::Show::Opening, robust::numbers(1, 1));
  robust::write_slides(data, robust::Show::Ending, robust::numbers(1, 1));
  robust::write_levels(data, 1);
  robust::write_sounds(data);
  harness::start_game_display();
  const int surfaces_before = robust::live_surfaces();
  for (const std::string& failure : robust::play_whole_game(true)) ADD_FAILURE() << failure;
  EXPECT_EQ(robust::live_surfaces(), surfaces_before) << "surfaces left alive";
  harness::reset_game_state();
}

}  // namespace
