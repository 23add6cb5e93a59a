// Shared fixture of the robustness tests: the test content and file builders, counters of live resources, a scripted whole game.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "content_fixture.h"
#include "harness.h"
#include "test_files.h"

namespace robust {

using namespace content;   // the pictures, slides, levels and frame naming
using test_files::bmp_bytes;
using test_files::bmp_header;
using test_files::tga_bytes;
using test_files::tga_header;
using test_files::wav_bytes;

// The colours of slide 1 of each show, and slides named prefix01.tga to prefixNN.tga
// ("hardcore" or "end") all in one colour: the form of the sound robustness tests.
constexpr harness::Colour opening_colour = opening_slide_colour(1);
constexpr harness::Colour ending_colour = ending_slide_colour(1);
void write_slides(const harness::DataDir& data, const std::string& prefix, int count, std::uint32_t colour);
using content::write_slides;

// The five sound files as small valid WAVs (the theme too: the mixer reads music by its content).
void write_sounds(const harness::DataDir& data);

// The game's process-wide state and every harness record as at program start.
void fresh_start();

// A whole game through the real title menu: the icon off and on, Play, Story, one opening
// slide, level 1 with a crash and the goal, one ending slide, back to the title. Needs the
// images, slide 1 of each show and one level (write_images, write_slides, write_levels)
// and a started display. With real_sound the sound calls reach the real sound module too.
// Returns the checks that failed, empty when the game went as designed.
std::vector<std::string> play_whole_game(bool real_sound = false);

}  // namespace robust
