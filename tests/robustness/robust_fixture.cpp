// The robustness tests' fixture: content in own colours, byte builders for bad files, and the scripted whole game.
#include "robust_fixture.h"

#include <cstdio>

#include "maze/level.h"
#include "screens/main_menu.h"
#include "screens/slide_show.h"
#include "shell/assets.h"
#include "shell/frame_loop.h"
#include "shell/startup.h"

namespace robust {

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

constexpr std::uint32_t button_colours[button_frame_count] = {0x11AA11, 0x22BB22, 0x3333CC, 0x4444DD};
constexpr std::uint32_t sheet_gap = 0x000000;
constexpr int sheet_height = button_pitch * (button_frame_count - 1) + button_height;
constexpr int title_width = 120;
constexpr int title_height = 60;
constexpr int player_size = 28;
constexpr int ann_width = 40;
constexpr int ann_height = 20;

void put16(std::string& bytes, std::size_t at, std::uint32_t v) {
  bytes[at] = static_cast<char>(v & 0xFF);
  bytes[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

void put32(std::string& bytes, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::string bgr(std::uint32_t rgb) {
  return {static_cast<char>(rgb & 0xFF), static_cast<char>((rgb >> 8) & 0xFF), static_cast<char>((rgb >> 16) & 0xFF)};
}

}  // namespace

std::uint32_t lives_colour(int frame) { return 0xD00000 | (std::uint32_t(frame) << 8); }
std::uint32_t button_colour(int frame) { return button_colours[frame]; }

void write_images(const harness::DataDir& data) {
  auto button_sheet = [](int, int y) { return y % button_pitch < button_height ? button_colours[y / button_pitch] : sheet_gap; };
  data.write_bmp_filled("bcMenu.bmp", window_width, window_height, menu_colour);
  data.write_bmp("buttonsMenu.bmp", button_width, sheet_height, button_sheet);
  data.write_tga_filled("title.tga", title_width, title_height, title_colour);
  data.write_bmp("buttonsPresent.bmp", button_width, sheet_height, button_sheet);
  data.write_bmp("blocks.bmp", block_size * block_frame_count, block_size, [](int x, int) {
    const std::uint32_t colours[] = {floor_colour, wall_colour, goal_colour};
    return colours[x / block_size];
  });
  data.write_bmp_filled("player.bmp", player_size, player_size, player_colour);
  data.write_tga_filled("presentation.tga", window_width, window_height, mode_colour);
  data.write_bmp("lifes.bmp", lives_width, lives_height * lives_frame_count,
                 [](int, int y) { return lives_colour(y / lives_height); });
  data.write_bmp_filled("ann.bmp", ann_width, ann_height, ann_colour);
  data.write_bmp("sound.bmp", sound_icon_width, sound_icon_height * sound_icon_frame_count,
                 [](int, int y) { return y < sound_icon_height ? icon_on_colour : icon_off_colour; });
}

void write_slides(const harness::DataDir& data, const std::string& prefix, int count, std::uint32_t colour) {
  for (int n = 1; n <= count; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "%s%02d.tga", prefix.c_str(), n);
    data.write_tga_filled(name, window_width, window_height, colour);
  }
}

void write_levels(const harness::DataDir& data, int count) {
  for (int n = 1; n <= count; ++n) data.write("level" + std::to_string(n) + ".txt", fixture_level);
}

void write_sounds(const harness::DataDir& data) {
  for (const char* name : {"theme.mp3", "click.wav", "nextStage.wav", "crash.wav", "win.wav"}) {
    data.write(name, wav_bytes(2205));
  }
}

std::string wav_bytes(int samples) {
  constexpr std::uint32_t rate = 22050;
  std::string bytes(44, '\0');
  bytes.replace(0, 4, "RIFF");
  put32(bytes, 4, 36 + 2 * samples);
  bytes.replace(8, 8, "WAVEfmt ");
  put32(bytes, 16, 16);
  put16(bytes, 20, 1);   // PCM
  put16(bytes, 22, 1);   // mono
  put32(bytes, 24, rate);
  put32(bytes, 28, rate * 2);
  put16(bytes, 32, 2);
  put16(bytes, 34, 16);
  bytes.replace(36, 4, "data");
  put32(bytes, 40, 2 * samples);
  for (int i = 0; i < samples; ++i) {
    const std::int16_t v = (i / 50) % 2 == 0 ? 4000 : -4000;
    bytes.push_back(static_cast<char>(v & 0xFF));
    bytes.push_back(static_cast<char>((v >> 8) & 0xFF));
  }
  return bytes;
}

std::string bmp_header(std::int32_t width, std::int32_t height, int bits, std::uint32_t colours_used,
                       std::uint32_t pixel_offset) {
  std::string bytes(54, '\0');
  bytes[0] = 'B';
  bytes[1] = 'M';
  put32(bytes, 2, 54);
  put32(bytes, 10, pixel_offset);
  put32(bytes, 14, 40);
  put32(bytes, 18, static_cast<std::uint32_t>(width));
  put32(bytes, 22, static_cast<std::uint32_t>(height));
  put16(bytes, 26, 1);
  put16(bytes, 28, static_cast<std::uint32_t>(bits));
  put32(bytes, 46, colours_used);
  return bytes;
}

std::string bmp_bytes(int width, int height, std::uint32_t rgb) {
  std::string bytes = bmp_header(width, height, 24);
  const int row_bytes = (width * 3 + 3) / 4 * 4;
  std::string row;
  for (int x = 0; x < width; ++x) row += bgr(rgb);
  row.resize(row_bytes, '\0');
  for (int y = 0; y < height; ++y) bytes += row;
  put32(bytes, 2, static_cast<std::uint32_t>(bytes.size()));
  return bytes;
}

std::string tga_header(int type, int width, int height, int bits) {
  std::string bytes(18, '\0');
  bytes[2] = static_cast<char>(type);
  put16(bytes, 12, static_cast<std::uint32_t>(width));
  put16(bytes, 14, static_cast<std::uint32_t>(height));
  bytes[16] = static_cast<char>(bits);
  bytes[17] = 0x20;   // top row first
  return bytes;
}

std::string tga_bytes(int width, int height, std::uint32_t rgb) {
  constexpr int true_colour = 2;
  std::string bytes = tga_header(true_colour, width, height, 24);
  const std::string pixel = bgr(rgb);
  for (int i = 0; i < width * height; ++i) bytes += pixel;
  return bytes;
}

void paint_marker() {
  SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, marker >> 16, (marker >> 8) & 0xFF, marker & 0xFF));
}

void fresh_start() {
  harness::reset();
  harness::reset_game_state();
}

std::string screen_name(const harness::Frame& frame) {
  const std::uint32_t c = frame.at(background_pixel.x, background_pixel.y);
  switch (c) {
    case menu_colour: return "title";
    case mode_colour: return "mode";
    case opening_colour: return "opening";
    case ending_colour: return "ending";
    case floor_colour:
    case wall_colour:
    case goal_colour: return "level";
    case marker: return "marker";
    default: break;
  }
  char name[16];
  std::snprintf(name, sizeof name, "%06X", static_cast<unsigned>(c));
  return name;
}

std::string screens_shown() {
  std::string out;
  std::string last;
  for (const harness::Frame& frame : harness::frames) {
    const std::string name = screen_name(frame);
    if (name != last) out += (out.empty() ? "" : " ") + name;
    last = name;
  }
  return out;
}

std::vector<std::string> play_whole_game(bool real_sound) {
  using namespace harness;
  fresh_start();
  harness::real_sound = real_sound;
  idle();                                                  // the title
  click(menu_icon.x, menu_icon.y);                         // music off
  click(menu_icon.x, menu_icon.y);                         // and on again
  click(menu_play.x, menu_play.y);                         // the mode menu
  idle();
  click(mode_story.x, mode_story.y);                       // the opening show
  idle();
  click(mode_go.x, mode_go.y);                             // past its only slide: level 1
  idle();
  push(mouse_up(start_centre.x, start_centre.y));          // set off
  push(motion(wall_step.x, wall_step.y));                  // crash
  push(mouse_up(start_centre.x, start_centre.y));
  push(motion(goal_step.x, goal_step.y));                  // goal: no level 2, the ending
  idle();
  click(mode_go.x, mode_go.y);                             // past its only slide: the title
  idle(2);
  const bool spent = run_until_spent([] { run_main_menu(); });

  std::vector<std::string> failed;
  auto expect = [&failed](bool ok, const std::string& what) {
    if (!ok) failed.push_back(what);
  };
  expect(spent, "the title menu returned");
  expect(screens_shown() == "title mode opening level ending title", "screens: " + screens_shown());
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
