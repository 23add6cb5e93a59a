// The ways out of the screens: the exit button and a quit request in every nested screen end the process with status 1.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "case_names.h"
#include "screen_fixture.h"
#include "screens/main_menu.h"

namespace screens_test {
namespace {

using harness::mouse_down;
using harness::mouse_up;
using harness::quit;
using harness::Step;

constexpr Step no_event = std::nullopt;

struct ExitCase {
  const char* name;
  std::vector<int> opening_slides, ending_slides;
  int levels;
  std::vector<Step> script;   // from the title's first frame to the way out
  int frames;                 // presented before the process ended
  const char* screens;
  const char* sounds;
};

const ExitCase exit_cases[] = {
    // The click is started and not waited for: no frame follows the release.
    {"a press on A released over the exit button", {}, {}, 0,
     {no_event, mouse_down(menu_a.x, menu_a.y), mouse_up(menu_b.x, menu_b.y)},
     2, "title", "theme click"},
    {"a press and release on the exit button", {}, {}, 0,
     {mouse_down(menu_b.x, menu_b.y), mouse_up(menu_b.x, menu_b.y)},
     1, "title", "theme click"},
    {"a quit request in the title menu", {}, {}, 0,
     {no_event, quit()},
     1, "title", "theme"},
    {"a quit request in the mode menu", {}, {}, 0,
     {no_event, mouse_up(menu_a.x, menu_a.y), no_event, quit()},
     2, "title mode", "theme click"},
    {"a quit request in the opening show", {1}, {}, 0,
     {no_event, mouse_up(menu_a.x, menu_a.y), no_event, mouse_up(present_b.x, present_b.y), no_event, quit()},
     3, "title mode h01", "theme click click"},
    {"a quit request in the game run after the opening show", {1}, {}, 1,
     {no_event, mouse_up(menu_a.x, menu_a.y), no_event, mouse_up(present_b.x, present_b.y),
      mouse_up(present_a.x, present_a.y), no_event, quit()},
     4, "title mode h01 level", "theme click click nextStage"},
    {"a quit request in the ending show under the game run", {}, {1}, 0,
     {no_event, mouse_up(menu_a.x, menu_a.y), no_event, mouse_up(present_a.x, present_a.y), no_event, quit()},
     3, "title mode e01", "theme click click"},
};

void PrintTo(const ExitCase& c, std::ostream* out) { *out << c.name; }

class Exits : public ScreenTest, public ::testing::WithParamInterface<ExitCase> {};

// The child reports at exit what it presented and played; no caller resumes after a quit,
// so the last screen presented is the one that took it.
TEST_P(Exits, EndTheProcessWithStatus1AndNothingAfter) {
  const ExitCase& c = GetParam();
  write_slides(Show::Opening, c.opening_slides);
  write_slides(Show::Ending, c.ending_slides);
  write_levels(c.levels);
  EXPECT_EXIT(
      {
        report_at_exit();
        push_all(c.script);
        harness::run_until_spent([] { run_main_menu(); });
        std::fprintf(stderr, "the script ran out\n");
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(1), exit_report(c.frames, c.screens, c.sounds));
}

INSTANTIATE_TEST_SUITE_P(WaysOut, Exits, ::testing::ValuesIn(exit_cases), harness::CaseName());

}  // namespace
}  // namespace screens_test
