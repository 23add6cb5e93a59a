// The title menu through the real loop: its pictures, its buttons, the sound icon and the way back from below.
#include <gtest/gtest.h>

#include "case_names.h"
#include "screen_fixture.h"
#include "screens/main_menu.h"
#include "shell/frame_loop.h"

namespace screens_test {
namespace {

using harness::key_down;
using harness::key_up;
using harness::motion;
using harness::mouse_down;
using harness::mouse_up;
using harness::Step;

// Scripts of input events run through the title menu's real loop, and the frames, sounds and event
// polls the harness records are then checked. One table keeps the player in the title, where each
// step gives one frame. The other goes down into the mode menu and the screens under it and checks
// that the title comes back unpressed with the music setting kept. A script has to be pushed
// before the run, because the run ends once its steps are used up.
constexpr Step no_event = std::nullopt;

// True means the steps ran out while the menu still wanted an event; false would mean that
// run_main_menu returned by itself. The tests here assert true, because each of their scripts ends
// with the title on show.
bool run_menu_until_spent() {
  return harness::run_until_spent([] { run_main_menu(); });
}

class MainMenu : public ScreenTest {};

TEST_F(MainMenu, DrawsBackgroundButtonsTitleAndIconInThatOrder) {
  // One step without an event gives exactly one frame, so frames[0] is the menu as first drawn.
  harness::idle();
  ASSERT_TRUE(run_menu_until_spent());
  ASSERT_EQ(harness::frames.size(), 1u);
  const harness::Frame& frame = harness::frames[0];
  EXPECT_EQ(screen_at(frame), "title");
  EXPECT_EQ(colour_at(frame, menu_a_pixel), menu_a_up);
  EXPECT_EQ(colour_at(frame, menu_b_pixel), menu_b_up);
  EXPECT_EQ(colour_at(frame, title_pixel), title_colour);
  EXPECT_EQ(colour_at(frame, title_over_a_pixel), title_colour) << "the title goes over button A";
  EXPECT_EQ(colour_at(frame, between_buttons_pixel), menu_background) << "a button frame is 29 rows high";
  EXPECT_EQ(colour_at(frame, icon_pixel), icon_on);
  EXPECT_EQ(sounds_played(), "theme") << "the theme starts once, on entry";
}

// The sounds field is the whole record of a run, so each row begins with the theme started on
// entry. A release on the icon, an idle step and a second release give three frames, the last with
// the icon on again, and the record "theme stop theme".
struct MenuCase {
  const char* name;
  std::vector<Step> script;
  std::uint32_t a, b, icon;   // in the last frame
  const char* sounds;
};

// Each script stays in the title menu: every step is one frame, and the last frame is checked.
const MenuCase menu_cases[] = {
    {"nothing happens", {no_event}, menu_a_up, menu_b_up, icon_on, "theme"},
    {"press on A", {mouse_down(menu_a.x, menu_a.y)}, menu_a_down, menu_b_up, icon_on, "theme"},
    {"press on B", {mouse_down(menu_b.x, menu_b.y)}, menu_a_up, menu_b_down, icon_on, "theme"},
    {"right button presses too", {mouse_down(menu_a.x, menu_a.y, SDL_BUTTON_RIGHT)}, menu_a_down, menu_b_up, icon_on, "theme"},
    {"a pressed button stays pressed when the pointer moves off",
     {mouse_down(menu_a.x, menu_a.y), motion(nowhere.x, nowhere.y)}, menu_a_down, menu_b_up, icon_on, "theme"},
    {"a release outside every box unpresses both and runs nothing",
     {mouse_down(menu_a.x, menu_a.y), mouse_down(menu_b.x, menu_b.y), mouse_up(nowhere.x, nowhere.y)},
     menu_a_up, menu_b_up, icon_on, "theme"},
    {"Esc does nothing",
     {mouse_down(menu_a.x, menu_a.y), key_down(SDLK_ESCAPE), key_up(SDLK_ESCAPE), key_up(SDLK_q)},
     menu_a_down, menu_b_up, icon_on, "theme"},
    {"a release on the icon stops the music", {mouse_up(menu_icon.x, menu_icon.y)}, menu_a_up, menu_b_up, icon_off,
     "theme stop"},
    {"the next release on it starts the theme anew",
     {mouse_up(menu_icon.x, menu_icon.y), no_event, mouse_up(menu_icon.x, menu_icon.y, SDL_BUTTON_MIDDLE)},
     menu_a_up, menu_b_up, icon_on, "theme stop theme"},
    {"a press elsewhere released on the icon switches the music",
     {mouse_down(nowhere.x, nowhere.y), mouse_up(menu_icon.x, menu_icon.y)}, menu_a_up, menu_b_up, icon_off,
     "theme stop"},
    {"a press on the icon released elsewhere does nothing",
     {mouse_down(menu_icon.x, menu_icon.y), mouse_up(nowhere.x, nowhere.y)}, menu_a_up, menu_b_up, icon_on, "theme"},
    {"a press on the icon has no pressed state", {mouse_down(menu_icon.x, menu_icon.y)}, menu_a_up, menu_b_up, icon_on,
     "theme"},
    // The box excludes the frame's first column and row and includes its last ones.
    {"a press in A's first column is outside A", {mouse_down(play_button_left, menu_a.y)}, menu_a_up, menu_b_up, icon_on,
     "theme"},
    {"a press in A's first row is outside A", {mouse_down(menu_a.x, play_button_top)}, menu_a_up, menu_b_up, icon_on,
     "theme"},
    {"a press on A's last pixel is inside A",
     {mouse_down(play_button_left + button_width - 1, play_button_top + button_height - 1)}, menu_a_down, menu_b_up,
     icon_on, "theme"},
    {"a press on B's last pixel is inside B",
     {mouse_down(exit_button_left + button_width - 1, exit_button_top + button_height - 1)}, menu_a_up, menu_b_down,
     icon_on, "theme"},
    {"a press in B's first row is outside B", {mouse_down(menu_b.x, exit_button_top)}, menu_a_up, menu_b_up, icon_on,
     "theme"},
    {"a release in the icon's first column is outside it", {mouse_up(sound_icon_left, menu_icon.y)}, menu_a_up,
     menu_b_up, icon_on, "theme"},
    {"a release in the icon's first row is outside it", {mouse_up(menu_icon.x, sound_icon_top)}, menu_a_up, menu_b_up,
     icon_on, "theme"},
    {"a release on the icon's last pixel is inside it",
     {mouse_up(sound_icon_left + sound_icon_width - 1, sound_icon_top + sound_icon_height - 1)}, menu_a_up, menu_b_up,
     icon_off, "theme stop"},
};

// All rows run inside one test, so the fixture's SetUp happens once for the whole table. A failed
// ASSERT returns from the test and leaves the later rows unrun, while a failed EXPECT lets them go
// on.
TEST_F(MainMenu, PressReleaseAndKeys) {
  for (const MenuCase& c : menu_cases) {
    SCOPED_TRACE(c.name);
    // Both resets are needed for each row: without them the frames of earlier rows would add to
    // the count below, and a row that ends with the music off would hand that state to the next.
    // The script is pushed after them.
    harness::reset();
    harness::reset_game_state();
    push_all(c.script);
    ASSERT_TRUE(run_menu_until_spent());
    // This also guards the call to back() below: no script in the table is empty, so equal sizes
    // mean there is a last frame.
    ASSERT_EQ(harness::frames.size(), c.script.size()) << "one frame per step, and the menu never leaves";
    const harness::Frame& last = harness::frames.back();
    EXPECT_EQ(screens_shown(), "title");
    EXPECT_EQ(colour_at(last, menu_a_pixel), c.a);
    EXPECT_EQ(colour_at(last, menu_b_pixel), c.b);
    EXPECT_EQ(colour_at(last, icon_pixel), c.icon);
    EXPECT_EQ(sounds_played(), c.sounds);
  }
}

// One trip from the title and back. The test itself supplies the steps taken in the title, so a
// row lists only what follows the opening of the mode menu.
struct ReturnRoute {
  const char* name;
  std::vector<int> opening_slides, ending_slides;
  bool music_off_first;
  std::vector<Step> below;   // the steps taken by the mode menu and the screens under it
  const char* screens;
  // The record covers the whole trip, the title's part included. For the ending show with the
  // music off, "theme stop click click nextStage" is the entry, the icon's release, a button
  // release in each of the two menus and the release on the slide.
  const char* sounds;
};

// Button B is pressed and the release over button A opens the mode menu; every way back
// lands on the title with both buttons unpressed and the music as the player left it.
const ReturnRoute return_routes[] = {
    {"Esc in the mode menu", {}, {}, false,
     {mouse_down(present_a.x, present_a.y), key_up(SDLK_ESCAPE)},
     "title mode title", "theme click"},
    {"Esc in the mode menu, music off", {}, {}, true,
     {mouse_down(present_a.x, present_a.y), key_up(SDLK_ESCAPE)},
     "title mode title", "theme stop click"},
    {"Esc in the opening show", {1}, {}, false,
     {no_event, mouse_up(present_b.x, present_b.y), mouse_down(present_a.x, present_a.y), key_up(SDLK_ESCAPE)},
     "title mode h01 title", "theme click click"},
    {"the end of the ending show after a game run without levels", {}, {1}, true,
     {no_event, mouse_up(present_a.x, present_a.y), mouse_up(present_a.x, present_a.y)},
     "title mode e01 title", "theme stop click click nextStage"},
    {"the opening show, the game run and the ending show", {1}, {1}, false,
     {no_event, mouse_up(present_b.x, present_b.y), mouse_up(present_a.x, present_a.y), mouse_up(present_a.x, present_a.y)},
     "title mode h01 e01 title", "theme click click nextStage nextStage"},
};

// GoogleTest finds this overload through the argument's namespace and prints the route's name in
// failure messages instead of the raw bytes of the struct.
void PrintTo(const ReturnRoute& route, std::ostream* out) { *out << route.name; }

// ScreenTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class MainMenuReturn : public ScreenTest, public ::testing::WithParamInterface<ReturnRoute> {};

TEST_P(MainMenuReturn, LandsOnAnUnpressedTitleWithTheMusicAsItWas) {
  const ReturnRoute& route = GetParam();
  write_slides(Show::Opening, route.opening_slides);
  write_slides(Show::Ending, route.ending_slides);
  // The music has to be switched off while the title is still on show, so this release comes
  // before the steps that leave it.
  if (route.music_off_first) harness::push(mouse_up(menu_icon.x, menu_icon.y));
  // The box under the release decides what runs, not the one under the press. Pressing B first
  // gives the unpressed check at the end a flag that could have been left set.
  harness::push(mouse_down(menu_b.x, menu_b.y));
  harness::push(mouse_up(menu_a.x, menu_a.y));
  push_all(route.below);
  // Counted before the run, because the run uses the steps up.
  const int steps = static_cast<int>(harness::steps_left());

  ASSERT_TRUE(run_menu_until_spent());
  EXPECT_EQ(screens_shown(), route.screens);
  EXPECT_EQ(sounds_played(), route.sounds) << "the theme is neither restarted nor stopped below the title";
  EXPECT_EQ(music_on, !route.music_off_first);
  // Calling back() on an empty vector is undefined, so the test stops here if nothing was drawn.
  ASSERT_FALSE(harness::frames.empty());
  const harness::Frame& last = harness::frames.back();
  EXPECT_EQ(colour_at(last, menu_a_pixel), menu_a_up);
  EXPECT_EQ(colour_at(last, menu_b_pixel), menu_b_up);
  EXPECT_EQ(colour_at(last, icon_pixel), route.music_off_first ? icon_off : icon_on);
  // The one extra poll is the title's, the one that finds the script spent. For Esc in the mode
  // menu with music on, two steps pushed here and two from the route make 4 steps and 5 polls.
  EXPECT_EQ(harness::polls, steps + 1) << "the title frame after the return is drawn before the next event is taken";
}

INSTANTIATE_TEST_SUITE_P(FromBelow, MainMenuReturn, ::testing::ValuesIn(return_routes), harness::CaseName());

}  // namespace
}  // namespace screens_test
