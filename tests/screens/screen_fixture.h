// Shared fixture of the screen tests: solid-colour pictures, so each one is recognisable in a recorded frame.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "harness.h"
#include "screens/main_menu.h"
#include "screens/mode_menu.h"
#include "screens/slide_show.h"
#include "shell/assets.h"

namespace screens_test {

// Every picture and every frame of a sheet has its own colour; none is the magenta key.
constexpr std::uint32_t menu_background = 0x203040;
constexpr std::uint32_t menu_a_up = 0x11AA11;
constexpr std::uint32_t menu_a_down = 0x22BB22;
constexpr std::uint32_t menu_b_up = 0x3333CC;
constexpr std::uint32_t menu_b_down = 0x4444DD;
constexpr std::uint32_t title_colour = 0xC0C000;
constexpr std::uint32_t icon_on = 0x00E0E0;
constexpr std::uint32_t icon_off = 0x806000;
constexpr std::uint32_t mode_background = 0x402010;
constexpr std::uint32_t present_a_up = 0x55EE55;
constexpr std::uint32_t present_a_down = 0x66FF66;
constexpr std::uint32_t present_b_up = 0x7777EE;
constexpr std::uint32_t present_b_down = 0x8888FF;
constexpr std::uint32_t floor_colour = 0x909090;
constexpr std::uint32_t wall_colour = 0x900000;
constexpr std::uint32_t goal_colour = 0x009000;
constexpr std::uint32_t player_colour = 0xF0F0F0;
constexpr std::uint32_t ann_colour = 0xE0A0A0;
constexpr std::uint32_t sheet_gap = 0x000000;   // the unused row between two button pictures

// Slide n of the opening show is 0xA0nn00, of the ending show 0x00nnA0.
std::uint32_t opening_slide_colour(int n);
std::uint32_t ending_slide_colour(int n);
// Frame i of the lives strip is 0xD0ii00.
std::uint32_t lives_colour(int frame);

// The title picture reaches from its corner down over part of button A, which shows that it
// is drawn after the buttons.
constexpr int title_width = 120;
constexpr int title_height = 330;
// Slides are small: they cover the top-left corner, where screen_at looks.
constexpr int slide_size = 8;

struct Point {
  int x, y;
};
// Inside the boxes of the main menu, the mode menu and the slide shows.
constexpr Point menu_a{play_button_left + 50, play_button_top + 15};
constexpr Point menu_b{exit_button_left + 50, exit_button_top + 15};
constexpr Point menu_icon{sound_icon_left + 8, sound_icon_top + 8};
constexpr Point present_a{go_button_left + 50, go_button_top + 15};   // mode menu button A and the slide shows' next button
constexpr Point present_b{story_button_left + 50, story_button_top + 15};
constexpr Point nowhere{400, 300};     // inside no box of any screen
static_assert(next_button_left == go_button_left && next_button_top == go_button_top,
              "present_a stands for both the mode menu's button A and the next button");
// Pixels that show one picture each.
constexpr Point menu_a_pixel{play_button_left + 80, play_button_top + 15};
constexpr Point menu_b_pixel{exit_button_left + 80, exit_button_top + 15};
constexpr Point title_over_a_pixel{title_left + 70, play_button_top + 10};
constexpr Point between_buttons_pixel{play_button_left + 80, play_button_top + button_height};   // the sheet's gap row
constexpr Point title_pixel{title_left + 10, title_top + 10};
constexpr Point icon_pixel = menu_icon;
constexpr Point present_a_pixel{go_button_left + 90, go_button_top + 20};
constexpr Point present_b_pixel{story_button_left + 90, story_button_top + 20};

std::uint32_t colour_at(const harness::Frame& frame, Point p);

// What a frame shows, by its top-left pixel: "title", "mode", "h01" (opening slide 1),
// "e03" (ending slide 3), "level", or the colour in hex when it is none of these.
std::string screen_at(const harness::Frame& frame);
// The screens of all recorded frames, a run of equal frames named once: "title mode h01".
std::string screens_shown();
using harness::sounds_played;   // the sound calls so far, as words ("theme click win")

// In a death test's child: prints the frame count, screens_shown and sounds_played to
// stderr when the process exits, so the parent can match what the game did before the end:
// "exit report: frames=N; screens=...; sounds=...;".
void report_at_exit();
std::string exit_report(int frames, const std::string& screens, const std::string& sounds);

// Appends to the script.
void push_all(std::initializer_list<harness::Step> steps);
void push_all(const std::vector<harness::Step>& steps);

enum class Show { Opening, Ending };
std::vector<int> numbers(int first, int last);   // first, first + 1, ..., last

// The fixture level: walls all round a start cell at column 1, row 1 with a goal right of it.
// The attempt starts with a release on the start centre; a move right to level_goal_step
// reaches the goal, a move up to level_wall_step touches the wall above.
constexpr Point level_start_centre{60, 60};
constexpr Point level_goal_step{70, 60};
constexpr Point level_wall_step{60, 45};

// The game's ten pictures written into a fresh Data folder and loaded, SDL up under the
// dummy drivers, every record and the game's process-wide state as at program start.
class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Slides "Data/hardcoreNN.tga" or "Data/endNN.tga" in their colours; 100 gives a three-digit name.
  void write_slides(Show show, const std::vector<int>& slide_numbers) const;
  // "Data/level1.txt" to "Data/levelN.txt", each the fixture level.
  void write_levels(int count) const;
  harness::DataDir data;
};

}  // namespace screens_test
