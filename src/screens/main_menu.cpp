// The title menu: background, two buttons, the title and the sound icon over the theme music.
#include "screens/main_menu.h"

#include "screens/mode_menu.h"
#include "shell/assets.h"
#include "shell/frame_loop.h"
#include "shell/startup.h"
#include "sound/audio.h"

bool music_on = true;

namespace {

int sound_icon_frame() { return music_on ? 0 : 1; }

After open_mode_menu() {
  button_a_down = false;
  play_effect(click_file);
  run_mode_menu();
  return After::Stay;
}

After leave_game() {
  play_effect(click_file);   // not waited for
  end_process();
}

After switch_music() {
  if (music_on) {
    music_on = false;
    stop_theme();
  } else {
    music_on = true;
    play_theme();
  }
  return After::Stay;
}

const Picture pictures[] = {
    {&bcMenu, 0, 0, nullptr, nullptr},
    {&buttonsMenu, play_button_left, play_button_top, button_frames, button_a_frame},
    {&buttonsMenu, exit_button_left, exit_button_top, button_frames, button_b_frame},
    {&title, title_left, title_top, nullptr, nullptr},
    {&sound, sound_icon_left, sound_icon_top, sound_icon_frames, sound_icon_frame},
};

// A release tests the exit button first, then the play button, then the icon.
const Hotspot hotspots[] = {
    {exit_button_left, exit_button_top, button_width, button_height, &button_b_down, leave_game},
    {play_button_left, play_button_top, button_width, button_height, &button_a_down, open_mode_menu},
    {sound_icon_left, sound_icon_top, sound_icon_width, sound_icon_height, nullptr, switch_music},
};

const ScreenTable main_menu = make_screen(pictures, hotspots, false);

}  // namespace

void run_main_menu() {
  play_theme();
  for (;;) {
    run_screen(main_menu);   // never leaves: Esc does nothing here and no action leaves
  }
}
