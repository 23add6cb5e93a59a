// The whole game through the harness: from the title through the shows and three levels back to the title.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "maze/level.h"
#include "maze/level_picture.h"
#include "screen_fixture.h"
#include "screens/main_menu.h"
#include "screens/slide_show.h"

namespace screens_test {
namespace {

using harness::Call;
using harness::motion;
using harness::mouse_down;
using harness::mouse_up;
using harness::Step;

constexpr Step no_event = std::nullopt;
constexpr Point halfway_to_goal{start_centre.x + 6, start_centre.y};   // still on the start cell

// One attempt on the fixture level: a waiting frame, the release that starts it, a step on the floor.
std::vector<Step> start_attempt() {
  return {no_event, mouse_up(start_centre.x, start_centre.y), motion(halfway_to_goal.x, halfway_to_goal.y)};
}

void push_level_to_goal() {
  push_all(start_attempt());
  harness::gap();   // a frame of its own, after the step on the floor
  harness::push(motion(goal_step.x, goal_step.y));   // the goal frame is not presented
}

void push_crash() {
  push_all(start_attempt());
  harness::gap();
  harness::push(motion(wall_step.x, wall_step.y));
}

// Title → mode menu → the opening show's two slides; the game run starts after them.
void push_title_to_game() {
  push_all({no_event, mouse_down(menu_a.x, menu_a.y), mouse_up(menu_a.x, menu_a.y),   // 2 title frames
            no_event, mouse_up(present_b.x, present_b.y),                             // 1 mode frame
            no_event, mouse_up(present_a.x, present_a.y),                             // 2 frames of h01
            mouse_up(present_a.x, present_a.y)});                                     // 1 frame of h02
}

class WholeGame : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    write_slides(Show::Opening, {1, 2});
    write_slides(Show::Ending, {1});
    write_levels(3);
  }
};

TEST_F(WholeGame, FromTheTitleThroughThreeLevelsAndTheEndingBackToTheTitleAndOut) {
  EXPECT_EXIT(
      {
        report_at_exit();
        push_title_to_game();
        for (int level = 1; level <= 3; ++level) push_level_to_goal();   // 3 frames a level
        push_all({no_event, mouse_up(present_a.x, present_a.y)});          // 2 frames of e01, then the title
        push_all({no_event, mouse_down(menu_b.x, menu_b.y), mouse_up(menu_b.x, menu_b.y)});
        harness::run_until_spent([] { run_main_menu(); });
        std::fprintf(stderr, "the script ran out\n");
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(1),
      // 6 frames to the game, 9 in the levels, 2 of the ending, then the title's frame after
      // the return and 2 more before the exit button's release.
      exit_report(20, "title mode h01 h02 level e01 title",
                  "theme click click nextStage nextStage win win win nextStage click"));
}

TEST_F(WholeGame, TheThirdCrashOfTheRunLeadsBackToTheTitle) {
  push_title_to_game();
  push_crash();            // level 1: the first crash
  push_level_to_goal();    // level 1 still, then level 2
  push_crash();            // level 2: the second crash
  push_crash();            // the third: the run ends and the title is drawn
  const int steps = static_cast<int>(harness::steps_left());

  ASSERT_TRUE(harness::run_until_spent([] { run_main_menu(); }));
  EXPECT_EQ(harness::polls, steps + 1) << "the title is the next screen; the game takes no further event";
  EXPECT_EQ(screens_shown(), "title mode h01 h02 level title");
  EXPECT_EQ(sounds_played(), "theme click click nextStage nextStage crash win crash crash");
  EXPECT_EQ(harness::calls_of(Call::Theme).size(), 1u) << "the theme plays on, never restarted";

  // Level 2 begins with the crash of level 1 counted: its first waiting frame shows lives frame 1.
  // 6 frames to the game, then 4 for the attempt that crashed (its crash frame is presented)
  // and 3 for the one that reached the goal of level 1.
  constexpr std::size_t first_frame_of_level_2 = 6 + 4 + 3;
  ASSERT_GT(harness::frames.size(), first_frame_of_level_2);
  EXPECT_EQ(colour_at(harness::frames[first_frame_of_level_2], lives_pixel), lives_colour(1));

  const harness::Frame& last = harness::frames.back();
  EXPECT_EQ(screen_at(last), "title");
  EXPECT_EQ(colour_at(last, menu_a_pixel), menu_a_up);
  EXPECT_EQ(colour_at(last, menu_b_pixel), menu_b_up);
  EXPECT_EQ(colour_at(last, icon_pixel), icon_on);
  EXPECT_TRUE(harness::cursor_visible);
  EXPECT_EQ(level_picture, nullptr);
  EXPECT_EQ(slide_image, nullptr);
}

}  // namespace
}  // namespace screens_test
