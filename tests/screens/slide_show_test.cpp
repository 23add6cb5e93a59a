// The two slide shows through the real loop: which files they show, the next button, Esc and F10.
#include <gtest/gtest.h>

#include "case_names.h"
#include "screen_fixture.h"
#include "screens/slide_show.h"
#include "shell/frame_loop.h"
#include "shell/startup.h"

namespace screens_test {
namespace {

using harness::Call;
using harness::key_down;
using harness::key_up;
using harness::motion;
using harness::mouse_down;
using harness::mouse_up;
using harness::Step;

// Numbered slide files are written to the Data folder, one of the two shows is run over them with
// scripted input, and the frames, sounds and calls are compared with what those files should give.
// The table covers which files are shown and where a show stops; the single tests cover the
// button, Esc and F10. The opening show runs on into the game run, so a test of it may also see
// the ending show.
constexpr Step no_event = std::nullopt;
constexpr int frames_worth_keeping = 20;   // longer shows are checked by their counts alone

// For the opening show the result arrives only after the game run that follows it, unless Esc
// ended the show.
bool run_show(Show show) { return show == Show::Opening ? run_intro_slides() : run_end_slides(); }

struct FilesCase {
  const char* name;
  Show show;
  std::vector<int> opening_slides, ending_slides;
  // Slides of both shows are counted. With opening slides 1, 2, 4 and ending slide 1, the missing
  // 03 ends the opening after two slides; no levels are written, so the game run passes straight
  // to e01, which makes 3.
  int slides_shown;      // each is released on its first frame, so one frame a slide
  const char* screens;   // what the frames show, when they are kept
};

const FilesCase files_cases[] = {
    {"slides 01, 02 and 04 of the ending show: it ends after 02", Show::Ending, {}, {1, 2, 4}, 2, "e01 e02"},
    {"slides 01, 02 and 04 of the opening show: it ends after 02 and the game run follows", Show::Opening,
     {1, 2, 4}, {1}, 3, "h01 h02 e01"},
    {"slide 9 is read from hardcore09 and slide 10 from hardcore10", Show::Opening, numbers(1, 10), {}, 10,
     "h01 h02 h03 h04 h05 h06 h07 h08 h09 h10"},
    {"no first slide: the opening show goes straight to the game run", Show::Opening, {2, 3}, {1}, 1, "e01"},
    {"no first slide: the ending show returns at once and draws nothing", Show::Ending, {}, {2, 3}, 0, ""},
    {"99 slides end after 99; no three-digit name is tried, though end100.tga is there", Show::Ending, {},
     numbers(1, 100), 99, nullptr},
};

void PrintTo(const FilesCase& c, std::ostream* out) { *out << c.name; }

class SlideFiles : public ScreenTest, public ::testing::WithParamInterface<FilesCase> {};

TEST_P(SlideFiles, ShowsTheNumberedSlidesUpToTheFirstMissingOne) {
  const FilesCase& c = GetParam();
  write_slides(Show::Opening, c.opening_slides);
  write_slides(Show::Ending, c.ending_slides);
  // The row with 99 slides keeps no frames, which is why its screens field is null and the
  // comparison of names further down is skipped.
  harness::keep_frames = c.slides_shown <= frames_worth_keeping;
  // One release on the next button for each expected slide, and nothing more. A show that went on
  // too long would find the script spent, and one that stopped early would leave the poll count
  // short.
  for (int i = 0; i < c.slides_shown; ++i) harness::push(mouse_up(present_a.x, present_a.y));

  bool result = false;
  // False means the show returned by itself. With no first ending slide the script is empty, so
  // even a single request for an event would fail here.
  ASSERT_FALSE(harness::run_until_spent([&] { result = run_show(c.show); }))
      << "the show asked for a frame after " << harness::presented << " slides";
  EXPECT_TRUE(result);
  // There is no extra poll here, because the show returns after its last release without asking
  // again.
  EXPECT_EQ(harness::polls, c.slides_shown);
  EXPECT_EQ(harness::presented, c.slides_shown);
  EXPECT_EQ(harness::calls_of(Call::Effect).size(), static_cast<std::size_t>(c.slides_shown))
      << "every release on the next button plays nextStage";
  if (c.screens != nullptr) {
    EXPECT_EQ(screens_shown(), c.screens);
  }
  // The shared slide pointer has to be null again after the show, also when no slide was there to
  // load.
  EXPECT_EQ(slide_image, nullptr);
}

INSTANTIATE_TEST_SUITE_P(OnDisk, SlideFiles, ::testing::ValuesIn(files_cases), harness::CaseName());

class SlideShow : public ScreenTest {};

TEST_F(SlideShow, TheReleaseFrameStillShowsItsSlideWithTheButtonUnpressed) {
  write_slides(Show::Ending, {1, 2});
  // Set by hand, so that the check at the end can tell whether the show cleared a flag it doesn't
  // use.
  button_b_down = true;
  push_all({mouse_down(present_a.x, present_a.y), mouse_up(present_a.x, present_a.y), no_event, key_up(SDLK_ESCAPE)});

  ASSERT_FALSE(harness::run_until_spent([] { run_end_slides(); }));
  ASSERT_EQ(harness::frames.size(), 3u);
  EXPECT_EQ(screen_at(harness::frames[0]), "e01");
  EXPECT_EQ(colour_at(harness::frames[0], present_a_pixel), present_a_down);
  EXPECT_EQ(screen_at(harness::frames[1]), "e01");
  EXPECT_EQ(colour_at(harness::frames[1], present_a_pixel), present_a_up);
  EXPECT_EQ(screen_at(harness::frames[2]), "e02");
  EXPECT_EQ(colour_at(harness::frames[2], present_a_pixel), present_a_up);
  const auto effects = harness::calls_of(Call::Effect);
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_EQ(effects[0].file, "Data/nextStage.wav");
  // The recorded frame number matches the index in frames: the press is frame 0 and the release
  // frame 1, which still shows e01.
  EXPECT_EQ(effects[0].frame, 1) << "played while the release frame is handled";
  EXPECT_TRUE(button_b_down) << "the show has no button B and leaves its flag alone";
}

// The second slide is written so that a wrong advance would show up as e02.
TEST_F(SlideShow, APressMovedOffAndReleasedThereDoesNotAdvance) {
  write_slides(Show::Ending, {1, 2});
  push_all({mouse_down(present_a.x, present_a.y), motion(nowhere.x, nowhere.y), mouse_up(nowhere.x, nowhere.y),
            no_event, key_up(SDLK_ESCAPE)});

  ASSERT_FALSE(harness::run_until_spent([] { run_end_slides(); }));
  ASSERT_EQ(harness::frames.size(), 4u);
  EXPECT_EQ(screens_shown(), "e01");
  // Moving off leaves the button down, and the release unpresses it wherever it happens. Of the
  // five steps the last, the Esc, draws no frame, which leaves four.
  const std::uint32_t expected[] = {present_a_down, present_a_down, present_a_up, present_a_up};
  for (std::size_t i = 0; i < harness::frames.size(); ++i) {
    EXPECT_EQ(colour_at(harness::frames[i], present_a_pixel), expected[i]) << "frame " << i;
  }
  EXPECT_EQ(sounds_played(), "");
}

// A level is written so that a game run started after the Esc would have something to draw and
// would ask for an event, which the spent script turns into a failure.
TEST_F(SlideShow, EscLeavesAtOnceAndTheOpeningShowThenStartsNoGameRun) {
  write_slides(Show::Opening, {1, 2});
  write_slides(Show::Ending, {1, 2});
  write_levels(1);
  const struct {
    Show show;
    const char* screens;
  } cases[] = {{Show::Opening, "h01"}, {Show::Ending, "e01"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screens);
    // Clears the first show's frames and sounds, which would otherwise be counted with the
    // second's. The slides and the level written before the loop serve both rounds.
    harness::reset();
    push_all({no_event, key_down(SDLK_ESCAPE), key_up(SDLK_ESCAPE)});
    bool result = false;
    ASSERT_FALSE(harness::run_until_spent([&] { result = run_show(c.show); }))
        << "a game run after the Esc would have asked for a frame";
    EXPECT_TRUE(result);
    EXPECT_EQ(harness::frames.size(), 2u) << "the key press is ignored and the release frame is not drawn";
    EXPECT_EQ(screens_shown(), c.screens);
    EXPECT_EQ(sounds_played(), "");
    EXPECT_EQ(slide_image, nullptr);
  }
}

TEST_F(SlideShow, F10SwitchesTheDisplayAndKeepsTheSlide) {
  write_slides(Show::Ending, {1});
  push_all({key_down(SDLK_F10), key_up(SDLK_F10), no_event, key_up(SDLK_F10), mouse_up(present_a.x, present_a.y)});

  ASSERT_FALSE(harness::run_until_spent([] { run_end_slides(); }));
  const auto modes = harness::calls_of(Call::SetVideoMode);
  ASSERT_EQ(modes.size(), 2u) << "only the releases switch";
  // For a recorded SetVideoMode call, x holds the flags asked for: the fullscreen flag for the
  // first switch and 0 for the switch back to a window.
  EXPECT_EQ(modes[0].x, static_cast<int>(SDL_FULLSCREEN));
  EXPECT_EQ(modes[0].frame, 1);
  EXPECT_EQ(modes[1].x, 0);
  EXPECT_EQ(modes[1].frame, 3);
  // Two switches cancel out, so the game's own flag has to agree with the last mode set.
  EXPECT_FALSE(fullscreen);
  ASSERT_EQ(harness::frames.size(), 5u);
  EXPECT_EQ(screens_shown(), "e01") << "the slide stays on show through both switches, up to its release";
  for (const harness::Frame& frame : harness::frames) {
    EXPECT_EQ(colour_at(frame, present_a_pixel), present_a_up) << "every frame is drawn whole on the new display";
  }
}

}  // namespace
}  // namespace screens_test
