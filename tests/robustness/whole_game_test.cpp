// A whole game through every screen with the real mixer: the run that tests/valgrind/run_memcheck.sh checks.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "harness.h"
#include "robust_fixture.h"
#include "sound/audio.h"

namespace {

TEST(WholeGame, ThroughEveryScreenWithTheRealMixer) {
  harness::DataDir data;
  robust::write_images(data);
  robust::write_slides(data, robust::Show::Opening, robust::numbers(1, 1));
  robust::write_slides(data, robust::Show::Ending, robust::numbers(1, 1));
  robust::write_levels(data, 1);
  robust::write_sounds(data);
  harness::start_game_display();
  const int surfaces_before = harness::live_pictures();
  for (const std::string& failure : robust::play_whole_game(true)) ADD_FAILURE() << failure;
  EXPECT_EQ(harness::live_pictures(), surfaces_before) << "pictures left alive";
  harness::reset_game_state();
}

}  // namespace

namespace {

// The game's own theme re-encoded by lame at other rates and channel counts, played under a
// whole game: the theme and the effects are resampled for the device while the game runs.
// The valgrind run checks this test too.
struct Reencoding {
  const char* what;
  const char* options;
};

const Reencoding reencodings[] = {
    {"48 kHz stereo", "--resample 48 -m s -b 160"},
    {"32 kHz stereo VBR", "--resample 32 -m s -V 4"},
    {"22.05 kHz mono", "--resample 22.05 -m m -b 64"},
    {"8 kHz mono", "--resample 8 -m m -b 24"},
};

TEST(WholeGame, WithTheGameThemeReencodedAtOtherRates) {
  harness::DataDir data;
  robust::write_images(data);
  robust::write_slides(data, "hardcore", 1, robust::opening_colour);
  robust::write_slides(data, "end", 1, robust::ending_colour);
  robust::write_levels(data, 1);
  robust::write_sounds(data);
  const std::string lame = std::string("'") + ORVANDEL_LAME + "' --quiet ";
  const std::string source = data.root + "/theme-decoded.wav";
  ASSERT_EQ(std::system((lame + "--decode '" ORVANDEL_BINARY_DIR "/Data/theme.mp3' '" + source + "'").c_str()), 0);
  harness::start_game_display();
  ASSERT_TRUE(sound_engine);
  for (const Reencoding& r : reencodings) {
    const std::string command = lame + r.options + " '" + source + "' '" + data.path("theme.mp3") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    for (const std::string& failure : robust::play_whole_game(true)) ADD_FAILURE() << r.what << ": " << failure;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));   // the mixer plays on its own thread
    harness::reset_game_state();
  }
}

}  // namespace
