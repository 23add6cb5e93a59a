// The mode menu through the real loop: its pictures and buttons, Esc, and what its two buttons start.
#include <gtest/gtest.h>

#include "case_names.h"
#include "screen_fixture.h"
#include "screens/mode_menu.h"
#include "shell/frame_loop.h"

namespace screens_test {
namespace {

using harness::Call;
using harness::key_down;
using harness::key_up;
using harness::motion;
using harness::mouse_down;
using harness::mouse_up;
using harness::Step;

// These tests enter the mode menu directly, without the title above it, and judge it by the
// recorded frames, sounds and calls. One table keeps to the menu itself and leaves by a released
// Esc that the test adds. The other presses on into the slide shows and the game run, with slides
// and levels written beforehand, and its scripts are used up just as the menu returns. In both the
// menu has to come back by itself with the result true.
constexpr Step no_event = std::nullopt;

class ModeMenu : public ScreenTest {};

struct StayCase {
  const char* name;
  std::vector<Step> script;
  std::uint32_t a, b;   // in the last frame
};

// Each script stays in the mode menu, one frame a step; a released Esc then leaves it.
const StayCase stay_cases[] = {
    {"nothing happens", {no_event}, present_a_up, present_b_up},
    {"press on A", {mouse_down(present_a.x, present_a.y)}, present_a_down, present_b_up},
    {"press on B", {mouse_down(present_b.x, present_b.y)}, present_a_up, present_b_down},
    {"a pressed button stays pressed when the pointer moves off",
     {mouse_down(present_b.x, present_b.y), motion(nowhere.x, nowhere.y)}, present_a_up, present_b_down},
    {"a release outside both boxes runs nothing and unpresses",
     {mouse_down(present_a.x, present_a.y), mouse_down(present_b.x, present_b.y), mouse_up(nowhere.x, nowhere.y)},
     present_a_up, present_b_up},
    {"holding Esc down does nothing", {key_down(SDLK_ESCAPE), no_event}, present_a_up, present_b_up},
    // The box excludes the frame's first column and row and includes its last ones.
    {"a press in A's first column is outside A", {mouse_down(go_button_left, present_a.y)}, present_a_up, present_b_up},
    {"a press in A's first row is outside A", {mouse_down(present_a.x, go_button_top)}, present_a_up, present_b_up},
    {"a press on A's last pixel is inside A",
     {mouse_down(go_button_left + button_width - 1, go_button_top + button_height - 1)}, present_a_down, present_b_up},
    {"a press in B's first column is outside B", {mouse_down(story_button_left, present_b.y)}, present_a_up,
     present_b_up},
    {"a press on B's last pixel is inside B",
     {mouse_down(story_button_left + button_width - 1, story_button_top + button_height - 1)}, present_a_up,
     present_b_down},
};

// The scripts leave the Esc out, so the test can compare the number of frames with the script's
// own length. The holding row shows why the key's release is pushed: a pressed Esc leaves the menu
// drawing its frames.
TEST_F(ModeMenu, PressReleaseAndEsc) {
  for (const StayCase& c : stay_cases) {
    SCOPED_TRACE(c.name);
    // One fixture serves every row, so the records and the game's state are put back by hand
    // before each script is pushed.
    harness::reset();
    harness::reset_game_state();
    push_all(c.script);
    harness::push(key_up(SDLK_ESCAPE));

    // It starts false, so the check for true can pass only if run_mode_menu returned and gave that
    // value.
    bool result = false;
    ASSERT_FALSE(harness::run_until_spent([&] { result = run_mode_menu(); })) << "the released Esc returns";
    EXPECT_TRUE(result);
    // With the Esc, a script of two steps makes three, but only two frames are drawn: the release
    // returns before its own frame. The assertion also ensures that there is a last frame to read.
    ASSERT_EQ(harness::frames.size(), c.script.size()) << "one frame per step and none for the Esc";
    const harness::Frame& last = harness::frames.back();
    EXPECT_EQ(screens_shown(), "mode");
    EXPECT_EQ(colour_at(last, present_a_pixel), c.a);
    EXPECT_EQ(colour_at(last, present_b_pixel), c.b);
    EXPECT_EQ(sounds_played(), "");
  }
}

// The slide lists and the level count set how far a button's action leads. With no levels the game
// run goes straight to the ending show; with one it stops in that level until the Esc.
struct ButtonCase {
  const char* name;
  std::vector<int> opening_slides, ending_slides;
  int levels;
  std::vector<Step> script;   // spent exactly when the mode menu returns
  const char* screens;
  const char* sounds;
};

// The point present_a lies on button A here and on the next button of a slide, so the same release
// means different things in turn. In the first row one idle frame shows the menu, the first
// release clicks and leads to e01, and the second plays nextStage and ends the show.
const ButtonCase button_cases[] = {
    {"A starts the game run, here straight into the ending", {1}, {1}, 0,
     {no_event, mouse_up(present_a.x, present_a.y), mouse_up(present_a.x, present_a.y)},
     "mode e01", "click nextStage"},
    {"a press on B released over A starts the game run without the show", {1}, {1}, 0,
     {mouse_down(present_b.x, present_b.y), mouse_up(present_a.x, present_a.y), mouse_up(present_a.x, present_a.y)},
     "mode e01", "click nextStage"},
    {"A starts the game run at level 1; Esc there leads out of the mode menu too", {1}, {1}, 1,
     {no_event, mouse_up(present_a.x, present_a.y), no_event, key_up(SDLK_ESCAPE)},
     "mode level", "click"},
    {"B starts the opening show, which leads into the game run", {1}, {1}, 1,
     {no_event, mouse_up(present_b.x, present_b.y), mouse_up(present_a.x, present_a.y), no_event, key_up(SDLK_ESCAPE)},
     "mode h01 level", "click nextStage"},
    {"Esc in the opening show leads out of the mode menu", {1}, {1}, 1,
     {no_event, mouse_up(present_b.x, present_b.y), no_event, key_up(SDLK_ESCAPE)},
     "mode h01", "click"},
};

void PrintTo(const ButtonCase& c, std::ostream* out) { *out << c.name; }

class ModeMenuButton : public ScreenTest, public ::testing::WithParamInterface<ButtonCase> {};

// The test looks at the result of the whole trip first, then goes through the recorded calls in
// order to see what came before the click.
TEST_P(ModeMenuButton, StartsItsScreenAfterTheClickAndReturnsWithIt) {
  const ButtonCase& c = GetParam();
  write_slides(Show::Opening, c.opening_slides);
  write_slides(Show::Ending, c.ending_slides);
  write_levels(c.levels);
  push_all(c.script);

  bool result = false;
  ASSERT_FALSE(harness::run_until_spent([&] { result = run_mode_menu(); }));
  EXPECT_TRUE(result);
  // Together with the false result above, this shows that the menu returned on the script's last
  // step, neither earlier nor by running out of steps.
  EXPECT_EQ(harness::steps_left(), 0u);
  EXPECT_EQ(screens_shown(), c.screens) << "no mode menu frame follows a button's action";
  EXPECT_EQ(sounds_played(), c.sounds);

  // Nothing of the started screen happens before the click: no frame of it, no warp, no cursor change.
  int flips = 0;
  bool clicked = false;
  for (const Call& call : harness::calls) {
    // The file name has to be compared as well, because nextStage is recorded as an Effect too.
    if (call.kind == Call::Effect && call.file == "Data/click.wav") {
      clicked = true;
    } else if (!clicked && call.kind == Call::Flip) {
      // The counter is raised at the end of the loop body, so the first Flip is matched with
      // frames[0], the second with frames[1] and so on.
      EXPECT_EQ(screen_at(harness::frames[flips]), "mode");
    } else if (!clicked) {
      EXPECT_NE(call.kind, Call::Warp);
      EXPECT_NE(call.kind, Call::ShowCursor);
    }
    if (call.kind == Call::Flip) ++flips;
  }
  // Without a click the loop would treat the whole record as coming before it, so the click itself
  // has to be proved.
  EXPECT_TRUE(clicked);
}

INSTANTIATE_TEST_SUITE_P(Buttons, ModeMenuButton, ::testing::ValuesIn(button_cases), harness::CaseName());

}  // namespace
}  // namespace screens_test
