// Start-up: the window and its caption, the two ways start-up fails, and a game without Data.
#include <SDL_mixer.h>
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "case_names.h"
#include "content_fixture.h"
#include "harness.h"
#include "screens/main_menu.h"
#include "shell/assets.h"
#include "shell/presentation_hints.h"
#include "shell/startup.h"
#include "sound/audio.h"


namespace {

int thread_count() {
  int n = 0;
  if (DIR* tasks = opendir("/proc/self/task")) {
    while (const dirent* entry = readdir(tasks)) n += entry->d_name[0] != '.' ? 1 : 0;
    closedir(tasks);
  }
  return n;
}

TEST(StartUp, OpensTheCaptionedWindowAndTheMixer) {
  harness::DataDir data;
  harness::start_game_display();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen, SDL_GetVideoSurface());
  EXPECT_EQ(screen->w, 640);
  EXPECT_EQ(screen->h, 480);
  EXPECT_EQ(screen->format->BitsPerPixel, 32);
  EXPECT_EQ(screen->flags & SDL_FULLSCREEN, 0u);
  EXPECT_FALSE(fullscreen);
  char* caption = nullptr;
  char* icon_caption = nullptr;
  SDL_WM_GetCaption(&caption, &icon_caption);
  ASSERT_NE(caption, nullptr);
  EXPECT_STREQ(caption, "Orvandel");
  EXPECT_EQ(icon_caption, nullptr);
  EXPECT_TRUE(sound_engine) << "the dummy audio driver is a usable device";
}

// The real game binary, started where SDL cannot come up or has no window to offer, with an
// empty Data (so nothing but SDL can be at fault) or with the test content: without a
// display, SDL falls back to drivers that draw characters on a terminal (classic SDL 1.2) or
// draw nowhere (the SDL 1.2 layer over SDL 2). Each time: status 1, and
// not a word on stdout or stderr (the game shows no message). A text-mode driver may leave the
// codes with which it takes over and gives back the terminal, but no picture. The time limit
// turns a game that runs on into a failure instead of a hang.
struct NoMediaCase {
  const char* name;
  const char* environment;
  bool terminal_codes;   // the output may hold terminal control codes
  bool with_content;     // the ten test pictures in Data, else an empty Data
};

// What is left of a terminal's output without its control codes and white space.
std::string without_terminal_codes(const std::string& out) {
  std::string text;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(out[i]);
    if (c == 0x1B && i + 1 < out.size()) {
      const char kind = out[++i];
      if (kind == '[') {   // CSI: parameters up to a final byte from @ to ~
        while (i + 1 < out.size() && !(out[i + 1] >= '@' && out[i + 1] <= '~')) ++i;
        ++i;
      } else if (kind == ']') {   // OSC: up to BEL or ESC backslash
        while (i + 1 < out.size() && out[i + 1] != '\a' && out[i + 1] != 0x1B) ++i;
        ++i;
        if (i < out.size() && out[i] == 0x1B) ++i;
      } else if (kind == '(' || kind == ')') {
        ++i;   // character set choice: one more byte
      }
    } else if (c > ' ' && c != 0x7F) {
      text.push_back(static_cast<char>(c));
    }
  }
  return text;
}

void PrintTo(const NoMediaCase& c, std::ostream* os) { *os << c.name; }

class StartUpFailure : public ::testing::TestWithParam<NoMediaCase> {};

TEST_P(StartUpFailure, GameBinaryEndsWithStatus1AndSaysNothing) {
  harness::DataDir data;
  if (GetParam().with_content) content::write_images(data);
  const std::string output = data.root + "/output.txt";
  // A runtime folder keeps SDL 2's Wayland probe from complaining on stderr without one.
  const std::string command = std::string("env ") + GetParam().environment + " XDG_RUNTIME_DIR='" + data.root +
                              "' timeout 30 '" + ORVANDEL_BINARY_DIR +
                              "/orvandel' >'" + output + "' 2>&1 </dev/null";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status)) << "raw status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 1) << "124: still running after 30 s";
  std::ifstream in(output);
  std::stringstream said;
  said << in.rdbuf();
  EXPECT_EQ(GetParam().terminal_codes ? without_terminal_codes(said.str()) : said.str(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartUpFailure,
    ::testing::Values(NoMediaCase{"UnknownVideoDriver", "SDL_VIDEODRIVER=nosuchdriver", false, false},
                      NoMediaCase{"UnknownVideoDriverNoDisplayWithContent",
                                  "-u DISPLAY SDL_VIDEODRIVER=no-such-video-driver", false, true},
                      NoMediaCase{"X11WithoutADisplay", "SDL_VIDEODRIVER=x11 DISPLAY=:4711", false, false},
                      NoMediaCase{"X11NoDisplayWithContent", "-u DISPLAY SDL_VIDEODRIVER=x11", false, true},
                      NoMediaCase{"NoDisplayAndNoDriverChosen", "-u DISPLAY -u SDL_VIDEODRIVER", true, false},
                      NoMediaCase{"TextModeCaca", "-u DISPLAY SDL_VIDEODRIVER=caca", true, false},
                      NoMediaCase{"TextModeAalib", "-u DISPLAY SDL_VIDEODRIVER=aalib", true, false},
                      NoMediaCase{"Offscreen", "-u DISPLAY SDL_VIDEODRIVER=offscreen", false, false}),
    harness::CaseName());

// SDL comes up but refuses the 640×480×32 window: init_system reports failure (main then
// returns 1), no video surface exists, and start-up went no further than the window.
TEST(StartUpDeathTest, RefusedWindowStopsStartUp) {
  EXPECT_EXIT(
      {
        harness::video_mode_failures = 1;
        const bool up = init_system();
        EXPECT_FALSE(up);
        EXPECT_EQ(screen, nullptr);
        EXPECT_EQ(SDL_GetVideoSurface(), nullptr);
        EXPECT_FALSE(sound_engine) << "the sound engine comes after the window";
        const auto modes = harness::calls_of(harness::Call::SetVideoMode);
        EXPECT_EQ(modes.size(), 1u);
        EXPECT_TRUE(!modes.empty() && modes[0].x == 0) << "the first mode is a plain window";
        harness::end_child(up ? 0 : 1);
      },
      ::testing::ExitedWithCode(1), "");
}

// Start-up keeps no thread the game does not use: after init_system the process runs as many
// threads as one that brings up only video and sound and opens the same mixer. Delays still
// wait and the clock still runs without SDL's timer subsystem.
TEST(StartUpDeathTest, KeepsOnlyTheThreadsOfVideoAndSoundAndDelaysStillWait) {
  EXPECT_EXIT(
      {
        harness::DataDir data;
        ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) == 0) << SDL_GetError();
        ASSERT_NE(SDL_SetVideoMode(640, 480, 32, 0), nullptr);
        ASSERT_EQ(Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024), 0) << Mix_GetError();
        const int video_and_sound = thread_count();
        Mix_CloseAudio();
        SDL_Quit();

        harness::start_game_display();
        EXPECT_TRUE(sound_engine);
        EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);
        EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
        EXPECT_EQ(SDL_WasInit(SDL_INIT_TIMER), 0u);
        EXPECT_EQ(thread_count(), video_and_sound);

        constexpr Uint32 delay_ms = 40;
        const auto wall_before = std::chrono::steady_clock::now();
        const Uint32 ticks_before = SDL_GetTicks();
        SDL_Delay(delay_ms);
        const Uint32 ticks = SDL_GetTicks() - ticks_before;
        const auto wall = std::chrono::steady_clock::now() - wall_before;
        EXPECT_GE(wall, std::chrono::milliseconds(delay_ms)) << "SDL_Delay sleeps";
        EXPECT_GE(ticks, delay_ms) << "SDL_GetTicks counts the sleep";
        // SDL's milliseconds and the steady clock are read apart and rounded each their own way:
        // a few milliseconds of slack, far below what a tick counter running fast would show.
        constexpr long clock_slack_ms = 3;
        EXPECT_LE(ticks, std::chrono::duration_cast<std::chrono::milliseconds>(wall).count() + clock_slack_ms)
            << "and no more than the time that passed";
        harness::end_child(0);
      },
      ::testing::ExitedWithCode(0), "");
}

// The two SDL 2 hints that keep GL out of presenting the frames are in the environment before
// SDL_Init runs: SDL is given a video driver that does not exist, so init_system stops at
// SDL_Init and goes no further; whatever the environment holds then was set before it. Where
// the user set a hint, that value is kept; where this machine has a GPU, the game sets none.
struct HintCase {
  const char* name;
  const char* render_driver;            // the user's SDL_RENDER_DRIVER, or null: not set
  const char* framebuffer_acceleration;  // the user's SDL_FRAMEBUFFER_ACCELERATION, or null
};

void PrintTo(const HintCase& c, std::ostream* os) { *os << c.name; }

void set_or_unset(const char* name, const char* value) {
  if (value != nullptr) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
}

// What a hint holds after start-up: the user's value, else the game's where it sets one.
std::string expected_hint(const char* users, const char* games) {
  if (users != nullptr) return users;
  return gpu_render_node_present("/dev/dri") ? "(not set)" : games;
}

std::string hint(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "(not set)";
}

class PresentationHints : public ::testing::TestWithParam<HintCase> {};

TEST_P(PresentationHints, SetBeforeSdlInitAndTheUsersOwnKept) {
  const HintCase& c = GetParam();
  EXPECT_EXIT(
      {
        setenv("SDL_VIDEODRIVER", "no-such-video-driver", 1);
        set_or_unset("SDL_RENDER_DRIVER", c.render_driver);
        set_or_unset("SDL_FRAMEBUFFER_ACCELERATION", c.framebuffer_acceleration);
        EXPECT_FALSE(init_system());
        EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "SDL did not come up";
        EXPECT_EQ(hint("SDL_RENDER_DRIVER"), expected_hint(c.render_driver, "software"));
        EXPECT_EQ(hint("SDL_FRAMEBUFFER_ACCELERATION"), expected_hint(c.framebuffer_acceleration, "0"));
        harness::end_child(0);
      },
      ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, PresentationHints,
                         ::testing::Values(HintCase{"NeitherSetByTheUser", nullptr, nullptr},
                                           HintCase{"UsersRenderDriver", "opengl", nullptr},
                                           HintCase{"UsersFramebufferAcceleration", nullptr, "1"},
                                           HintCase{"BothSetByTheUserEvenEmpty", "", "opengles2"}),
                         harness::CaseName());

// A GPU counts only through a render node: a display-only card node, other files or no folder
// at all leave the machine without one.
TEST(PresentationHints, GpuOnlyThroughARenderNode) {
  harness::DataDir data;
  const std::string dri = data.root + "/dri";
  EXPECT_FALSE(gpu_render_node_present(dri.c_str())) << "no folder";
  std::filesystem::create_directory(dri);
  EXPECT_FALSE(gpu_render_node_present(dri.c_str())) << "an empty folder";
  std::ofstream(dri + "/card0").put('\n');
  std::ofstream(dri + "/by-path").put('\n');
  EXPECT_FALSE(gpu_render_node_present(dri.c_str())) << "a card node alone";
  std::ofstream(dri + "/renderD128").put('\n');
  EXPECT_TRUE(gpu_render_node_present(dri.c_str())) << "a render node";
}

// Without any image the game still starts and its title menu runs frame after frame.
class MissingData : public ::testing::TestWithParam<bool> {};

TEST_P(MissingData, GameStillStartsAndRuns) {
  harness::DataDir data;
  if (!GetParam()) std::filesystem::remove_all(data.root + "/Data");
  harness::start_game_display();
  for (const ImageFile& file : image_files) EXPECT_EQ(*file.slot, nullptr) << file.path;
  EXPECT_EQ(button_frames[3].y, 90) << "the frame tables are filled all the same";
  harness::reset();
  harness::reset_game_state();
  harness::idle(3);
  EXPECT_TRUE(harness::run_until_spent([] { run_main_menu(); }));
  EXPECT_EQ(harness::presented, 3);
  harness::reset();
}

INSTANTIATE_TEST_SUITE_P(Cases, MissingData, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                           return std::string(param.param ? "EmptyDataFolder" : "NoDataFolder");
                         });

}  // namespace
