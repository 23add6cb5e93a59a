// The two slide shows: one algorithm, set apart only by the file-name prefix and what follows.
#include "screens/slide_show.h"

#include <cstddef>

#include "common/data_folder.h"
#include "common/numbered_name.h"
#include "maze/game_run.h"
#include "shell/assets.h"
#include "shell/frame_loop.h"
#include "shell/platform.h"
#include "sound/audio.h"

SDL_Surface* slide_image = nullptr;

namespace {

constexpr std::size_t slide_name_size = 32;   // the longer prefix, two digits, ".tga" and the NUL fit

After next_slide() {
  button_a_down = false;
  play_effect(next_stage_file);
  return After::LeaveAfterFrame;
}

const Picture pictures[] = {
    {&slide_image, 0, 0, nullptr, nullptr},
    {&buttonsPresent, next_button_left, next_button_top, button_frames, button_a_frame},
};

const Hotspot hotspots[] = {
    {next_button_left, next_button_top, button_width, button_height, &button_a_down, next_slide},
};

const ScreenTable slide_screen = make_screen(pictures, hotspots, true);

void release_slide() {
  if (slide_image != nullptr) {
    platform_free_picture(slide_image);
    slide_image = nullptr;
  }
}

// Shows the slides prefix01.tga, prefix02.tga, ... up to the first that cannot be loaded.
// False when Esc ended the show.
bool show_slides(const char* prefix) {
  for (int n = first_slide; n < slide_limit; ++n) {
    char name[slide_name_size];
    numbered_file_name(name, sizeof name, prefix, n, slide_digits, ".tga");   // both prefixes fit
    release_slide();
    slide_image = load_image(name);
    if (slide_image == nullptr) {
      break;
    }
    if (run_screen(slide_screen) == Left::ByEsc) {
      release_slide();
      return false;
    }
  }
  release_slide();
  return true;
}

}  // namespace

bool run_intro_slides() {
  if (show_slides(DATA_FOLDER "hardcore")) {
    run_game(run_end_slides);
  }
  return true;
}

bool run_end_slides() {
  show_slides(DATA_FOLDER "end");
  return true;
}
