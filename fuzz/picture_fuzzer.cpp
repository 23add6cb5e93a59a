// Fuzzes pictures by their structure: BMP and TGA files built from header fields the input chooses, loaded and drawn with every frame.
//
// Random bytes seldom make a header that load_image passes on to the image library, and
// fewer still a run-length TGA whose packets cover its picture. So the input is read as a
// recipe: its first bytes choose the form, the header fields and how the file is cut, the
// rest fills the colour map, the packets and the pixels; whatever the picture still needs
// is padded, so that most files reach the library's decoders whole. The first byte may also
// say "the rest as it stands", for files kept verbatim (the seeds include bad files found
// before). Each picture that loads is drawn whole and with every entry of every frame table,
// at the corners and edges of the 640 × 480 display and of a level picture.
#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_display.h"
#include "maze/level.h"
#include "maze/level_picture.h"
#include "shell/assets.h"
#include "shell/startup.h"

namespace {

constexpr int largest_side = 4096;             // load_image refuses anything larger
constexpr std::size_t largest_padding = 1 << 18;   // files are padded up to this, 256 × 256 at 32 bits

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "picture fuzzer: %s\n", what);
  std::abort();
}

// The input, consumed from the front; zeros once it is spent.
class Recipe {
 public:
  Recipe(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::uint32_t bytes(int count) {
    std::uint32_t v = 0;
    for (int i = 0; i < count; ++i) v |= static_cast<std::uint32_t>(byte()) << (8 * i);
    return v;
  }
  // One of the choices by the next byte, or the byte itself for values past the choices.
  template <std::size_t N>
  std::uint32_t pick(const std::uint32_t (&choices)[N]) {
    const std::uint8_t b = byte();
    return b % 16 < N ? choices[b % 16] : b;
  }
  // A side: mostly small, sometimes up to 640, now and then a 16-bit value as it stands.
  std::uint32_t side() {
    const std::uint8_t b = byte();
    if (b == 0xFF) return bytes(2);
    return (1u + (b & 0x3Fu)) * ((b & 0x80u) != 0 ? 10u : 1u);
  }
  std::string rest() {
    std::string out(reinterpret_cast<const char*>(data_ + at_), size_ - at_);
    at_ = size_;
    return out;
  }
  bool spent() const { return at_ >= size_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

void put(std::string& out, std::uint32_t value, int count) {
  for (int i = 0; i < count; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// count bytes from the recipe, padded with zeros when it is spent (up to largest_padding).
void fill(std::string& out, Recipe& r, std::uint64_t count) {
  for (std::uint64_t i = 0; i < count && (!r.spent() || out.size() < largest_padding); ++i) {
    out.push_back(static_cast<char>(r.byte()));
  }
}

// The cut: none, or the file shortened by a number of bytes the recipe chooses.
void cut(std::string& file, std::uint8_t how) {
  if (how < 0xC0) return;
  const std::size_t drop = how == 0xFF ? file.size() / 2 : how - 0xBFu;
  file.resize(file.size() > drop ? file.size() - drop : 0);
}

std::string tga(Recipe& r) {
  static constexpr std::uint32_t types[] = {1, 2, 3, 9, 10, 11, 10, 2};
  static constexpr std::uint32_t depths[] = {8, 15, 16, 24, 32, 24, 32, 8};
  static constexpr std::uint32_t map_depths[] = {24, 32, 15, 16};
  const std::uint32_t type = r.pick(types);
  const std::uint32_t mapped = type == 1 || type == 9;
  const std::uint32_t bits = r.pick(depths);
  const std::uint32_t width = r.side();
  const std::uint32_t height = r.side();
  const std::uint8_t descriptor = r.byte();
  const std::uint8_t id = r.byte();
  const std::uint32_t id_length = (id & 0x80) != 0 ? id : id % 4;
  const std::uint8_t map = r.byte();
  const std::uint32_t entries = mapped ? (map == 0 ? 256 : map) : (map & 0x80) != 0 ? map & 0x7F : 0;
  const std::uint32_t map_bits = r.pick(map_depths);
  const std::uint8_t how_cut = r.byte();
  const std::uint8_t packet_rule = r.byte();   // how packets meet the picture's end

  std::string file;
  put(file, id_length, 1);
  put(file, entries != 0 ? 1 : 0, 1);
  put(file, type, 1);
  put(file, 0, 2);
  put(file, entries, 2);
  put(file, map_bits, 1);
  put(file, 0, 4);
  put(file, width, 2);
  put(file, height, 2);
  put(file, bits, 1);
  put(file, descriptor, 1);
  fill(file, r, id_length);
  fill(file, r, static_cast<std::uint64_t>(entries) * ((map_bits + 7) / 8));
  const std::uint64_t pixel_bytes = (bits + 7) / 8;
  const std::uint64_t pixels = static_cast<std::uint64_t>(width) * height;
  if (type < 9) {
    fill(file, r, pixels * pixel_bytes);
  } else {
    // Packets with their counts from the recipe; the last may claim more than is left.
    std::uint64_t left = pixels;
    while (left > 0 && file.size() < largest_padding) {
      std::uint8_t header = r.byte();
      const std::uint64_t count = (header & 0x7Fu) + 1u;
      if (count > left && (packet_rule & 1) == 0) header = static_cast<std::uint8_t>((header & 0x80) | (left - 1));
      file.push_back(static_cast<char>(header));
      const std::uint64_t used = count < left ? count : left;
      fill(file, r, ((header & 0x80) != 0 ? 1 : (packet_rule & 2) != 0 ? count : used) * pixel_bytes);
      left -= used;
    }
  }
  if ((packet_rule & 4) != 0) file += r.rest();   // a tail after the pixels
  cut(file, how_cut);
  return file;
}

std::string bmp(Recipe& r) {
  static constexpr std::uint32_t info_sizes[] = {40, 12, 108, 124, 40, 56, 64};
  static constexpr std::uint32_t depths[] = {1, 4, 8, 16, 24, 32, 8, 24};
  static constexpr std::uint32_t compressions[] = {0, 1, 2, 3, 0, 0, 4};
  const std::uint32_t info_size = r.pick(info_sizes);
  const std::uint32_t bits = r.pick(depths);
  const std::uint32_t compression = r.pick(compressions);
  const std::uint32_t width = r.side();
  std::int32_t height = static_cast<std::int32_t>(r.side());
  const std::uint8_t flags = r.byte();
  if ((flags & 1) != 0) height = -height;   // top row first
  const std::uint32_t colours_used = (flags & 2) != 0 ? r.byte() : 0;
  const std::uint32_t palette_entries = bits <= 8 ? ((flags & 4) != 0 ? r.byte() : 1u << bits) : 0;
  const std::uint8_t how_cut = r.byte();
  const bool os2 = info_size == 12;

  std::string info;
  put(info, info_size, 4);
  if (os2) {
    put(info, width, 2);
    put(info, static_cast<std::uint32_t>(height), 2);
    put(info, 1, 2);
    put(info, bits, 2);
  } else {
    put(info, width, 4);
    put(info, static_cast<std::uint32_t>(height), 4);
    put(info, 1, 2);
    put(info, bits, 2);
    put(info, compression, 4);
    put(info, 0, 4);   // image size, which readers ignore
    put(info, 2835, 4);
    put(info, 2835, 4);
    put(info, colours_used, 4);
    put(info, 0, 4);
    if (info_size > 40 && info_size < 4096) fill(info, r, info_size - 40);   // masks and the rest
  }
  std::string extra;
  if (!os2 && info_size == 40 && compression == 3) fill(extra, r, 12);   // the bitfield masks
  fill(extra, r, palette_entries * (os2 ? 3 : 4));
  const std::uint32_t offset = static_cast<std::uint32_t>(14 + info.size() + extra.size()) + ((flags & 8) != 0 ? r.byte() : 0);
  std::string pixels;
  if (compression == 1 || compression == 2) {
    pixels = r.rest();   // the run-length stream as it stands
  } else {
    const std::uint64_t rows = static_cast<std::uint64_t>(height < 0 ? -static_cast<std::int64_t>(height) : height);
    const std::uint64_t row_bytes = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
    fill(pixels, r, rows * row_bytes);
  }
  std::string file = "BM";
  put(file, offset + static_cast<std::uint32_t>(pixels.size()), 4);
  put(file, 0, 4);
  put(file, offset, 4);
  file += info + extra;
  if (file.size() < offset) file.resize(offset, '\0');
  file += pixels;
  cut(file, how_cut);
  return file;
}

// Every frame of the four tables, and none, at each place: inside, at every corner and past
// every edge of a 640 × 480 target.
void draw_everywhere(SDL_Surface* image, SDL_Surface* target) {
  static const int places[][2] = {{0, 0}, {-7, -9}, {633, -3}, {-5, 471}, {600, 440}, {637, 478}, {-40000, 40000}};
  const SDL_Rect* tables[] = {button_frames, sound_icon_frames, block_frames, lives_frames};
  const int counts[] = {button_frame_count, sound_icon_frame_count, block_frame_count, lives_frame_count};
  for (const auto& place : places) {
    draw_image(place[0], place[1], image, target, nullptr);
    for (int t = 0; t < 4; ++t) {
      for (int i = 0; i < counts[t]; ++i) {
        const SDL_Rect before = tables[t][i];
        draw_image(place[0], place[1], image, target, &tables[t][i]);
        if (before.x != tables[t][i].x || before.y != tables[t][i].y || before.w != tables[t][i].w ||
            before.h != tables[t][i].h) {
          fail("a draw changed a frame table");
        }
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::open_display();
  // A level picture as the game draws it (no block sheet: the picture stays blank).
  const std::string level = fuzz::write_input("level1.txt", reinterpret_cast<const std::uint8_t*>("s"), 1);
  if (!load_level(level.c_str()) || level_picture == nullptr) fail("no level picture");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Recipe r(data, size);
  const std::uint8_t mode = r.byte();
  std::string file;
  const char* name = "picture.tga";
  switch (mode % 4) {
    case 0: file = tga(r); break;
    case 1: file = bmp(r); name = "picture.bmp"; break;
    case 2: file = r.rest(); break;
    default: file = r.rest(); name = "picture.bmp"; break;
  }
  const std::string path =
      fuzz::write_input(name, reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
  SDL_Surface* image = load_image(path.c_str());
  if (image == nullptr) return 0;
  if (image->w < 1 || image->h < 1 || image->w > largest_side || image->h > largest_side) {
    fail("a picture of a refused size loaded");
  }
  if (image->format->BitsPerPixel != screen->format->BitsPerPixel) fail("not in the display's format");
  draw_everywhere(image, screen);
  draw_everywhere(image, level_picture);
  SDL_FreeSurface(image);
  return 0;
}
