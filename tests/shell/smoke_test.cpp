// Start-up through the harness: the real init_system and load_assets under the dummy drivers.
#include <gtest/gtest.h>

#include "harness.h"
#include "shell/startup.h"

TEST(StartUp, OpensThe640x480Window) {
  harness::DataDir data;
  harness::start_game_display();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->w, 640);
  EXPECT_EQ(screen->h, 480);
  EXPECT_EQ(screen->format->BitsPerPixel, 32);
  EXPECT_FALSE(fullscreen);
}
