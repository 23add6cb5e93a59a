// The tests' own game content: pictures, slides and levels in own colours, and frame naming.
#include "content_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <utility>

#include "maze/level.h"
#include "shell/startup.h"

namespace content {

// Twelve rows of sixteen letters. The `s`, the `b` two columns on and the `x` row at index 2 are
// the cells that start_centre, goal_step and wall_step point into, so moving a letter means moving
// its point in the header too.
const char* const fixture_level =
    "sobooooooooooooo\n"
    "oooooooooooooooo\n"
    "xxxxxxxxxxxxxxxx\n"
    "oooooooooooooooo\n"
    "oooooooooooooooo\n"
    "oooooooooooooooo\n"
    "oooooooooooooooo\n"
    "oooooooooooooooo\n"
    "oooooooooooooooo\n"
    "oooooooooooooooo\n"
    "oooooooooooooooo\n"
    "oooooooooooooooo\n";

namespace {

// The last picture has no gap row below it: with four pictures of 29 rows, 30 apart, the sheet is
// 30 * 3 + 29 = 119 rows high.
constexpr int sheet_height = button_pitch * (button_frame_count - 1) + button_height;

// Four pictures of 103 × 29, one every 30 rows, the rows between them in sheet_gap.
void write_button_sheet(const harness::DataDir& data, const std::string& name, const std::uint32_t (&colours)[4]) {
  data.write_bmp(name, button_width, sheet_height, [&colours](int, int y) {
    // Row 29 leaves remainder 29 and is gap; row 30 begins picture 1. The last row, 118, gives 118
    // / 30 = 3, so the index stays inside the four colours.
    return y % button_pitch < button_height ? colours[y / button_pitch] : sheet_gap;
  });
}

void write_image(const harness::DataDir& data, const ImageFile& file) {
  const std::string name = data_name(file);
  // The picture is chosen by the address of the game's surface pointer, not by its path, so a
  // renamed file still gets the right content. A new entry in image_files needs its own branch
  // here.
  SDL_Surface* const* slot = file.slot;
  if (slot == &bcMenu) {
    data.write_bmp_filled(name, window_width, window_height, menu_background);
  } else if (slot == &buttonsMenu) {
    write_button_sheet(data, name, {menu_a_up, menu_a_down, menu_b_up, menu_b_down});
  } else if (slot == &title) {
    data.write_tga_filled(name, title_width, title_height, title_colour);
  } else if (slot == &buttonsPresent) {
    write_button_sheet(data, name, {present_a_up, present_a_down, present_b_up, present_b_down});
  } else if (slot == &blocks) {
    data.write_bmp(name, block_frame_count * cell_size, cell_size, [](int x, int) {
      const std::uint32_t by_frame[block_frame_count] = {floor_colour, wall_colour, goal_colour};
      return by_frame[x / cell_size];
    });
  } else if (slot == &player) {
    data.write_bmp_filled(name, player_size, player_size, player_colour);
  } else if (slot == &presentation) {
    data.write_tga_filled(name, window_width, window_height, mode_background);
  } else if (slot == &lifes) {
    data.write_bmp(name, lives_width, lives_frame_count * lives_height,
                   [](int, int y) { return lives_colour(y / lives_height); });
  } else if (slot == &ann) {
    data.write_bmp_filled(name, ann_width, ann_height, ann_colour);
  } else if (slot == &sound) {
    data.write_bmp(name, sound_icon_width, sound_icon_frame_count * sound_icon_height,
                   [](int, int y) { return y < sound_icon_height ? icon_on : icon_off; });
  } else {
    // This failure does not stop the loop in write_images, so the remaining pictures are still
    // written and each unhandled entry is reported.
    ADD_FAILURE() << "no test picture for " << file.path;
  }
}

// Failure messages name the palette's colours.
const bool palette_named = [] {
  // The lambda runs while globals are initialised, before main, so name_colour has to be usable
  // that early.
  const std::pair<harness::Colour, const char*> palette[] = {
      {marker, "marker"},
      {menu_background, "menu_background"},
      {menu_a_up, "menu_a_up"},
      {menu_a_down, "menu_a_down"},
      {menu_b_up, "menu_b_up"},
      {menu_b_down, "menu_b_down"},
      {title_colour, "title_colour"},
      {icon_on, "icon_on"},
      {icon_off, "icon_off"},
      {mode_background, "mode_background"},
      {present_a_up, "present_a_up"},
      {present_a_down, "present_a_down"},
      {present_b_up, "present_b_up"},
      {present_b_down, "present_b_down"},
      {floor_colour, "floor_colour"},
      {wall_colour, "wall_colour"},
      {goal_colour, "goal_colour"},
      {player_colour, "player_colour"},
      {ann_colour, "ann_colour"},
  };
  for (const auto& [colour, name] : palette) harness::name_colour(colour, name);
  for (int frame = 0; frame < lives_frame_count; ++frame) {
    harness::name_colour(lives_colour(frame), ("lives_colour(" + std::to_string(frame) + ")").c_str());
  }
  return true;
}();

std::string slide_name(const char* prefix, int n) {
  // `%02d` pads but never cuts: 7 gives "07" and 100 gives "100".
  char name[32];
  std::snprintf(name, sizeof name, "%s%02d.tga", prefix, n);
  return name;
}

}  // namespace

std::string data_name(const ImageFile& file) {
  const char* const folder = "Data/";
  const std::size_t length = std::strlen(folder);
  return std::strncmp(file.path, folder, length) == 0 ? file.path + length : file.path;
}

void write_images(const harness::DataDir& data) {
  for (const ImageFile& file : image_files) write_image(data, file);
}

// The number must fit the green byte, 0 to 255; 256 would spill into the next byte and turn
// 0xA00000 into 0xA10000, which screen_at no longer reads as a slide.
void write_slides(const harness::DataDir& data, Show show, const std::vector<int>& slide_numbers) {
  for (int n : slide_numbers) {
    if (show == Show::Opening) {
      data.write_tga_filled(slide_name("hardcore", n), slide_size, slide_size, opening_slide_colour(n));
    } else {
      data.write_tga_filled(slide_name("end", n), slide_size, slide_size, ending_slide_colour(n));
    }
  }
}

// Both ends are included; the list is empty when last is below first.
std::vector<int> numbers(int first, int last) {
  std::vector<int> out;
  for (int n = first; n <= last; ++n) out.push_back(n);
  return out;
}

void write_levels(const harness::DataDir& data, int count) {
  for (int n = 1; n <= count; ++n) data.write("level" + std::to_string(n) + ".txt", fixture_level);
}

harness::Colour colour_at(const harness::Frame& frame, Point p) { return frame.at(p.x, p.y); }

std::string screen_at(const harness::Frame& frame) {
  const std::uint32_t c = colour_at(frame, background_pixel);
  // This is only a candidate number, since any colour has a green byte. The slide tests below
  // rebuild the full colour from it: 0xA00300 gives 3, matches opening_slide_colour(3) and becomes
  // "h03".
  const int number = static_cast<int>((c >> slide_number_shift) & 0xFF);
  char name[16];
  if (c == menu_background) return "title";
  if (c == mode_background) return "mode";
  // The pixel lies in the maze's top-left cell, so whichever block is drawn there counts as a
  // level.
  if (c == floor_colour || c == wall_colour || c == goal_colour) return "level";
  if (c == marker) return "marker";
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
    // Only neighbouring frames are merged, so a screen that returns is named again: title, title,
    // mode, title gives "title mode title". screen_at never returns an empty name, so the first
    // frame is always listed.
    if (name != last) {
      out += (out.empty() ? "" : " ") + name;
      last = name;
    }
  }
  return out;
}

void paint_marker() {
  // The display surface must exist already, as its pixel format is read here. The marker is split
  // into 0x12, 0x34 and 0x56, and the null rectangle means the whole surface.
  SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, marker >> 16, (marker >> 8) & 0xFF, marker & 0xFF));
}

}  // namespace content
