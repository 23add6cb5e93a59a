// The check of a picture file before the image library reads it: a whole header of a size the game can hold.
#pragma once

#include <cstdint>

// The largest picture accepted on either axis; the game's own are at most 640 × 480. A few
// header bytes can claim a picture of gigabytes, which the image library would allocate and
// convert (seconds of work, and a 300-byte file holding the memory of a whole machine).
constexpr std::int64_t max_image_side = 4096;

// Checks a file before the image library reads it, the way the library will read it: as TGA
// when its name ends in ".tga" (TGA has no signature), else as BMP when it starts with "BM".
// True when its header is whole, claims a size of 1 to max_image_side on each axis and, for a
// BMP, a bit depth and a compression that go together; for a TGA, its ID field, colour map
// and pixels (walked packet by packet when run-length encoded) within the file. Only a
// regular file passes (a pipe would keep the open waiting), and no other format: the game's
// pictures are BMP and TGA, and only their headers and a TGA's extent are checked here. A
// whole file also keeps the library from reading past a short file's end into values it
// never set.
bool image_header_fits(const char* path);
