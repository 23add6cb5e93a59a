// The screen tests' shared fixture: pictures, slides, frame naming and the exit report.
#include "screen_fixture.h"

#include <cstdio>
#include <cstdlib>

#include "maze/level.h"
#include "shell/assets.h"
#include "shell/startup.h"

namespace screens_test {

namespace {

constexpr std::uint32_t opening_slide_base = 0xA00000;
constexpr std::uint32_t ending_slide_base = 0x0000A0;
constexpr std::uint32_t lives_base = 0xD00000;
constexpr int slide_number_shift = 8;   // the slide number sits in the green byte
constexpr Point naming_pixel{2, 2};

constexpr int sheet_height = button_pitch * (button_frame_count - 1) + button_height;
constexpr int player_size = 28;
constexpr int ann_width = 40;
constexpr int ann_height = 20;

SDL_Surface** const image_slots[] = {&bcMenu, &buttonsMenu, &title,  &buttonsPresent, &blocks,
                                     &player, &presentation, &lifes, &ann,            &sound};

// Four pictures of 103 × 29, one every 30 rows, the rows between them in sheet_gap.
void write_button_sheet(const harness::DataDir& data, const char* name, const std::uint32_t (&colours)[4]) {
  data.write_bmp(name, button_width, sheet_height, [&colours](int, int y) {
    return y % button_pitch < button_height ? colours[y / button_pitch] : sheet_gap;
  });
}

void free_images() {
  for (SDL_Surface** slot : image_slots) {
    if (*slot != nullptr) {
      SDL_FreeSurface(*slot);
      *slot = nullptr;
    }
  }
}

std::string slide_name(const char* prefix, int n) {
  char name[32];
  std::snprintf(name, sizeof name, "%s%02d.tga", prefix, n);
  return name;
}

}  // namespace

std::uint32_t opening_slide_colour(int n) { return opening_slide_base | (std::uint32_t(n) << slide_number_shift); }
std::uint32_t ending_slide_colour(int n) { return ending_slide_base | (std::uint32_t(n) << slide_number_shift); }

std::uint32_t lives_colour(int frame) { return lives_base | (std::uint32_t(frame) << slide_number_shift); }

std::uint32_t colour_at(const harness::Frame& frame, Point p) { return frame.at(p.x, p.y); }

std::string screen_at(const harness::Frame& frame) {
  const std::uint32_t c = colour_at(frame, naming_pixel);
  const int number = static_cast<int>((c >> slide_number_shift) & 0xFF);
  char name[16];
  if (c == menu_background) return "title";
  if (c == mode_background) return "mode";
  if (c == floor_colour || c == wall_colour || c == goal_colour) return "level";
  if (c == opening_slide_colour(number)) {
    std::snprintf(name, sizeof name, "h%02d", number);
    return name;
  }
  if (c == ending_slide_colour(number)) {
    std::snprintf(name, sizeof name, "e%02d", number);
    return name;
  }
  std::snprintf(name, sizeof name, "%06X", static_cast<unsigned>(c));
  return name;
}

std::string screens_shown() {
  std::string out;
  std::string last;
  for (const harness::Frame& frame : harness::frames) {
    const std::string name = screen_at(frame);
    if (name != last) {
      out += (out.empty() ? "" : " ") + name;
      last = name;
    }
  }
  return out;
}

std::string exit_report(int frames, const std::string& screens, const std::string& sounds) {
  return "exit report: frames=" + std::to_string(frames) + "; screens=" + screens + "; sounds=" + sounds + ";";
}

void report_at_exit() {
  std::atexit([] {
    std::fprintf(stderr, "%s\n", exit_report(harness::presented, screens_shown(), sounds_played()).c_str());
  });
}

void push_all(std::initializer_list<harness::Step> steps) {
  for (const harness::Step& step : steps) {
    if (step) {
      harness::push(*step);
    } else {
      harness::idle();
    }
  }
}

void push_all(const std::vector<harness::Step>& steps) {
  for (const harness::Step& step : steps) {
    if (step) {
      harness::push(*step);
    } else {
      harness::idle();
    }
  }
}

void ScreenTest::SetUp() {
  data.write_bmp_filled("bcMenu.bmp", window_width, window_height, menu_background);
  write_button_sheet(data, "buttonsMenu.bmp", {menu_a_up, menu_a_down, menu_b_up, menu_b_down});
  data.write_tga_filled("title.tga", title_width, title_height, title_colour);
  write_button_sheet(data, "buttonsPresent.bmp", {present_a_up, present_a_down, present_b_up, present_b_down});
  data.write_bmp("blocks.bmp", block_frame_count * block_size, block_size, [](int x, int) {
    const std::uint32_t by_frame[block_frame_count] = {floor_colour, wall_colour, goal_colour};
    return by_frame[x / block_size];
  });
  data.write_bmp_filled("player.bmp", player_size, player_size, player_colour);
  data.write_tga_filled("presentation.tga", window_width, window_height, mode_background);
  data.write_bmp("lifes.bmp", lives_width, lives_frame_count * lives_height,
                 [](int, int y) { return lives_colour(y / lives_height); });
  data.write_bmp_filled("ann.bmp", ann_width, ann_height, ann_colour);
  data.write_bmp("sound.bmp", sound_icon_width, sound_icon_frame_count * sound_icon_height,
                 [](int, int y) { return y < sound_icon_height ? icon_on : icon_off; });
  free_images();
  harness::start_game_display();
  harness::reset();
  harness::reset_game_state();
}

void ScreenTest::TearDown() {
  harness::reset_game_state();
  free_images();
}

void ScreenTest::write_slides(Show show, const std::vector<int>& slide_numbers) const {
  for (int n : slide_numbers) {
    if (show == Show::Opening) {
      data.write_tga_filled(slide_name("hardcore", n), slide_size, slide_size, opening_slide_colour(n));
    } else {
      data.write_tga_filled(slide_name("end", n), slide_size, slide_size, ending_slide_colour(n));
    }
  }
}

void ScreenTest::write_levels(int count) const {
  const std::string walls = "xxxxxxxxxxxxxxxx\n";
  std::string text = walls + "xsbxxxxxxxxxxxxx\n";
  for (int row = 2; row < level_rows; ++row) text += walls;
  for (int n = 1; n <= count; ++n) data.write("level" + std::to_string(n) + ".txt", text);
}

std::vector<int> numbers(int first, int last) {
  std::vector<int> out;
  for (int n = first; n <= last; ++n) out.push_back(n);
  return out;
}

}  // namespace screens_test
