// The game run driven through the harness: drawing, attempts, crashes and lives, goals, the level sequence, Esc.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "content_fixture.h"
#include "harness.h"
#include "maze/game_run.h"
#include "maze/level.h"
#include "maze/level_picture.h"
#include "maze_fixtures.h"
#include "screens/slide_show.h"

using harness::Call;

namespace {

// The pictures are the content fixture's, in its colours.
using content::ann_colour;
using content::floor_colour;
using content::goal_colour;
using content::lives_colour;
using content::player_colour;
using content::player_size;
using content::wall_colour;
constexpr harness::Colour ending_colour = content::ending_slide_colour(1);

// Level 1: a wall column (4) with a gap in row 5, the start at column 1 of row 5 (centre
// 60, 220) and the goal at the corridor's far end, column 14.
const std::vector<std::string> level1_rows = {
    "xxxxxxxxxxxxxxxx",
    "xoooxoooooooooox",
    "xoooxoooooooooox",
    "xoooxoooooooooox",
    "xoooxoooooooooox",
    "xsoooooooooooobx",
    "xoooxoooooooooox",
    "xoooxoooooooooox",
    "xoooxoooooooooox",
    "xoooxoooooooooox",
    "xoooxoooooooooox",
    "xxxxxxxxxxxxxxxx",
};
constexpr int start1_x = 60, start1_y = 220;

// Level 2: open floor, the start at column 3 of row 8 (centre 140, 340).
const std::vector<std::string> level2_rows = {
    "xxxxxxxxxxxxxxxx",
    "xoooooooooooooox",
    "xoooooooooooooox",
    "xoooooooooooooox",
    "xoooooooooooooox",
    "xoooooooooooooox",
    "xoooooooooooooox",
    "xoooooooooooooox",
    "xoosoooooooooobx",
    "xoooooooooooooox",
    "xoooooooooooooox",
    "xxxxxxxxxxxxxxxx",
};
constexpr int start2_x = 140, start2_y = 340;

// A level won in one step: the goal right of the start at column 1 of row 5.
const std::vector<std::string> quick_rows = {
    "xxxxxxxxxxxxxxxx", "xoooooooooooooox", "xoooooooooooooox", "xoooooooooooooox",
    "xoooooooooooooox", "xsboooooooooooox", "xoooooooooooooox", "xoooooooooooooox",
    "xoooooooooooooox", "xoooooooooooooox", "xoooooooooooooox", "xxxxxxxxxxxxxxxx",
};

// Pixels of level 1's frames: where each picture shows, chosen where the others do not reach.
struct Spot {
  int x, y;
};
constexpr Spot waiting_player_spot = {60, 232};   // the sprite's bottom rows, below the lives strip
constexpr Spot lives_spot = {lives_left + 50, lives_top + 15};         // lives strip over the waiting sprite
constexpr Spot ann_over_lives_spot = {ann_left + 5, ann_top + 10};    // ann drawn after the lives strip
constexpr Spot ann_spot = {ann_left + 30, ann_top + 10};   // right of the lives strip
constexpr Spot floor_spot = {300, 100};
constexpr Spot wall_spot = {180, 100};
constexpr Spot goal_spot = {580, 220};

class GameRun : public ::testing::Test {
 protected:
  void SetUp() override {
    harness::reset_game_state();
    content::write_images(data);
    content::write_slides(data, content::Show::Ending, {1});
    harness::start_game_display();
    harness::reset();   // after start-up, so that the records hold only the game run's calls
  }
  void TearDown() override { harness::reset_game_state(); }

  // A fixture level must be a whole grid: a row of the wrong length would shift every cell
  // after it, and the test would play a level other than the one it shows.
  void write_level(int n, const std::vector<std::string>& rows) const {
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(level_rows)) << "level " << n;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      ASSERT_EQ(rows[r].size(), static_cast<std::size_t>(level_columns)) << "level " << n << ", row " << r << ": " << rows[r];
    }
    data.write("level" + std::to_string(n) + ".txt", maze_fixtures::file_of(rows, "\n"));
  }

  // Runs the game run over the script; true when it returned by itself (it always returns true).
  bool play() {
    bool result = false;
    const bool spent = harness::run_until_spent([&] { result = run_game(run_end_slides); });
    EXPECT_TRUE(spent || result);
    return !spent;
  }

  static std::vector<Call> warps_in_frame(int frame) {
    std::vector<Call> out;
    for (const Call& c : harness::calls_of(Call::Warp)) {
      if (c.frame == frame) out.push_back(c);
    }
    return out;
  }

  static harness::Colour at(int frame, Spot s) { return harness::frames.at(static_cast<std::size_t>(frame)).at(s.x, s.y); }

  harness::DataDir data;
};

std::vector<std::string> effect_files() {
  std::vector<std::string> out;
  for (const Call& c : harness::calls_of(Call::Effect)) out.push_back(c.file);
  return out;
}

// The calls after the last one of `kind` (all calls when there is none).
std::vector<Call> calls_after_last(Call::Kind kind) {
  std::size_t from = 0;
  for (std::size_t i = 0; i < harness::calls.size(); ++i) {
    if (harness::calls[i].kind == kind) from = i + 1;
  }
  return {harness::calls.begin() + static_cast<long>(from), harness::calls.end()};
}

bool is_warp_to(const Call& c, int x, int y) { return c.kind == Call::Warp && c.x == x && c.y == y; }

TEST_F(GameRun, WaitingFrameDrawsPictureSpriteLivesThenAnn) {
  write_level(1, level1_rows);
  harness::idle(1);
  EXPECT_FALSE(play());
  ASSERT_EQ(harness::frames.size(), 1u);
  EXPECT_EQ(at(0, floor_spot), floor_colour);
  EXPECT_EQ(at(0, wall_spot), wall_colour);
  EXPECT_EQ(at(0, goal_spot), goal_colour);
  EXPECT_EQ(at(0, waiting_player_spot), player_colour);
  EXPECT_EQ(at(0, lives_spot), lives_colour(0));
  EXPECT_EQ(at(0, ann_over_lives_spot), ann_colour);
  EXPECT_EQ(at(0, ann_spot), ann_colour);
  // The sprite's top-left corner is player_offset px left of and above the start centre.
  constexpr int sprite_left = start1_x - player_offset, sprite_right = sprite_left + player_size - 1;
  constexpr int sprite_bottom = start1_y - player_offset + player_size - 1;
  EXPECT_EQ(at(0, {sprite_left, sprite_bottom}), player_colour);
  EXPECT_EQ(at(0, {sprite_right, sprite_bottom}), player_colour);
  EXPECT_EQ(at(0, {sprite_left - 1, sprite_bottom}), floor_colour);
  EXPECT_EQ(at(0, {sprite_right + 1, sprite_bottom}), floor_colour);
  EXPECT_EQ(at(0, {start1_x, sprite_bottom + 1}), floor_colour);
  // The level start sends the pointer to the start centre and hides the cursor before the frame.
  ASSERT_GE(harness::calls.size(), 2u);
  EXPECT_TRUE(is_warp_to(harness::calls[0], start1_x, start1_y));
  EXPECT_EQ(harness::calls[1].kind, Call::ShowCursor);
  EXPECT_EQ(harness::calls[1].x, SDL_DISABLE);
  EXPECT_FALSE(harness::cursor_visible);
}

// While waiting the pointer is pinned every frame, motion and a press do not move the sprite,
// and a press alone does not start the attempt.
TEST_F(GameRun, WaitingPinsThePointerAndAPressDoesNotStart) {
  write_level(1, level1_rows);
  harness::push(harness::motion(300, 300));
  harness::push(harness::mouse_down(300, 300));
  harness::idle(1);
  harness::push(harness::mouse_down(start1_x, start1_y, SDL_BUTTON_RIGHT));
  EXPECT_FALSE(play());
  ASSERT_EQ(harness::frames.size(), 4u);
  for (int f = 0; f < 4; ++f) {
    SCOPED_TRACE(f);
    EXPECT_EQ(at(f, waiting_player_spot), player_colour);
    EXPECT_EQ(at(f, ann_spot), ann_colour);
    EXPECT_EQ(at(f, {300, 310}), floor_colour);
    const std::vector<Call> warps = warps_in_frame(f);
    ASSERT_EQ(warps.size(), f == 0 ? 2u : 1u);   // frame 0 also has the level start's
    for (const Call& w : warps) EXPECT_TRUE(is_warp_to(w, start1_x, start1_y));
  }
  EXPECT_TRUE(harness::calls_of(Call::Effect).empty());
}

// A release with any button starts the attempt in the frame that takes it; the next frame follows the pointer.
TEST_F(GameRun, ReleaseWithAnyButtonStartsTheAttempt) {
  write_level(1, level1_rows);
  for (Uint8 button : {SDL_BUTTON_LEFT, SDL_BUTTON_MIDDLE, SDL_BUTTON_RIGHT, SDL_BUTTON_WHEELUP, SDL_BUTTON_WHEELDOWN}) {
    SCOPED_TRACE(static_cast<int>(button));
    harness::reset();
    harness::reset_game_state();
    harness::push(harness::mouse_down(start1_x, start1_y, button));
    harness::push(harness::mouse_up(start1_x, start1_y, button));
    harness::push(harness::motion(300, 220));
    harness::idle(1);
    EXPECT_FALSE(play());
    ASSERT_EQ(harness::frames.size(), 4u);
    // The release frame still waits (ann shown) and pins the pointer twice.
    EXPECT_EQ(at(1, ann_spot), ann_colour);
    EXPECT_EQ(warps_in_frame(1).size(), 2u);
    // Then the sprite follows the pointer (top-left 286, 206), ann is gone, the pointer is free.
    for (int f : {2, 3}) {
      EXPECT_EQ(at(f, {290, 232}), player_colour);
      EXPECT_EQ(at(f, waiting_player_spot), floor_colour);
      EXPECT_EQ(at(f, ann_spot), floor_colour);
      EXPECT_EQ(at(f, lives_spot), lives_colour(0));
      EXPECT_TRUE(warps_in_frame(f).empty());
    }
  }
}

// A crash: the sound, the pointer back to the start, this frame still drawing the sprite where
// it hit with the lives strip already counting it, then waiting again.
TEST_F(GameRun, CrashCostsALifeAndWaitsAgain) {
  write_level(1, level1_rows);
  harness::push(harness::mouse_up(start1_x, start1_y));
  harness::push(harness::motion(45, 220));
  harness::gap();   // the next motion arrives in the waiting frame
  harness::push(harness::motion(300, 300));
  EXPECT_FALSE(play());
  ASSERT_EQ(harness::frames.size(), 3u);
  EXPECT_EQ(effect_files(), std::vector<std::string>{"Data/crash.wav"});
  const std::vector<Call> warps = warps_in_frame(1);
  ASSERT_EQ(warps.size(), 1u);
  EXPECT_TRUE(is_warp_to(warps[0], start1_x, start1_y));
  // Crash frame: sprite at 31 … 58, 206 … 233, lives frame 1, no ann.
  EXPECT_EQ(at(1, {35, 232}), player_colour);
  EXPECT_EQ(at(1, lives_spot), lives_colour(1));
  EXPECT_EQ(at(1, ann_spot), floor_colour);
  // Waiting again: the sprite on the start cell whatever the pointer does, ann back.
  EXPECT_EQ(at(2, waiting_player_spot), player_colour);
  EXPECT_EQ(at(2, {35, 232}), wall_colour);
  EXPECT_EQ(at(2, lives_spot), lives_colour(1));
  EXPECT_EQ(at(2, ann_spot), ann_colour);
  EXPECT_FALSE(harness::cursor_visible);
}

// A release that lands on a wall crashes in the next frame, and the stale release left in the
// event record must not start another attempt in the frames without an event.
TEST_F(GameRun, ReleaseStartsOnlyInTheFrameThatTakesIt) {
  write_level(1, level1_rows);
  harness::push(harness::mouse_up(45, 220));
  harness::idle(3);
  EXPECT_FALSE(play());
  EXPECT_EQ(effect_files().size(), 1u);
  ASSERT_EQ(harness::frames.size(), 4u);
  EXPECT_EQ(at(3, ann_spot), ann_colour);
}

// Crashes carry over: two on level 1, a goal, then level 2 starts with frame 2 of the lives
// strip and its first crash ends the run without presenting a frame.
TEST_F(GameRun, ThirdCrashOfTheRunEndsItOnTheNextLevel) {
  write_level(1, level1_rows);
  write_level(2, level2_rows);
  for (int crash = 0; crash < 2; ++crash) {
    harness::push(harness::mouse_up(start1_x, start1_y));
    harness::push(harness::motion(45, 220));
  }
  harness::push(harness::mouse_up(start1_x, start1_y));
  harness::push(harness::motion(580, 220));
  const int level2_first_frame = 5;
  harness::idle(1);
  harness::push(harness::mouse_up(start2_x, start2_y));
  harness::push(harness::motion(start2_x, 430));   // into the bottom wall
  harness::idle(1);                                 // never polled: the run is over

  EXPECT_TRUE(play());
  EXPECT_EQ(harness::steps_left(), 1u);
  EXPECT_EQ(effect_files(), (std::vector<std::string>{"Data/crash.wav", "Data/crash.wav", "Data/win.wav", "Data/crash.wav"}));
  ASSERT_EQ(harness::presented, level2_first_frame + 2);
  EXPECT_EQ(at(level2_first_frame, lives_spot), lives_colour(2));
  EXPECT_EQ(at(level2_first_frame, wall_spot), floor_colour);   // level 2's picture
  EXPECT_EQ(at(level2_first_frame, {start2_x, start2_y}), player_colour);

  // After the third crash's sound: the warp to level 2's start, the cursor shown, no present.
  const std::vector<Call> tail = calls_after_last(Call::Flip);
  ASSERT_FALSE(tail.empty());
  std::vector<Call> after_sound;
  bool seen = false;
  for (const Call& c : tail) {
    if (seen && c.kind != Call::Delay) after_sound.push_back(c);
    if (c.kind == Call::Effect) seen = true;
  }
  ASSERT_EQ(after_sound.size(), 2u);
  EXPECT_TRUE(is_warp_to(after_sound[0], start2_x, start2_y));
  EXPECT_EQ(after_sound[1].kind, Call::ShowCursor);
  EXPECT_EQ(after_sound[1].x, SDL_ENABLE);
  EXPECT_TRUE(harness::cursor_visible);
  EXPECT_EQ(level_picture, nullptr);
}

// A goal: the win sound, the frame not presented and no sleep, the cursor shown, then level 2.
TEST_F(GameRun, GoalLoadsTheNextLevelWithoutPresentingItsFrame) {
  write_level(1, level1_rows);
  write_level(2, level2_rows);
  harness::push(harness::mouse_up(start1_x, start1_y));
  harness::push(harness::motion(300, 220));
  harness::gap();
  harness::push(harness::motion(goal_spot.x, goal_spot.y));
  harness::idle(1);
  EXPECT_FALSE(play());
  ASSERT_EQ(harness::frames.size(), 3u);
  EXPECT_EQ(effect_files(), std::vector<std::string>{"Data/win.wav"});

  std::vector<Call> from_win;
  bool seen = false;
  for (const Call& c : harness::calls) {
    if (c.kind == Call::Effect) seen = true;
    if (seen && c.kind != Call::Effect) from_win.push_back(c);
  }
  // Level 1 is left (cursor shown), level 2 starts (warp, cursor hidden), its first frame pins
  // the pointer and is presented; nothing sleeps in between.
  ASSERT_GE(from_win.size(), 5u);
  EXPECT_EQ(from_win[0].kind, Call::ShowCursor);
  EXPECT_EQ(from_win[0].x, SDL_ENABLE);
  EXPECT_TRUE(is_warp_to(from_win[1], start2_x, start2_y));
  EXPECT_EQ(from_win[2].kind, Call::ShowCursor);
  EXPECT_EQ(from_win[2].x, SDL_DISABLE);
  EXPECT_TRUE(is_warp_to(from_win[3], start2_x, start2_y));
  EXPECT_EQ(from_win[4].kind, Call::Flip);
  EXPECT_EQ(from_win[0].frame, 2);

  EXPECT_EQ(at(2, wall_spot), floor_colour);
  EXPECT_EQ(at(2, {start2_x, start2_y}), player_colour);
  EXPECT_EQ(at(2, ann_spot), ann_colour);
  EXPECT_NE(level_picture, nullptr);
}

TEST_F(GameRun, NoLevelFileGoesStraightToTheEnding) {
  harness::idle(1);
  harness::push(harness::key_up(SDLK_ESCAPE));   // leaves the ending show
  EXPECT_TRUE(play());
  ASSERT_EQ(harness::frames.size(), 1u);
  EXPECT_EQ(at(0, {content::background_pixel.x, content::background_pixel.y}), ending_colour);
  EXPECT_TRUE(harness::calls_of(Call::Warp).empty());
  EXPECT_TRUE(harness::calls_of(Call::ShowCursor).empty());
}

// Nine levels won one after another, then the ending: no tenth level is played, even when
// files that a tenth name could mean exist.
TEST_F(GameRun, AfterLevelNineTheEndingFollows) {
  for (int n = 1; n <= 9; ++n) write_level(n, quick_rows);
  data.write("level10.txt", maze_fixtures::file_of(level2_rows, "\n"));
  data.write("level", maze_fixtures::file_of(level2_rows, "\n"));
  harness::keep_frames = false;
  for (int n = 1; n <= 9; ++n) {
    harness::push(harness::mouse_up(start1_x, start1_y));
    harness::push(harness::motion(70, 220));   // the right corners reach the goal at x = 80
  }
  harness::idle(1);                              // the ending show's first frame
  harness::push(harness::key_up(SDLK_ESCAPE));   // leaves it
  EXPECT_TRUE(play());
  EXPECT_EQ(effect_files(), std::vector<std::string>(9, "Data/win.wav"));
  EXPECT_EQ(harness::calls_of(Call::ShowCursor).size(), 18u);
  for (const Call& w : harness::calls_of(Call::Warp)) EXPECT_TRUE(is_warp_to(w, start1_x, start1_y));
  // Nine release frames, then the ending show's one frame before its Esc.
  EXPECT_EQ(harness::presented, 10);
  EXPECT_TRUE(harness::cursor_visible);
}

// Esc acts on its release, in either state: the run returns, no frame is presented for it,
// the cursor is shown and the picture released; its press does nothing.
TEST_F(GameRun, EscReleaseLeavesInEitherState) {
  write_level(1, level1_rows);
  struct Case {
    const char* name;
    std::vector<SDL_Event> before;
  };
  const Case cases[] = {
      {"waiting", {}},
      {"moving", {harness::mouse_up(start1_x, start1_y), harness::motion(300, 220)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    harness::reset();
    harness::reset_game_state();
    for (const SDL_Event& e : c.before) harness::push(e);
    harness::push(harness::key_down(SDLK_ESCAPE));
    harness::push(harness::key_up(SDLK_ESCAPE));
    harness::idle(1);
    EXPECT_TRUE(play());
    EXPECT_EQ(harness::steps_left(), 1u);
    EXPECT_EQ(harness::presented, static_cast<int>(c.before.size()) + 1);
    const std::vector<Call> tail = calls_after_last(Call::Delay);
    ASSERT_EQ(tail.size(), 1u);
    EXPECT_EQ(tail[0].kind, Call::ShowCursor);
    EXPECT_EQ(tail[0].x, SDL_ENABLE);
    EXPECT_TRUE(harness::cursor_visible);
    EXPECT_EQ(level_picture, nullptr);
    EXPECT_TRUE(harness::calls_of(Call::Effect).empty());
  }
}

// Keys but Esc's release do nothing, F10 included; a key event does not move the sprite, and a
// moving frame without an event probes and draws at the same place again.
TEST_F(GameRun, OtherKeysDoNothing) {
  write_level(1, level1_rows);
  harness::push(harness::mouse_up(start1_x, start1_y));
  harness::push(harness::key_up(SDLK_F10));
  harness::push(harness::motion(300, 220));
  for (SDLKey key : {SDLK_F10, SDLK_a, SDLK_SPACE, SDLK_RETURN}) {
    harness::push(harness::key_down(key));
    harness::push(harness::key_up(key));
  }
  harness::push(harness::key_down(SDLK_ESCAPE));
  harness::idle(1);
  EXPECT_FALSE(play());
  ASSERT_EQ(harness::frames.size(), 13u);
  EXPECT_EQ(at(1, {start1_x, start1_y + 12}), player_colour);   // still at the release position
  for (std::size_t f = 3; f < harness::frames.size(); ++f) {
    SCOPED_TRACE(f);
    EXPECT_EQ(harness::frame_difference(harness::frames[f], harness::frames[2]), "");
  }
  EXPECT_EQ(at(2, {290, 232}), player_colour);
  EXPECT_TRUE(harness::calls_of(Call::SetVideoMode).empty());
  EXPECT_TRUE(harness::calls_of(Call::Effect).empty());
}

// The path between moving frames is tested, so a fast flick across a wall crashes however
// clear its two ends are, and a move along the corridor does not. Motion merged into one frame
// is tested leg by leg, so it ends the same as one motion a frame: a corner turned within a
// frame is two legs along the corridor, not a cut through the wall.
TEST_F(GameRun, TheWayBetweenFramesIsTested) {
  write_level(1, level1_rows);
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> moves;
    bool crashes;
  };
  const Case cases[] = {
      {"FlickAcrossTheWall", {{260, 100}}, true},
      {"AlongTheCorridorThenAcross", {{300, 220}, {100, 100}}, true},
      {"AlongTheCorridor", {{300, 220}}, false},
      {"AlongTheCorridorThenUp", {{300, 220}, {300, 100}}, false},
      {"SmallStepsThroughTheGap", {{120, 220}, {180, 220}, {240, 220}, {240, 180}}, false},
      {"UpTheStartColumnThenAcrossTheWall", {{60, 100}, {300, 100}}, true},
  };
  for (bool merged : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (merged ? ", merged" : ", a frame each"));
      harness::reset();
      harness::reset_game_state();
      harness::push(harness::mouse_up(start1_x, start1_y));
      for (auto [x, y] : c.moves) {
        if (!merged) harness::gap();
        harness::push(harness::motion(x, y));
      }
      harness::idle(1);
      EXPECT_FALSE(play());
      EXPECT_EQ(harness::calls_of(Call::Effect).size(), c.crashes ? 1u : 0u);
      const std::size_t moving_frames = c.crashes ? 0 : (merged ? 1 : c.moves.size());
      if (!c.crashes) {
        EXPECT_EQ(harness::presented, static_cast<int>(1 + moving_frames + 1));
        const auto [x, y] = c.moves.back();
        EXPECT_EQ(harness::frames.back().at(x, y + 12), player_colour) << "the sprite at the last position";
      }
    }
  }
}

// A burst of motion is one frame, probed leg after leg: the first leg that meets a wall or a
// goal decides, and a crash shows the sprite where that leg ended, not where the burst did.
TEST_F(GameRun, TheFirstLegOfABurstThatHitsDecides) {
  write_level(1, level1_rows);
  write_level(2, level2_rows);
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> burst;
    const char* effect;   // nullptr: none
    Spot drawn;           // a pixel of the sprite in the burst's frame (when presented)
  };
  const Case cases[] = {
      {"ClearBurstLandsOnItsLastPosition", {{100, 220}, {200, 220}, {300, 220}, {300, 260}}, nullptr, {300, 272}},
      {"WallOnTheFirstLeg", {{45, 220}, {100, 220}, {300, 220}}, "Data/crash.wav", {35, 232}},
      {"WallOnAMiddleLeg", {{120, 220}, {120, 100}, {260, 100}, {300, 220}}, "Data/crash.wav", {250, 112}},
      {"GoalBeforeAWall", {{300, 220}, {580, 220}, {580, 100}, {100, 100}}, "Data/win.wav", {0, 0}},
      {"WallBeforeAGoal", {{120, 220}, {120, 100}, {300, 100}, {580, 220}}, "Data/crash.wav", {300, 112}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    harness::reset();
    harness::reset_game_state();
    harness::push(harness::mouse_up(start1_x, start1_y));
    for (auto [x, y] : c.burst) harness::push(harness::motion(x, y));
    harness::idle(1);
    EXPECT_FALSE(play());
    EXPECT_EQ(effect_files(), c.effect ? std::vector<std::string>{c.effect} : std::vector<std::string>{});
    const bool goal = c.effect != nullptr && std::string(c.effect) == "Data/win.wav";
    // The release frame, the burst's one frame, one more. A goal's frame is not presented:
    // level 2's first frame follows the release frame.
    ASSERT_EQ(harness::frames.size(), goal ? 2u : 3u);
    if (goal) {
      EXPECT_EQ(at(1, wall_spot), floor_colour) << "level 2";
      continue;
    }
    EXPECT_EQ(at(1, c.drawn), player_colour);
    EXPECT_EQ(at(1, lives_spot), lives_colour(c.effect ? 1 : 0));
    const auto [last_x, last_y] = c.burst.back();
    if (c.effect) {
      EXPECT_NE(at(1, {last_x, last_y + 12}), player_colour) << "not at the burst's end";
      EXPECT_EQ(at(2, ann_spot), ann_colour) << "waiting again";
    }
  }
}

// Waiting on the start cell, a click behind a burst of motion (and the pinning warps' own
// motion) is taken in the frames right after the burst: the attempt starts at once.
TEST_F(GameRun, AClickBehindABurstStartsTheAttemptInTheNextFrames) {
  write_level(1, level1_rows);
  for (int i = 0; i < 100; ++i) harness::push(harness::motion(start1_x + i % 5, start1_y + i % 3));
  harness::push(harness::mouse_down(start1_x + 4, start1_y));
  harness::push(harness::mouse_up(start1_x + 4, start1_y));
  harness::gap();
  harness::push(harness::motion(300, 220));
  harness::idle(1);
  EXPECT_FALSE(play());
  ASSERT_EQ(harness::frames.size(), 5u);
  for (int f = 0; f < 3; ++f) {
    SCOPED_TRACE(f);
    EXPECT_EQ(at(f, ann_spot), ann_colour) << "waiting";
    EXPECT_EQ(at(f, waiting_player_spot), player_colour) << "motion does not move the waiting sprite";
    EXPECT_TRUE(is_warp_to(warps_in_frame(f).back(), start1_x, start1_y));
  }
  EXPECT_EQ(warps_in_frame(1).size(), 1u) << "the burst's frame pins the pointer once, as every waiting frame";
  EXPECT_EQ(warps_in_frame(2).size(), 2u) << "the release starts the attempt in frame 2";
  EXPECT_EQ(at(3, {290, 232}), player_colour);
  EXPECT_EQ(at(3, ann_spot), floor_colour);
}

// After a crash the next attempt's path starts at the start centre, not where the crash was.
TEST_F(GameRun, TheNextAttemptStartsItsPathAtTheStart) {
  write_level(1, level1_rows);
  harness::push(harness::mouse_up(start1_x, start1_y));
  harness::push(harness::motion(45, 220));
  harness::push(harness::mouse_up(start1_x, start1_y));
  harness::push(harness::motion(100, 220));
  harness::idle(1);
  EXPECT_FALSE(play());
  EXPECT_EQ(harness::calls_of(Call::Effect).size(), 1u);
  EXPECT_EQ(at(3, {104, 232}), player_colour);
}

using GameRunDeathTest = GameRun;

// A quit request and a failed present end the process with status 1, in either state.
TEST_F(GameRunDeathTest, QuitAndFailedPresentEndTheProcess) {
  write_level(1, level1_rows);
  EXPECT_EXIT(
      {
        harness::push(harness::quit());
        run_game(run_end_slides);
      },
      ::testing::ExitedWithCode(1), "");
  EXPECT_EXIT(
      {
        harness::push(harness::mouse_up(start1_x, start1_y));
        harness::push(harness::motion(300, 220));
        harness::push(harness::quit());
        run_game(run_end_slides);
      },
      ::testing::ExitedWithCode(1), "");
  EXPECT_EXIT(
      {
        harness::flip_fails_at = 1;
        harness::push(harness::mouse_up(start1_x, start1_y));
        harness::push(harness::motion(300, 220));
        run_game(run_end_slides);
      },
      ::testing::ExitedWithCode(1), "");
}

}  // namespace
