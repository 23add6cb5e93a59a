// The mode menu: button A starts the game at once, button B the opening slide show first.
#include "screens/mode_menu.h"

#include "maze/game_run.h"
#include "screens/slide_show.h"
#include "shell/assets.h"
#include "shell/frame_loop.h"
#include "sound/audio.h"

namespace {

After start_game() {
  // The title menu's play button shares this flag, so it is cleared before the nested run starts.
  button_a_down = false;
  play_effect(click_file);
  // Blocks for the whole run; the end slides follow a won last level or a missing level file, not
  // Esc or the third crash.
  run_game(run_end_slides);
  return After::LeaveNow;
}

After start_story() {
  play_effect(click_file);
  run_intro_slides();
  return After::LeaveNow;
}

const Picture pictures[] = {
    {&presentation, 0, 0, nullptr, nullptr},
    {&buttonsPresent, go_button_left, go_button_top, button_frames, button_a_frame},
    {&buttonsPresent, story_button_left, story_button_top, button_frames, button_b_frame},
};

const Hotspot hotspots[] = {
    {go_button_left, go_button_top, button_width, button_height, &button_a_down, start_game},
    {story_button_left, story_button_top, button_width, button_height, &button_b_down, start_story},
};

const ScreenTable mode_menu = make_screen(pictures, hotspots, true);

}  // namespace

// Runs inside the title menu's button action, so returning resumes that menu; true says nothing
// about how the screen ended.
bool run_mode_menu() {
  run_screen(mode_menu);
  return true;
}
