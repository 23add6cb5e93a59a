// Byte builders of the picture and sound files the tests write: BMP and TGA in every form the game reads, and WAV.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace test_files {

// A colour 0xRRGGBB for each pixel.
using Colours = std::function<std::uint32_t(int x, int y)>;

// Appends the lowest `count` bytes of value (at most 4), lowest first.
void put(std::string& bytes, std::uint32_t value, int count);
// The 8 bits of an 0xRRGGBB colour at shift 16 (red), 8 (green) or 0 (blue).
std::uint32_t component(std::uint32_t rgb, int shift);
// A colour as a pixel value of the given masks (each mask a contiguous run of bits).
std::uint32_t pack(std::uint32_t rgb, std::uint32_t red_mask, std::uint32_t green_mask, std::uint32_t blue_mask);

// ---- The plain forms ----

// An uncompressed 24-bit BMP with a 40-byte info header, bottom row first.
std::string bmp_bytes(int width, int height, const Colours& colour);
std::string bmp_bytes(int width, int height, std::uint32_t rgb);
// The 54-byte header of a BMP with a BITMAPINFOHEADER, with no pixels after it. Its size
// fields count the pixels that would follow.
std::string bmp_header(std::int32_t width, std::int32_t height, int bits, std::uint32_t colours_used = 0,
                       std::uint32_t pixel_offset = 54);

// An uncompressed 24-bit true-colour TGA, top row first. The image library has no signature
// for TGA and reads a file as TGA only when its name ends in ".tga".
std::string tga_bytes(int width, int height, const Colours& colour);
std::string tga_bytes(int width, int height, std::uint32_t rgb);
// The 18-byte TGA header alone: image type, size and depth, top row first (and 8 alpha bits
// for a depth of 32).
std::string tga_header(int type, int width, int height, int bits);

// A mono 16-bit PCM WAV at 22050 Hz of `samples` samples of a square wave.
std::string wav_bytes(int samples);

// ---- Files and reading ----

// The whole of a file's bytes; empty when it cannot be read.
std::string read_file(const std::string& path);
// Noise of `length` bytes with no 0xFF in it, so that no MPEG frame header can start there;
// the same bytes on every run.
std::string no_frame_noise(std::size_t length);
// The bytes this process has read so far through read calls, files and pipes together
// (rchar of /proc/self/io); -1 where the kernel does not tell.
long long process_bytes_read();

// ---- Every form ----

// A picture of width × height pixels, each one of the palette by a pattern that changes along
// both axes, so that a picture read upside down, mirrored or shifted by a pixel shows it.
struct Picture {
  int width, height;
  std::vector<std::uint32_t> palette;
  int index(int x, int y) const { return (x + 2 * y + (x * y) / 3) % static_cast<int>(palette.size()); }
  std::uint32_t colour(int x, int y) const { return palette[index(x, y)]; }
};

enum TgaType { Mapped = 1, TrueColour = 2, Grey = 3, RleMapped = 9, RleTrueColour = 10, RleGrey = 11 };

struct TgaForm {
  TgaType type;
  int bits;           // bits a pixel (an index for the mapped kinds)
  int map_bits;       // bits a colour map entry (0: no map)
  bool top_first;
  int id_length;
  bool per_row_packets;   // run-length packets end at each row's end, else they run on
};
std::string tga_file(const Picture& p, const TgaForm& f);

enum BmpCompression { Rgb = 0, Rle8 = 1, Rle4 = 2, Bitfields = 3 };

struct BmpForm {
  int bits;
  BmpCompression compression;
  int info_size;     // 12 (OS/2), 40, 108 (V4) or 124 (V5)
  bool top_first;    // a negative height
  std::uint32_t red_mask = 0, green_mask = 0, blue_mask = 0;   // for bitfields
  int palette_entries = 0;   // written palette size; 0: the picture's palette
};
std::string bmp_file(const Picture& p, const BmpForm& f);

}  // namespace test_files
