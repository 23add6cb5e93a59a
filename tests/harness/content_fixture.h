// The tests' own game content: the ten pictures, slides and levels in colours of their own, and what a frame shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "harness.h"
#include "maze/game_run.h"
#include "screens/main_menu.h"
#include "screens/mode_menu.h"
#include "screens/slide_show.h"
#include "shell/assets.h"

namespace content {

// Every picture and every frame of a sheet has its own colour; none is the magenta key.
constexpr harness::Colour marker{0x123456};   // painted on the display before a screen runs
constexpr harness::Colour menu_background{0x203040};
constexpr harness::Colour menu_a_up{0x11AA11};
constexpr harness::Colour menu_a_down{0x22BB22};
constexpr harness::Colour menu_b_up{0x3333CC};
constexpr harness::Colour menu_b_down{0x4444DD};
constexpr harness::Colour title_colour{0xC0C000};
constexpr harness::Colour icon_on{0x00E0E0};
constexpr harness::Colour icon_off{0x806000};
constexpr harness::Colour mode_background{0x402010};
constexpr harness::Colour present_a_up{0x55EE55};
constexpr harness::Colour present_a_down{0x66FF66};
constexpr harness::Colour present_b_up{0x7777EE};
constexpr harness::Colour present_b_down{0x8888FF};
constexpr harness::Colour floor_colour{0x909090};
constexpr harness::Colour wall_colour{0x900000};
constexpr harness::Colour goal_colour{0x009000};
constexpr harness::Colour player_colour{0xF0F0F0};
constexpr harness::Colour ann_colour{0xE0A0A0};
constexpr harness::Colour sheet_gap{0x000000};   // the unused row between two button pictures

// Slide n of the opening show is 0xA0nn00, of the ending show 0x00nnA0.
constexpr int slide_number_shift = 8;   // the slide number sits in the green byte
constexpr harness::Colour opening_slide_colour(int n) { return {0xA00000 | (std::uint32_t(n) << slide_number_shift)}; }
constexpr harness::Colour ending_slide_colour(int n) { return {0x0000A0 | (std::uint32_t(n) << slide_number_shift)}; }
// Frame i of the lives strip is 0xD0ii00.
constexpr harness::Colour lives_colour(int frame) { return {0xD00000 | (std::uint32_t(frame) << slide_number_shift)}; }

// The title picture reaches from (50, 50) down over part of button A, which shows that it
// is drawn after the buttons.
constexpr int title_width = 120;
constexpr int title_height = 330;
// The sprite and the waiting picture; their lower parts show below and beside the lives strip.
constexpr int player_size = 28;
constexpr int ann_width = 40;
constexpr int ann_height = 20;
// Slides are small: they cover the top-left corner, where screen_at looks.
constexpr int slide_size = 8;

struct Point {
  int x, y;
};
// Inside the boxes of the main menu, the mode menu and the slide shows.
constexpr Point menu_a{play_button_left + 50, play_button_top + 15};   // Play
constexpr Point menu_b{exit_button_left + 50, exit_button_top + 15};   // Exit
constexpr Point menu_icon{sound_icon_left + 8, sound_icon_top + 8};
constexpr Point present_a{go_button_left + 50, go_button_top + 15};   // mode menu button A (the maze) and the slide shows' next button
constexpr Point present_b{story_button_left + 50, story_button_top + 15};   // mode menu button B (the story)
constexpr Point nowhere{400, 300};     // inside no box of any screen
static_assert(next_button_left == go_button_left && next_button_top == go_button_top,
              "present_a stands for both the mode menu's button A and the next button");
// Pixels that show one picture each.
constexpr Point background_pixel{2, 2};   // where screen_at looks
constexpr Point menu_a_pixel{play_button_left + 80, play_button_top + 15};
constexpr Point menu_b_pixel{exit_button_left + 80, exit_button_top + 15};
constexpr Point title_over_a_pixel{title_left + 70, play_button_top + 10};
constexpr Point between_buttons_pixel{play_button_left + 80, play_button_top + button_height};   // the sheet's gap row
constexpr Point title_pixel{title_left + 10, title_top + 10};
constexpr Point icon_pixel = menu_icon;
constexpr Point present_a_pixel{go_button_left + 90, go_button_top + 20};
constexpr Point present_b_pixel{story_button_left + 90, story_button_top + 20};
constexpr Point lives_pixel{lives_left + 40, lives_top + 15};   // inside the lives strip, clear of ann

// The fixture level: the start in the top-left cell, a goal two cells right of it, a row
// of walls two rows down, floor everywhere else. A release on start_centre starts the
// attempt; a move to goal_step reaches the goal, a move to wall_step touches the wall.
extern const char* const fixture_level;
constexpr Point start_centre{20, 20};
constexpr Point goal_step{100, 20};
constexpr Point wall_step{20, 100};

// The ten pictures of the game in the colours above (buttons, icon, blocks and lives as
// sheets), under the names the game loads them by.
void write_images(const harness::DataDir& data);
// The file name of an image under Data/: "bcMenu.bmp".
std::string data_name(const ImageFile& file);

enum class Show { Opening, Ending };
// Slides "hardcoreNN.tga" or "endNN.tga" of the given numbers, each in its number's colour;
// 100 gives a three-digit name.
void write_slides(const harness::DataDir& data, Show show, const std::vector<int>& slide_numbers);
std::vector<int> numbers(int first, int last);   // first, first + 1, ..., last
// "level1.txt" to "levelN.txt", each the fixture level.
void write_levels(const harness::DataDir& data, int count);

harness::Colour colour_at(const harness::Frame& frame, Point p);
// What a frame shows, by its top-left pixel: "title", "mode", "h01" (opening slide 1),
// "e03" (ending slide 3), "level", "marker", or the colour in hex when it is none of these.
std::string screen_at(const harness::Frame& frame);
// The screens of all recorded frames, a run of equal frames named once: "title mode h01".
std::string screens_shown();
using harness::sounds_played;   // the sound calls so far, as words ("theme click win")

// Paints the display in `marker` colour, so undrawn parts of the next frame keep it.
void paint_marker();

}  // namespace content
