// A regular file where the Data folder should be: nothing loads, and the game goes on through every screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "harness.h"
#include "robust_fixture.h"
#include "screens/main_menu.h"
#include "shell/assets.h"

namespace {

TEST(DataFolder, ARegularFileInItsPlaceLeavesNothingToLoadAndTheGameGoesOn) {
  harness::DataDir data;
  std::filesystem::remove(data.root + "/Data");
  std::ofstream(data.root + "/Data") << "sobooooooooooooo\n";
  harness::start_game_display();
  for (const ImageFile& file : image_files) EXPECT_EQ(*file.slot, nullptr) << file.path;
  robust::fresh_start();
  robust::paint_marker();
  harness::idle();
  harness::click(robust::menu_a.x, robust::menu_a.y);
  harness::click(robust::present_a.x, robust::present_a.y);      // no level 1: the ending, with no slide
  harness::click(robust::menu_a.x, robust::menu_a.y);
  harness::click(robust::present_b.x, robust::present_b.y);  // no slide, no level, no ending slide
  harness::idle();
  ASSERT_TRUE(harness::run_until_spent([] { run_main_menu(); }));
  EXPECT_EQ(robust::screens_shown(), "marker") << "something was drawn";
  EXPECT_EQ(robust::sounds_played(), "theme click click click click");
  EXPECT_TRUE(harness::calls_of(harness::Call::ShowCursor).empty()) << "a level was played";
  EXPECT_EQ(harness::steps_left(), 0u);
}

}  // namespace
