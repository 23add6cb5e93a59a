// What both fuzz targets set up once: SDL's dummy display in the game's mode, and a folder for the input file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// Brings SDL's video up under the dummy driver with the 640×480×32 display into `screen`
// and fills the frame tables (no Data folder: every image slot stays null). Once per process.
void open_display();

// Writes the input to `name` in a private temporary folder (removed at exit) and gives its path.
std::string write_input(const char* name, const std::uint8_t* data, std::size_t size);

}  // namespace fuzz
