// The check of a picture file before the image library reads it: a whole header of a size the game can hold.
#pragma once

#include <cstdint>
#include <vector>

// The largest picture accepted on either axis; the game's own are at most 640 × 480. A few
// header bytes can claim a picture of gigabytes, which the image library would allocate and
// convert (seconds of work, and a 300-byte file holding the memory of a whole machine).
constexpr std::int64_t max_image_side = 4096;

// The largest picture file read: a picture of max_image_side on each axis takes at most five
// bytes a pixel (a run-length TGA of single 32-bit pixels), with room for headers and a colour map.
constexpr std::uint64_t max_image_file_bytes = 6 * max_image_side * max_image_side;

// Checks a file before the image library reads it, the way the library will read it: as TGA
// when its name ends in ".tga" (TGA has no signature), else as BMP when it starts with "BM".
// True when its header is whole, claims a size of 1 to max_image_side on each axis and, for a
// BMP, a bit depth and a compression that go together and pixels that start after its header,
// masks and palette, at an offset within the file, with every row the header implies there;
// for a TGA, its ID field, colour map and pixels (walked packet by packet when run-length
// encoded) within the file. Only a
// regular file passes (a pipe would keep the open waiting), and no other format: the game's
// pictures are BMP and TGA, and only their headers and a TGA's extent are checked here. A
// whole file also keeps the library from reading past a short file's end into values it
// never set. A file larger than max_image_file_bytes is refused.
bool image_header_fits(const char* path);

// Reads a picture file for the image library, from one open: its header is checked as
// image_header_fits says, and only a file that passes is read on, whole, into `bytes`, where
// the rest of the check (a run-length TGA's packets) is made. The bytes checked are the bytes
// decoded, so a file replaced or rewritten meanwhile is never read in part. False, with
// `bytes` empty, for a refused file, one larger than max_image_file_bytes, or one cut short
// while it is read.
bool read_checked_image(const char* path, std::vector<unsigned char>& bytes);
