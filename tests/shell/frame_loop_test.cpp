// The shared frame loop, driven through a small screen of its own: events, boxes, buttons, F10, the ways out.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "case_names.h"
#include "content_fixture.h"
#include "harness.h"
#include "screens/main_menu.h"
#include "shell/assets.h"
#include "shell/frame_loop.h"
#include "shell/startup.h"

namespace {

// The test screen: a background, button A at (100, 350), button B at (100, 380), an icon
// without a pressed state at (620, 450), and a picture whose image failed to load.
constexpr int a_left = 100;
constexpr int a_top = 350;
constexpr int b_left = 100;
constexpr int b_top = 380;
constexpr int icon_left = 620;
constexpr int icon_top = 450;
constexpr int missing_left = 300;
constexpr int missing_top = 300;
constexpr int a_x = 150;   // a point well inside each box, and one outside all of them
constexpr int a_y = 360;
constexpr int b_x = 150;
constexpr int b_y = 390;
constexpr int away_x = 400;
constexpr int away_y = 100;
constexpr harness::Colour back_colour{0x303030};
constexpr std::uint32_t sheet_colours[button_frame_count] = {0x0000C0, 0x00C000, 0xC00000, 0xC0C000};
constexpr int sheet_height = 119;

SDL_Surface* test_background = nullptr;
SDL_Surface* test_sheet = nullptr;
SDL_Surface* missing_image = nullptr;   // stays null: its file "failed to load"

// What the actions saw: which one ran (A, B or I for the icon) and in which frame.
std::string ran;
std::vector<int> ran_in_frame;
After a_after = After::Stay;      // what button A's action answers
void (*a_nested)() = nullptr;     // a screen that A's action runs before it answers

int a_frame() { return button_a_down ? 1 : 0; }
int b_frame() { return button_b_down ? 3 : 2; }

After note(char which) {
  ran += which;
  ran_in_frame.push_back(harness::presented);
  return After::Stay;
}
After on_a() {
  note('A');
  if (a_nested != nullptr) a_nested();
  return a_after;
}
After on_b() { return note('B'); }
After on_icon() { return note('I'); }

const Picture pictures[] = {
    {&test_background, 0, 0, nullptr, nullptr},
    {&test_sheet, a_left, a_top, button_frames, a_frame},
    {&test_sheet, b_left, b_top, button_frames, b_frame},
    {&missing_image, missing_left, missing_top, nullptr, nullptr},
};
const Hotspot hotspots[] = {
    {a_left, a_top, button_width, button_height, &button_a_down, on_a},
    {b_left, b_top, button_width, button_height, &button_b_down, on_b},
    {icon_left, icon_top, sound_icon_width, sound_icon_height, nullptr, on_icon},
};
const ScreenTable leaves_on_esc = make_screen(pictures, hotspots, true);
const ScreenTable stays_on_esc = make_screen(pictures, hotspots, false);

SDL_Surface* solid_surface(int width, int height) {
  const SDL_PixelFormat* f = screen->format;
  return SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 32, f->Rmask, f->Gmask, f->Bmask, 0);
}

void fill(SDL_Surface* s, int y, int h, std::uint32_t rgb) {
  SDL_Rect r{0, static_cast<Sint16>(y), static_cast<Uint16>(s->w), static_cast<Uint16>(h)};
  SDL_FillRect(s, &r, SDL_MapRGB(s->format, (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
}

// How a frame shows the two buttons: P pressed, u unpressed, ? neither picture.
std::string buttons_shown(const harness::Frame& f) {
  auto state = [&](int x, int y, int up, int down) {
    const std::uint32_t c = f.at(x, y);
    return c == sheet_colours[down] ? 'P' : c == sheet_colours[up] ? 'u' : '?';
  };
  return {state(a_x, a_y, 0, 1), state(b_x, b_y, 2, 3)};
}

std::vector<std::string> buttons_in_every_frame() {
  std::vector<std::string> out;
  for (const harness::Frame& f : harness::frames) out.push_back(buttons_shown(f));
  return out;
}

class FrameLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    harness::start_game_display();
    harness::reset();
    harness::reset_game_state();
    test_background = solid_surface(window_width, window_height);
    fill(test_background, 0, window_height, back_colour);
    test_sheet = solid_surface(button_width, sheet_height);
    fill(test_sheet, 0, sheet_height, 0xFFFFFF);   // the rows between the pictures
    for (int i = 0; i < button_frame_count; ++i) fill(test_sheet, button_pitch * i, button_height, sheet_colours[i]);
    ran.clear();
    ran_in_frame.clear();
    a_after = After::Stay;
    a_nested = nullptr;
  }
  void TearDown() override {
    harness::reset();
    harness::reset_game_state();
    SDL_FreeSurface(test_background);
    SDL_FreeSurface(test_sheet);
    test_background = nullptr;
    test_sheet = nullptr;
  }

  harness::DataDir data;   // an empty Data: the game's own images play no part here
};

TEST_F(FrameLoop, EachFrameTakesAtMostOneEventThenPresentsAndSleeps) {
  for (int i = 0; i < 3; ++i) harness::push(harness::mouse_up(a_x, a_y));   // a burst of three releases
  harness::idle(4);   // `event` still holds the last release, which must not run again
  EXPECT_TRUE(harness::run_until_spent([] { run_screen(stays_on_esc); }));
  EXPECT_EQ(ran, "AAA");
  EXPECT_EQ(ran_in_frame, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(harness::presented, 7);
  EXPECT_EQ(harness::polls, 8) << "one poll a frame, and the last finds the script spent";
  EXPECT_EQ(harness::events_taken, 3) << "a release takes nothing queued behind it";
  std::vector<std::string> pacing;
  for (const harness::Call& c : harness::calls) {
    if (c.kind == harness::Call::Flip) pacing.push_back("flip");
    if (c.kind == harness::Call::Delay) pacing.push_back("sleep " + std::to_string(c.x));
  }
  std::vector<std::string> expected;
  for (int i = 0; i < 7; ++i) expected.insert(expected.end(), {"flip", "sleep 10"});
  EXPECT_EQ(pacing, expected);
  ASSERT_FALSE(harness::frames.empty());
  EXPECT_EQ(harness::frames[0].at(0, 0), back_colour) << "the background comes first";
  EXPECT_EQ(harness::frames[0].at(missing_left + 5, missing_top + 5), back_colour) << "a missing image draws nothing";
}

// Pointer motion queued back to back is taken in one go; every other event keeps a frame of
// its own and its place in the order. What one take_event call took, as text: "-" nothing,
// "m x,y x,y ..." merged motion (the last is `event`'s), "d"/"u" a press/release, "k" a key.
std::string taken_by_take_event() {
  const bool took = take_event();
  if (!took) return merged_motion.count == 0 ? "-" : "- with motion";
  const std::string motion_too = merged_motion.count == 0 ? "" : " with motion";
  switch (event.type) {
    case SDL_MOUSEMOTION: {
      std::string out = "m";
      for (std::size_t i = 0; i < merged_motion.count; ++i) {
        out += " " + std::to_string(merged_motion.points[i].x) + "," + std::to_string(merged_motion.points[i].y);
      }
      if (merged_motion.count == 0 || merged_motion.points[merged_motion.count - 1].x != event.motion.x ||
          merged_motion.points[merged_motion.count - 1].y != event.motion.y) {
        out += " (event differs)";
      }
      return out;
    }
    case SDL_MOUSEBUTTONDOWN:
      return "d" + motion_too;
    case SDL_MOUSEBUTTONUP:
      return "u" + motion_too;
    default:
      return "k" + motion_too;
  }
}

struct MergeCase {
  const char* name;
  std::vector<std::optional<SDL_Event>> script;   // nullopt: a gap, the events after it arrive later
  std::vector<std::string> taken;                 // one take_event call each
};

void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.name; }

class MotionMerge : public FrameLoop, public ::testing::WithParamInterface<MergeCase> {};

TEST_P(MotionMerge, TakeEvent) {
  const MergeCase& c = GetParam();
  for (const auto& step : c.script) step ? harness::push(*step) : harness::gap();
  harness::idle(1);
  std::vector<std::string> taken;
  for (std::size_t i = 0; i < c.taken.size(); ++i) taken.push_back(taken_by_take_event());
  EXPECT_EQ(taken, c.taken);
  EXPECT_EQ(harness::steps_left(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MotionMerge,
    ::testing::Values(
        MergeCase{"ABurstIsOneTake",
                  {harness::motion(1, 2), harness::motion(3, 4), harness::motion(5, 6)},
                  {"m 1,2 3,4 5,6", "-"}},
        MergeCase{"APressSplitsTheBurstInOrder",
                  {harness::motion(1, 1), harness::motion(2, 2), harness::mouse_down(2, 2), harness::motion(3, 3),
                   harness::mouse_up(3, 3), harness::motion(4, 4), harness::motion(5, 5)},
                  {"m 1,1 2,2", "d", "m 3,3", "u", "m 4,4 5,5", "-"}},
        MergeCase{"KeysAndButtonsKeepATakeEach",
                  {harness::mouse_down(1, 1), harness::mouse_up(1, 1), harness::key_down(SDLK_a),
                   harness::key_up(SDLK_a), harness::motion(2, 2)},
                  {"d", "u", "k", "k", "m 2,2", "-"}},
        MergeCase{"MotionThatArrivesLaterIsNotWaitedFor",
                  {harness::motion(1, 1), std::nullopt, harness::motion(2, 2)},
                  {"m 1,1", "m 2,2", "-"}}),
    harness::CaseName());

// More motion than the buffer holds (a full SDL queue and more) is taken over two frames, none lost.
TEST_F(FrameLoop, AFullMotionBufferLeavesTheRestForTheNextTake) {
  const int capacity = static_cast<int>(merged_motion_capacity);
  const int queued = capacity + 40;
  for (int i = 0; i < queued; ++i) harness::push(harness::motion(i, 1));
  ASSERT_TRUE(take_event());
  EXPECT_EQ(static_cast<int>(merged_motion.count), capacity);
  EXPECT_EQ(event.motion.x, capacity - 1);
  ASSERT_TRUE(take_event());
  ASSERT_EQ(merged_motion.count, 40u);
  EXPECT_EQ(merged_motion.points[0].x, capacity);
  EXPECT_EQ(event.motion.x, queued - 1);
  EXPECT_EQ(harness::events_taken, queued);
}

// Menus ignore motion, so a click behind a burst of it runs its action two frames on.
TEST_F(FrameLoop, AClickBehindABurstOfMotionRunsAtOnce) {
  for (int i = 0; i < 60; ++i) harness::push(harness::motion(away_x + i % 3, away_y));
  harness::push(harness::mouse_down(a_x, a_y));
  harness::push(harness::mouse_up(a_x, a_y));
  harness::idle(1);
  ASSERT_TRUE(harness::run_until_spent([] { run_screen(stays_on_esc); }));
  EXPECT_EQ(ran, "A");
  EXPECT_EQ(ran_in_frame, std::vector<int>{2});
  EXPECT_EQ(buttons_in_every_frame(), (std::vector<std::string>{"uu", "Pu", "uu", "uu"}));
}

// The box excludes the frame's first column and row and includes its last ones.
struct BoxCase {
  int x, y;
  bool inside;
};

void PrintTo(const BoxCase& c, std::ostream* os) {
  *os << "(" << c.x << ", " << c.y << ") " << (c.inside ? "inside" : "outside");
}

class BoxEdges : public FrameLoop, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(BoxEdges, PressAndReleaseCountOnlyInsideTheBox) {
  const BoxCase& c = GetParam();
  harness::push(harness::mouse_down(c.x, c.y));
  harness::push(harness::mouse_up(c.x, c.y));
  ASSERT_TRUE(harness::run_until_spent([] { run_screen(stays_on_esc); }));
  const bool icon = c.x >= icon_left;
  if (!icon) {
    EXPECT_EQ(buttons_in_every_frame()[0], c.inside ? "Pu" : "uu");
  }
  EXPECT_EQ(ran, c.inside ? (icon ? "I" : "A") : "");
}

INSTANTIATE_TEST_SUITE_P(Cases, BoxEdges,
                         ::testing::Values(BoxCase{a_left, a_y, false}, BoxCase{a_left + 1, a_y, true},
                                           BoxCase{a_left + button_width - 1, a_y, true},
                                           BoxCase{a_left + button_width, a_y, false}, BoxCase{a_x, a_top, false},
                                           BoxCase{a_x, a_top + 1, true}, BoxCase{a_x, a_top + button_height - 1, true},
                                           BoxCase{a_x, a_top + button_height, false},
                                           BoxCase{icon_left, icon_top + 5, false},
                                           BoxCase{icon_left + sound_icon_width - 1, icon_top + sound_icon_height - 1, true},
                                           BoxCase{icon_left + sound_icon_width, icon_top + 5, false}),
                         [](const ::testing::TestParamInfo<BoxCase>& param) {
                           return "x" + std::to_string(param.param.x) + "y" + std::to_string(param.param.y);
                         });

// A press sets a flag and nothing else; only the release decides, and it leaves every button unpressed.
struct ButtonCase {
  const char* name;
  std::vector<SDL_Event> events;      // one a frame
  std::vector<std::string> shown;     // buttons A and B in each frame after its event
  const char* ran;
};

void PrintTo(const ButtonCase& c, std::ostream* os) { *os << c.name; }

class Buttons : public FrameLoop, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(Buttons, PressMoveAndRelease) {
  const ButtonCase& c = GetParam();
  for (const SDL_Event& e : c.events) harness::push(e);
  ASSERT_TRUE(harness::run_until_spent([] { run_screen(stays_on_esc); }));
  EXPECT_EQ(buttons_in_every_frame(), c.shown);
  EXPECT_EQ(ran, c.ran);
  EXPECT_FALSE(button_a_down);
  EXPECT_FALSE(button_b_down);
}

using namespace harness;
INSTANTIATE_TEST_SUITE_P(
    Cases, Buttons,
    ::testing::Values(
        ButtonCase{"StaysPressedWhileThePointerWandersAndReleaseOutsideRunsNothing",
                   {mouse_down(a_x, a_y), motion(away_x, away_y), key_down(SDLK_ESCAPE), key_up(SDLK_a),
                    mouse_up(away_x, away_y)},
                   {"Pu", "Pu", "Pu", "Pu", "uu"},
                   ""},
        ButtonCase{"PressOnOneReleaseOnAnotherRunsTheOther",
                   {mouse_down(a_x, a_y), mouse_up(b_x, b_y)},
                   {"Pu", "uu"},
                   "B"},
        ButtonCase{"ReleaseWithoutPressRunsTheAction", {mouse_up(a_x, a_y)}, {"uu"}, "A"},
        ButtonCase{"EveryMouseButtonActsAlike",
                   {mouse_down(a_x, a_y, SDL_BUTTON_RIGHT), mouse_up(a_x, a_y, SDL_BUTTON_RIGHT),
                    mouse_down(b_x, b_y, SDL_BUTTON_MIDDLE), mouse_up(b_x, b_y, SDL_BUTTON_MIDDLE)},
                   {"Pu", "uu", "uP", "uu"},
                   "AB"},
        ButtonCase{"APressNeverClearsAFlag",
                   {mouse_down(a_x, a_y), mouse_down(b_x, b_y), mouse_down(away_x, away_y), mouse_up(away_x, away_y)},
                   {"Pu", "PP", "PP", "uu"},
                   ""}),
    harness::CaseName());

TEST_F(FrameLoop, F10SwitchesOnItsReleaseAndTwoReleasesBringTheWindowBack) {
  harness::push(harness::mouse_down(a_x, a_y));
  harness::push(harness::key_down(SDLK_F10));
  harness::push(harness::key_up(SDLK_F9));
  harness::push(harness::key_up(SDLK_F10));
  ASSERT_TRUE(harness::run_until_spent([] { run_screen(stays_on_esc); }));
  auto modes = harness::calls_of(harness::Call::SetVideoMode);
  ASSERT_EQ(modes.size(), 1u) << "nothing before the release";
  EXPECT_EQ(modes[0].frame, 3);
  EXPECT_EQ(modes[0].x, int(SDL_FULLSCREEN));
  EXPECT_TRUE(fullscreen);
  EXPECT_EQ(screen, SDL_GetVideoSurface());
  EXPECT_NE(screen->flags & SDL_FULLSCREEN, 0u);
  EXPECT_EQ(harness::frames.back().at(0, 0), back_colour) << "the next frame is drawn on the new surface";
  EXPECT_EQ(buttons_shown(harness::frames.back()), "Pu") << "the switch leaves the flags alone";

  harness::push(harness::key_up(SDLK_F10));
  ASSERT_TRUE(harness::run_until_spent([] { run_screen(stays_on_esc); }));
  modes = harness::calls_of(harness::Call::SetVideoMode);
  ASSERT_EQ(modes.size(), 2u);
  EXPECT_EQ(modes[1].x, 0);
  EXPECT_FALSE(fullscreen);
  EXPECT_EQ(screen->flags & SDL_FULLSCREEN, 0u);
  EXPECT_EQ(screen->w, window_width);
  EXPECT_EQ(screen->format->BitsPerPixel, window_depth);
}

TEST_F(FrameLoop, ReleasedEscLeavesOnlyAScreenThatSaysSo) {
  for (const ScreenTable* table : {&leaves_on_esc, &stays_on_esc}) {
    harness::reset();
    harness::push(harness::key_down(SDLK_ESCAPE));
    harness::push(harness::key_up(SDLK_ESCAPE));
    harness::idle();
    Left left = Left::ByAction;
    const bool spent = harness::run_until_spent([&] { left = run_screen(*table); });
    if (table == &leaves_on_esc) {
      EXPECT_FALSE(spent);
      EXPECT_EQ(left, Left::ByEsc);
      EXPECT_EQ(harness::presented, 1) << "it leaves at the release, drawing nothing more";
    } else {
      EXPECT_TRUE(spent);
      EXPECT_EQ(harness::presented, 3);
    }
  }
}

// What follows an action: go on, leave at once, or leave once this frame is shown.
struct AfterCase {
  const char* name;
  After after;
  bool leaves;
  std::vector<std::string> shown;
  bool flags_after;   // both flags still set (as they stood) rather than cleared
};

void PrintTo(const AfterCase& c, std::ostream* os) { *os << c.name; }

class WhatFollows : public FrameLoop, public ::testing::WithParamInterface<AfterCase> {};

TEST_P(WhatFollows, AnAction) {
  const AfterCase& c = GetParam();
  a_after = c.after;
  harness::push(harness::mouse_down(a_x, a_y));
  harness::push(harness::mouse_down(b_x, b_y));
  harness::push(harness::mouse_up(a_x, a_y));
  harness::idle(2);
  Left left = Left::ByEsc;
  EXPECT_EQ(harness::run_until_spent([&] { left = run_screen(leaves_on_esc); }), !c.leaves);
  if (c.leaves) {
    EXPECT_EQ(left, Left::ByAction);
  }
  EXPECT_EQ(ran, "A");
  EXPECT_EQ(buttons_in_every_frame(), c.shown);
  EXPECT_EQ(button_a_down, c.flags_after);
  EXPECT_EQ(button_b_down, c.flags_after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WhatFollows,
    ::testing::Values(AfterCase{"Stay", After::Stay, false, {"Pu", "PP", "uu", "uu", "uu"}, false},
                      AfterCase{"LeaveNow", After::LeaveNow, true, {"Pu", "PP"}, true},
                      AfterCase{"LeaveAfterFrame", After::LeaveAfterFrame, true, {"Pu", "PP", "uu"}, false}),
    harness::CaseName());

// An action that runs a nested screen, which takes events of its own into `event`: the
// release that ran it still tests its own position and then clears the flags.
void nested_screen() { run_screen(leaves_on_esc); }

TEST_F(FrameLoop, ReleaseKeepsItsPositionAcrossANestedScreen) {
  a_nested = nested_screen;
  harness::push(harness::mouse_down(a_x, a_y));
  harness::push(harness::mouse_up(a_x, a_y));    // runs A, which runs the nested screen:
  harness::push(harness::mouse_down(b_x, b_y));  //   a press on B there,
  harness::push(harness::key_up(SDLK_ESCAPE));   //   and Esc leaves it
  harness::idle();
  ASSERT_TRUE(harness::run_until_spent([] { run_screen(stays_on_esc); }));
  EXPECT_EQ(ran, "A");
  EXPECT_EQ(buttons_in_every_frame(), (std::vector<std::string>{"Pu", "PP", "uu", "uu"}));
  EXPECT_FALSE(button_b_down);
}

// A refused mode switch goes back to the mode there was, the game goes on in it, and the
// next F10 tries the switch again: on the test screen from either mode, and in the real
// title menu over the test content.
struct RefusedCase {
  const char* name;
  bool from_fullscreen;
  bool title_menu;   // the real title menu, else the test screen
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

// The screen a case runs, after loading the test content for the title menu.
using ScreenRun = void (*)();
ScreenRun screen_of(bool title_menu, const harness::DataDir& data) {
  if (!title_menu) return [] { run_screen(stays_on_esc); };
  content::write_images(data);
  harness::start_game_display();
  return run_main_menu;
}

class RefusedSwitch : public FrameLoop, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedSwitch, RestoresThePreviousModeAndTriesAgainNextTime) {
  const RefusedCase& c = GetParam();
  const ScreenRun run = screen_of(c.title_menu, data);
  if (c.from_fullscreen) toggle_fullscreen();
  harness::reset();
  harness::video_mode_failures = 1;
  harness::idle();
  harness::push(harness::key_up(SDLK_F10));
  harness::idle(2);
  ASSERT_TRUE(harness::run_until_spent(run));
  const int previous = c.from_fullscreen ? int(SDL_FULLSCREEN) : 0;
  const int other = c.from_fullscreen ? 0 : int(SDL_FULLSCREEN);
  auto modes = harness::calls_of(harness::Call::SetVideoMode);
  ASSERT_EQ(modes.size(), 2u);
  EXPECT_EQ(modes[0].x, other);
  EXPECT_EQ(modes[1].x, previous);
  EXPECT_EQ(fullscreen, c.from_fullscreen);
  ASSERT_EQ(screen, SDL_GetVideoSurface());
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(int(screen->flags & SDL_FULLSCREEN), previous);
  EXPECT_EQ(screen->w, window_width);
  EXPECT_EQ(screen->h, window_height);
  EXPECT_EQ(harness::presented, 4);
  if (c.title_menu) {
    EXPECT_EQ(content::screens_shown(), "title");
  } else {
    EXPECT_EQ(harness::frames.back().at(0, 0), back_colour);
  }

  harness::reset();
  harness::push(harness::key_up(SDLK_F10));
  ASSERT_TRUE(harness::run_until_spent(run));
  modes = harness::calls_of(harness::Call::SetVideoMode);
  ASSERT_EQ(modes.size(), 1u);
  EXPECT_EQ(modes[0].x, other);
  EXPECT_EQ(fullscreen, !c.from_fullscreen);
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedSwitch,
                         ::testing::Values(RefusedCase{"FromWindow", false, false},
                                           RefusedCase{"FromFullScreen", true, false},
                                           RefusedCase{"FromWindowInTheTitleMenu", false, true}),
                         harness::CaseName());

// The ways out: each ends the process at once with status 1, nested or not. A child whose
// loop ran on until its script was spent ends with status 0 instead.
struct ExitCase {
  const char* name;
  std::vector<Step> script;
  int flip_fails_at;
  int video_mode_failures;
  bool nested;
  bool title_menu = false;   // the real title menu over the test content, else the test screen
};

void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }

class FrameLoopDeathTest : public FrameLoop, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(FrameLoopDeathTest, EndsWithStatus1) {
  const ExitCase& c = GetParam();
  EXPECT_EXIT(
      {
        const ScreenRun run = screen_of(c.title_menu, data);
        for (const Step& step : c.script) step ? harness::push(*step) : harness::idle();
        harness::flip_fails_at = c.flip_fails_at;
        harness::video_mode_failures = c.video_mode_failures;
        if (c.nested) a_nested = nested_screen;
        harness::run_until_spent(run);
        harness::end_child(0);
      },
      ::testing::ExitedWithCode(1), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameLoopDeathTest,
    ::testing::Values(ExitCase{"QuitRequest", {std::nullopt, quit(), std::nullopt}, -1, 0, false},
                      ExitCase{"QuitRequestBehindMotion", {motion(away_x, away_y), motion(away_x, 1), quit(), std::nullopt}, -1, 0, false},
                      ExitCase{"QuitRequestInANestedScreen", {mouse_up(a_x, a_y), std::nullopt, quit(), std::nullopt}, -1, 0, true},
                      ExitCase{"FailedPresent", {std::nullopt, std::nullopt, std::nullopt, std::nullopt}, 2, 0, false},
                      ExitCase{"ModeSwitchAndRestoreBothRefused", {key_up(SDLK_F10), std::nullopt}, -1, 2, false},
                      ExitCase{"ModeSwitchAndRestoreBothRefusedInTheTitleMenu", {key_up(SDLK_F10), std::nullopt}, -1, 2,
                               false, true}),
    harness::CaseName());

}  // namespace
