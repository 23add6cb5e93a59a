// Shared fixture of the robustness tests: good content in own colours, bad-file builders, a scripted whole game.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "harness.h"

namespace robust {

// Every picture has its own colour, so a recorded frame tells which pictures it shows.
constexpr std::uint32_t marker = 0x123456;   // painted on the display before a screen runs
constexpr std::uint32_t menu_colour = 0x203040;
constexpr std::uint32_t title_colour = 0xC0C000;
constexpr std::uint32_t mode_colour = 0x402010;
constexpr std::uint32_t floor_colour = 0x909090;
constexpr std::uint32_t wall_colour = 0x900000;
constexpr std::uint32_t goal_colour = 0x009000;
constexpr std::uint32_t player_colour = 0xF0F0F0;
constexpr std::uint32_t ann_colour = 0xE0A0A0;
constexpr std::uint32_t icon_on_colour = 0x00E0E0;
constexpr std::uint32_t icon_off_colour = 0x806000;
constexpr std::uint32_t opening_colour = 0xA01000;   // every slide of the opening show
constexpr std::uint32_t ending_colour = 0x0010A0;    // every slide of the ending show
constexpr std::uint32_t other_slide_colour = 0x10A010;
std::uint32_t lives_colour(int frame);
std::uint32_t button_colour(int frame);

struct Point {
  int x, y;
};
constexpr Point menu_play{150, 365};    // inside the main menu's button A
constexpr Point menu_icon{628, 458};    // inside the sound icon
constexpr Point mode_go{300, 445};      // the mode menu's button A, and the shows' next button
constexpr Point mode_story{70, 445};    // the mode menu's button B
constexpr Point background_pixel{2, 2};
constexpr Point title_pixel{60, 60};
constexpr Point icon_pixel{625, 455};
constexpr Point lives_pixel{15, 205};

// The fixture level: the start in the top-left cell, a goal two cells right of it, a row
// of walls two rows down. A release starts the attempt; a move to goal_step reaches the
// goal, a move to wall_step touches the wall.
extern const char* const fixture_level;
constexpr Point start_centre{20, 20};
constexpr Point goal_step{100, 20};
constexpr Point wall_step{20, 100};

// The ten pictures of the game in the colours above (buttons, icon, blocks and lives as sheets).
void write_images(const harness::DataDir& data);
// Slides name01.tga .. nameNN.tga ("hardcore" or "end") in one colour.
void write_slides(const harness::DataDir& data, const std::string& prefix, int count, std::uint32_t colour);
// "Data/level1.txt" .. "Data/levelN.txt", each the fixture level.
void write_levels(const harness::DataDir& data, int count);
// The five sound files as small valid WAVs (the theme too: the mixer reads music by its content).
void write_sounds(const harness::DataDir& data);

// A mono 16-bit PCM WAV of `samples` samples of a square wave.
std::string wav_bytes(int samples);
// An uncompressed 24-bit BMP (bottom row first) and TGA (top row first) in one colour.
std::string bmp_bytes(int width, int height, std::uint32_t rgb);
std::string tga_bytes(int width, int height, std::uint32_t rgb);
// The 18-byte TGA header alone: image type, size and depth.
std::string tga_header(int type, int width, int height, int bits);
// The 54-byte header of a BMP with a BITMAPINFOHEADER, with no pixels after it.
std::string bmp_header(std::int32_t width, std::int32_t height, int bits, std::uint32_t colours_used = 0,
                       std::uint32_t pixel_offset = 54);

// Paints the display in `marker` colour, so undrawn parts of the next frame keep it.
void paint_marker();
// The game's process-wide state and every harness record as at program start.
void fresh_start();

// Every surface alive in the process (the display's own included), counted by wrappers
// around SDL's surface creation and release, and how often the mixer decoded a sound file.
int live_surfaces();
int wav_decodes();
int music_decodes();

// What a frame shows by its top-left pixel: "title", "mode", "opening", "ending", "level",
// "marker", or the colour in hex.
std::string screen_name(const harness::Frame& frame);
// The screens of the recorded frames, a run of equal names given once: "title mode level".
std::string screens_shown();
using harness::sounds_played;   // the sound calls so far, as words ("theme click win")

// A whole game through the real title menu: the icon off and on, Play, Story, one opening
// slide, level 1 with a crash and the goal, one ending slide, back to the title. Needs the
// images, one slide of each show and one level (write_images, write_slides, write_levels)
// and a started display. With real_sound the sound calls reach the real sound module too.
// Returns the checks that failed, empty when the game went as designed.
std::vector<std::string> play_whole_game(bool real_sound = false);

}  // namespace robust
