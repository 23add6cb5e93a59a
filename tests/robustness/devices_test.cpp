// Missing devices: the real game binary with no display, and a full-screen switch that the display refuses.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "harness.h"
#include "robust_fixture.h"
#include "screens/main_menu.h"
#include "shell/startup.h"

namespace {

struct Ending {
  bool exited = false;   // false: still running after the time allowed, and killed
  int status = -1;
  std::string output;    // stdout and stderr together
};

// Runs the game binary in `folder` with DISPLAY removed and SDL_VIDEODRIVER set as given.
Ending run_game_binary(const std::string& folder, const char* video_driver) {
  const std::string binary = std::string(ORVANDEL_BINARY_DIR) + "/orvandel";
  const std::string output_file = folder + "/output.txt";
  const pid_t child = fork();
  if (child == 0) {
    unsetenv("DISPLAY");
    setenv("SDL_VIDEODRIVER", video_driver, 1);
    const int out = open(output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, STDOUT_FILENO);
    dup2(out, STDERR_FILENO);
    if (chdir(folder.c_str()) == 0) execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  Ending ending;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  int wait_status = 0;
  while (waitpid(child, &wait_status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &wait_status, 0);
      return ending;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ending.exited = WIFEXITED(wait_status);
  ending.status = ending.exited ? WEXITSTATUS(wait_status) : -1;
  FILE* f = std::fopen(output_file.c_str(), "r");
  if (f != nullptr) {
    char buffer[512];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) ending.output.append(buffer, n);
    std::fclose(f);
  }
  return ending;
}

struct DisplayCase {
  const char* name;
  const char* video_driver;
};

class NoDisplay : public ::testing::TestWithParam<DisplayCase> {};

// The display cannot come up: status 1 at once, without a word, and so without a window.
TEST_P(NoDisplay, TheGameEndsWithStatusOne) {
  ASSERT_EQ(access(ORVANDEL_BINARY_DIR "/orvandel", X_OK), 0) << "build the game binary first";
  harness::DataDir data;
  robust::write_images(data);
  const Ending ending = run_game_binary(data.root, GetParam().video_driver);
  ASSERT_TRUE(ending.exited) << "the game kept running without a display";
  EXPECT_EQ(ending.status, 1);
  EXPECT_EQ(ending.output, "");
}

INSTANTIATE_TEST_SUITE_P(Robustness, NoDisplay,
                         ::testing::Values(DisplayCase{"X11WithoutADisplay", "x11"},
                                           DisplayCase{"UnknownVideoDriver", "no-such-video-driver"}),
                         [](const ::testing::TestParamInfo<DisplayCase>& info) { return std::string(info.param.name); });

class FullScreenRefused : public ::testing::Test {
 protected:
  void SetUp() override {
    robust::write_images(data);
    harness::start_game_display();
    robust::fresh_start();
  }
  void TearDown() override { harness::reset_game_state(); }
  harness::DataDir data;
};

std::string video_modes() {
  std::string out;
  for (const harness::Call& c : harness::calls_of(harness::Call::SetVideoMode)) {
    out += (out.empty() ? "" : " ") + std::string(c.x & SDL_FULLSCREEN ? "full" : "window");
  }
  return out;
}

// The full-screen mode is refused: the window comes back, the menu goes on in it, and the
// next F10 tries full screen again.
TEST_F(FullScreenRefused, TheGameStaysInItsWindow) {
  harness::video_mode_failures = 1;
  harness::idle();
  harness::push(harness::key_up(SDLK_F10));
  harness::idle(2);
  ASSERT_TRUE(harness::run_until_spent([] { run_main_menu(); }));
  EXPECT_EQ(video_modes(), "full window");
  EXPECT_FALSE(fullscreen);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen, SDL_GetVideoSurface());
  EXPECT_EQ(screen->w, window_width);
  EXPECT_EQ(screen->h, window_height);
  EXPECT_EQ(harness::presented, 4);
  EXPECT_EQ(robust::screens_shown(), "title");

  harness::reset();
  harness::push(harness::key_up(SDLK_F10));
  ASSERT_TRUE(harness::run_until_spent([] { run_main_menu(); }));
  EXPECT_EQ(video_modes(), "full");
  EXPECT_TRUE(fullscreen);
}

// Neither the full screen nor the window comes back: there is no display left to draw on.
TEST_F(FullScreenRefused, AndTheWindowTooEndsTheGameWithStatusOne) {
  harness::video_mode_failures = 2;
  harness::push(harness::key_up(SDLK_F10));
  harness::idle();
  EXPECT_EXIT(harness::run_until_spent([] { run_main_menu(); }), ::testing::ExitedWithCode(1), "");
}

}  // namespace
