// The robustness tests' fixture: slides and sounds in the older form, and the scripted whole game.
#include "robust_fixture.h"

#include <cstdio>

#include "maze/level.h"
#include "maze/level_picture.h"
#include "screens/main_menu.h"
#include "screens/slide_show.h"
#include "shell/assets.h"
#include "shell/frame_loop.h"
#include "shell/startup.h"

namespace robust {

void write_slides(const harness::DataDir& data, const std::string& prefix, int count, std::uint32_t colour) {
  for (int n = 1; n <= count; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "%s%02d.tga", prefix.c_str(), n);
    data.write_tga_filled(name, slide_size, slide_size, colour);
  }
}

void write_sounds(const harness::DataDir& data) {
  for (const char* name : {"theme.mp3", "click.wav", "nextStage.wav", "crash.wav", "win.wav"}) {
    data.write(name, wav_bytes(2205));
  }
}

void fresh_start() {
  harness::reset();
  harness::reset_game_state();
}

std::vector<std::string> play_whole_game(bool real_sound) {
  using namespace harness;
  fresh_start();
  harness::real_sound = real_sound;
  idle();                                                  // the title
  click(menu_icon.x, menu_icon.y);                         // music off
  click(menu_icon.x, menu_icon.y);                         // and on again
  click(menu_a.x, menu_a.y);                               // Play: the mode menu
  idle();
  click(present_b.x, present_b.y);                         // Story: the opening show
  idle();
  click(present_a.x, present_a.y);                         // past its only slide: level 1
  idle();
  push(mouse_up(start_centre.x, start_centre.y));          // set off
  push(motion(wall_step.x, wall_step.y));                  // crash
  push(mouse_up(start_centre.x, start_centre.y));
  push(motion(goal_step.x, goal_step.y));                  // goal: no level 2, the ending
  idle();
  click(present_a.x, present_a.y);                         // past its only slide: the title
  idle(2);
  const bool spent = run_until_spent([] { run_main_menu(); });

  std::vector<std::string> failed;
  auto expect = [&failed](bool ok, const std::string& what) {
    if (!ok) failed.push_back(what);
  };
  expect(spent, "the title menu returned");
  expect(screens_shown() == "title mode h01 level e01 title", "screens: " + screens_shown());
  expect(sounds_played() == "theme stop theme click click nextStage crash win nextStage", "sounds: " + sounds_played());
  expect(presented == 21, "frames presented: " + std::to_string(presented));
  for (const Call& c : calls_of(Call::Effect)) {
    if (c.file == "Data/crash.wav" && keep_frames) {
      // The crash frame shows the lives strip already counting the crash.
      const bool counted = c.frame < static_cast<int>(frames.size()) &&
                           frames[c.frame].at(lives_pixel.x, lives_pixel.y) == lives_colour(1);
      expect(counted, "the crash frame does not count the crash");
    }
  }
  expect(cursor_visible, "the cursor stays hidden");
  expect(level_picture == nullptr, "a level picture is left behind");
  expect(slide_image == nullptr, "a slide is left behind");
  expect(!fullscreen, "the display went full screen");
  return failed;
}

}  // namespace robust
