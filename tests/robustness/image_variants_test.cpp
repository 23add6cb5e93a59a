// Valid pictures in every BMP and TGA form the game may meet: each loads through load_image and draws pixel for pixel.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "harness.h"
#include "robust_fixture.h"
#include "shell/assets.h"
#include "shell/startup.h"

namespace {

constexpr std::uint32_t key = 0xFF00FF;
// Every component a multiple of 8, so that 15- and 16-bit forms hold the colours too.
const std::vector<std::uint32_t> colours = {key, 0x28C040, 0xF08010, 0x1040A0};
const std::vector<std::uint32_t> colours_unkeyed = {0x28C040, 0xF08010, 0x1040A0, 0xB8B8B8};
const std::vector<std::uint32_t> greys = {0x202020, 0x808080, 0xF0F0F0};

// The picture: width × height pixels, each one of the palette by a pattern that changes along
// both axes, so that a picture read upside down, mirrored or shifted by a pixel shows it.
struct Picture {
  int width, height;
  std::vector<std::uint32_t> palette;
  int index(int x, int y) const { return (x + 2 * y + (x * y) / 3) % static_cast<int>(palette.size()); }
  std::uint32_t colour(int x, int y) const { return palette[index(x, y)]; }
};

void put(std::string& bytes, std::uint32_t value, int count) {
  for (int i = 0; i < count; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::uint32_t component(std::uint32_t rgb, int shift) { return (rgb >> shift) & 0xFF; }

// A colour as a pixel value of the given masks (each mask a contiguous run of bits).
std::uint32_t pack(std::uint32_t rgb, std::uint32_t red_mask, std::uint32_t green_mask, std::uint32_t blue_mask) {
  auto place = [](std::uint32_t value8, std::uint32_t mask) {
    int shift = 0;
    while (((mask >> shift) & 1u) == 0) ++shift;
    int bits = 0;
    while (shift + bits < 32 && ((mask >> (shift + bits)) & 1u) != 0) ++bits;
    return ((value8 >> (8 - bits)) << shift) & mask;
  };
  return place(component(rgb, 16), red_mask) | place(component(rgb, 8), green_mask) | place(component(rgb, 0), blue_mask);
}

// ---- TGA ----

enum TgaType { Mapped = 1, TrueColour = 2, Grey = 3, RleMapped = 9, RleTrueColour = 10, RleGrey = 11 };

struct TgaForm {
  TgaType type;
  int bits;           // bits a pixel (an index for the mapped kinds)
  int map_bits;       // bits a colour map entry (0: no map)
  bool top_first;
  int id_length;
  bool per_row_packets;   // run-length packets end at each row's end, else they run on
};

std::string tga_colour(std::uint32_t rgb, int bits) {
  std::string out;
  if (bits == 15 || bits == 16) {
    put(out, pack(rgb, 0x7C00, 0x03E0, 0x001F) | (bits == 16 ? 0x8000u : 0u), 2);
  } else if (bits == 24) {
    put(out, rgb, 3);
  } else {
    put(out, rgb | 0xFF000000u, 4);
  }
  return out;
}

// Run-length packets for a sequence of pixel values: runs of two or more equal values as run
// packets, the rest as raw packets, each at most 128 pixels.
std::string run_length(const std::vector<std::string>& values) {
  std::string out;
  std::size_t i = 0;
  while (i < values.size()) {
    std::size_t run = 1;
    while (i + run < values.size() && run < 128 && values[i + run] == values[i]) ++run;
    if (run >= 2) {
      out.push_back(static_cast<char>(0x80 | (run - 1)));
      out += values[i];
      i += run;
      continue;
    }
    std::size_t raw = 1;
    while (i + raw < values.size() && raw < 128 && !(i + raw + 1 < values.size() && values[i + raw] == values[i + raw + 1])) {
      ++raw;
    }
    out.push_back(static_cast<char>(raw - 1));
    for (std::size_t k = 0; k < raw; ++k) out += values[i + k];
    i += raw;
  }
  return out;
}

std::string tga_file(const Picture& p, const TgaForm& f) {
  const bool mapped = f.type == Mapped || f.type == RleMapped;
  const bool grey = f.type == Grey || f.type == RleGrey;
  std::string out;
  put(out, static_cast<std::uint32_t>(f.id_length), 1);
  put(out, f.map_bits != 0 ? 1 : 0, 1);
  put(out, f.type, 1);
  put(out, 0, 2);   // first map entry
  put(out, f.map_bits != 0 ? static_cast<std::uint32_t>(p.palette.size()) : 0, 2);
  put(out, static_cast<std::uint32_t>(f.map_bits), 1);
  put(out, 0, 4);   // origin
  put(out, static_cast<std::uint32_t>(p.width), 2);
  put(out, static_cast<std::uint32_t>(p.height), 2);
  put(out, static_cast<std::uint32_t>(f.bits), 1);
  put(out, (f.top_first ? 0x20u : 0u) | (f.bits == 32 ? 8u : f.bits == 16 ? 1u : 0u), 1);
  out += std::string(static_cast<std::size_t>(f.id_length), 'i');
  if (f.map_bits != 0) {
    for (std::uint32_t c : p.palette) out += tga_colour(c, f.map_bits);
  }
  std::vector<std::vector<std::string>> rows;
  for (int r = 0; r < p.height; ++r) {
    const int y = f.top_first ? r : p.height - 1 - r;
    std::vector<std::string> row;
    for (int x = 0; x < p.width; ++x) {
      if (mapped) {
        row.push_back(std::string(1, static_cast<char>(p.index(x, y))));
      } else if (grey) {
        row.push_back(std::string(1, static_cast<char>(component(p.colour(x, y), 0))));
      } else {
        row.push_back(tga_colour(p.colour(x, y), f.bits));
      }
    }
    rows.push_back(row);
  }
  if (f.type < RleMapped) {
    for (const auto& row : rows) {
      for (const std::string& v : row) out += v;
    }
  } else if (f.per_row_packets) {
    for (const auto& row : rows) out += run_length(row);
  } else {
    std::vector<std::string> all;
    for (const auto& row : rows) all.insert(all.end(), row.begin(), row.end());
    out += run_length(all);
  }
  return out;
}

// ---- BMP ----

enum BmpCompression { Rgb = 0, Rle8 = 1, Rle4 = 2, Bitfields = 3 };

struct BmpForm {
  int bits;
  BmpCompression compression;
  int info_size;     // 12 (OS/2), 40, 108 (V4) or 124 (V5)
  bool top_first;    // a negative height
  std::uint32_t red_mask = 0, green_mask = 0, blue_mask = 0;   // for bitfields
  int palette_entries = 0;   // written palette size; 0: the picture's palette
};

// One row of RLE8 or RLE4 data: encoded runs (two pixels a byte in RLE4, alternating), an
// absolute run where values differ, and the end-of-line escape.
std::string bmp_rle_row(const std::vector<int>& indices, bool four_bit) {
  std::string out;
  std::size_t i = 0;
  while (i < indices.size()) {
    std::size_t run = 1;
    while (i + run < indices.size() && run < 255 && indices[i + run] == indices[i]) ++run;
    if (run >= 3 || indices.size() - i < 3) {
      out.push_back(static_cast<char>(run));
      out.push_back(static_cast<char>(four_bit ? (indices[i] << 4) | indices[i] : indices[i]));
      i += run;
      continue;
    }
    // Absolute mode: at least three pixels as they are, padded to a 16-bit boundary.
    std::size_t count = 3;
    while (i + count < indices.size() && count < 254 &&
           !(i + count + 2 < indices.size() && indices[i + count] == indices[i + count + 1] &&
             indices[i + count] == indices[i + count + 2])) {
      ++count;
    }
    out.push_back(0);
    out.push_back(static_cast<char>(count));
    std::string data;
    for (std::size_t k = 0; k < count; ++k) {
      if (!four_bit) {
        data.push_back(static_cast<char>(indices[i + k]));
      } else if (k % 2 == 0) {
        data.push_back(static_cast<char>(indices[i + k] << 4));
      } else {
        data.back() = static_cast<char>(data.back() | indices[i + k]);
      }
    }
    if (data.size() % 2 != 0) data.push_back(0);
    out += data;
    i += count;
  }
  out += std::string("\x00\x00", 2);
  return out;
}

std::string bmp_file(const Picture& p, const BmpForm& f) {
  const bool indexed = f.bits <= 8;
  std::string palette;
  if (indexed) {
    const int entries = f.palette_entries != 0 ? f.palette_entries : static_cast<int>(p.palette.size());
    for (int i = 0; i < entries; ++i) {
      const std::uint32_t c = i < static_cast<int>(p.palette.size()) ? p.palette[i] : 0;
      put(palette, c, 3);
      if (f.info_size != 12) put(palette, 0, 1);
    }
  }
  std::string masks;
  if (f.compression == Bitfields && f.info_size == 40) {
    put(masks, f.red_mask, 4);
    put(masks, f.green_mask, 4);
    put(masks, f.blue_mask, 4);
  }
  std::string pixels;
  for (int r = 0; r < p.height; ++r) {
    const int y = f.top_first ? r : p.height - 1 - r;
    std::vector<int> indices;
    for (int x = 0; x < p.width; ++x) indices.push_back(p.index(x, y));
    if (f.compression == Rle8 || f.compression == Rle4) {
      pixels += bmp_rle_row(indices, f.compression == Rle4);
      continue;
    }
    std::string row;
    int bit = 0;
    for (int x = 0; x < p.width; ++x) {
      const std::uint32_t c = p.colour(x, y);
      if (indexed) {
        if (bit == 0) row.push_back(0);
        row.back() = static_cast<char>(row.back() | (indices[x] << (8 - f.bits - bit)));
        bit = (bit + f.bits) % 8;
      } else if (f.bits == 16) {
        put(row, f.compression == Bitfields ? pack(c, f.red_mask, f.green_mask, f.blue_mask) : pack(c, 0x7C00, 0x03E0, 0x001F), 2);
      } else if (f.bits == 24) {
        put(row, c, 3);
      } else {
        put(row, f.compression == Bitfields ? pack(c, f.red_mask, f.green_mask, f.blue_mask) : c, 4);
      }
    }
    row.resize((row.size() + 3) / 4 * 4, '\0');
    pixels += row;
  }
  if (f.compression == Rle8 || f.compression == Rle4) pixels += std::string("\x00\x01", 2);

  std::string info;
  put(info, static_cast<std::uint32_t>(f.info_size), 4);
  if (f.info_size == 12) {
    put(info, static_cast<std::uint32_t>(p.width), 2);
    put(info, static_cast<std::uint32_t>(p.height), 2);
    put(info, 1, 2);
    put(info, static_cast<std::uint32_t>(f.bits), 2);
  } else {
    put(info, static_cast<std::uint32_t>(p.width), 4);
    put(info, static_cast<std::uint32_t>(f.top_first ? -p.height : p.height), 4);
    put(info, 1, 2);
    put(info, static_cast<std::uint32_t>(f.bits), 2);
    put(info, f.compression, 4);
    put(info, static_cast<std::uint32_t>(pixels.size()), 4);
    put(info, 2835, 4);
    put(info, 2835, 4);
    put(info, indexed ? static_cast<std::uint32_t>(palette.size() / 4) : 0, 4);
    put(info, 0, 4);
    if (f.info_size >= 108) {   // the masks, then the colour space and its end points and gammas
      put(info, f.red_mask, 4);
      put(info, f.green_mask, 4);
      put(info, f.blue_mask, 4);
      put(info, 0, 4);
      put(info, 0x73524742, 4);   // "sRGB"
      info.resize(static_cast<std::size_t>(f.info_size), '\0');
    }
  }
  const std::uint32_t offset = static_cast<std::uint32_t>(14 + info.size() + masks.size() + palette.size());
  std::string out = "BM";
  put(out, offset + static_cast<std::uint32_t>(pixels.size()), 4);
  put(out, 0, 4);
  put(out, offset, 4);
  return out + info + masks + palette + pixels;
}

// ---- the table ----

struct Variant {
  const char* name;
  bool tga;
  Picture picture;
  TgaForm tga_form;
  BmpForm bmp_form;
  bool exact;   // every colour held exactly (15- and 16-bit forms round, and may lose the key)
  bool colours_known = true;   // false: only that it loads whole, at its size, is certain
};

Variant tga(const char* name, Picture p, TgaForm f) {
  const bool exact = f.bits != 15 && f.bits != 16 && f.map_bits != 15 && f.map_bits != 16;
  return {name, true, p, f, {}, exact};
}

Variant bmp(const char* name, Picture p, BmpForm f) { return {name, false, p, {}, f, f.bits != 16}; }

// A 32-bit BMP with the three colour masks after a 40-byte header: the image library reads a
// fourth, an alpha mask, from the first pixel. What the colours become then depends on the
// SDL under it (classic SDL keeps them; the compatibility layer swaps red and blue), so
// only the load itself is certain.
Variant bmp_of_unsure_colours(const char* name, Picture p, BmpForm f) {
  Variant v = bmp(name, p, f);
  v.colours_known = false;
  return v;
}

const Picture small{5, 3, colours};
const Picture small_unkeyed{5, 3, colours_unkeyed};
const Picture small_grey{5, 3, greys};
const Picture two_colours{13, 3, {key, 0x1040A0}};
// Long enough for packets of the full 128 pixels, and rows that end inside a packet.
const Picture wide{300, 4, colours};
const Picture wide_runs{300, 3, {0x28C040}};

const std::vector<Variant> variants = {
    tga("Tga24TopFirst", small, {TrueColour, 24, 0, true, 0, false}),
    tga("Tga24BottomFirst", small, {TrueColour, 24, 0, false, 0, false}),
    tga("Tga32", small, {TrueColour, 32, 0, true, 0, false}),
    tga("Tga16", small_unkeyed, {TrueColour, 16, 0, true, 0, false}),
    tga("Tga15", small_unkeyed, {TrueColour, 15, 0, false, 0, false}),
    tga("Tga24WithIdField", small, {TrueColour, 24, 0, true, 7, false}),
    tga("TgaMappedMap24", small, {Mapped, 8, 24, true, 0, false}),
    tga("TgaMappedMap32BottomFirst", small, {Mapped, 8, 32, false, 3, false}),
    tga("TgaMappedMap16", small_unkeyed, {Mapped, 8, 16, true, 0, false}),
    tga("TgaGrey", small_grey, {Grey, 8, 0, true, 0, false}),
    tga("TgaRunLengthMapped", wide, {RleMapped, 8, 24, true, 0, false}),
    tga("TgaRunLength24", wide, {RleTrueColour, 24, 0, true, 0, false}),
    tga("TgaRunLength24BottomFirstByRow", wide, {RleTrueColour, 24, 0, false, 0, true}),
    tga("TgaRunLength32WithIdField", small, {RleTrueColour, 32, 0, true, 255, false}),
    tga("TgaRunLength16", small_unkeyed, {RleTrueColour, 16, 0, false, 0, false}),
    tga("TgaRunLengthGrey", small_grey, {RleGrey, 8, 0, true, 0, false}),
    tga("TgaRunLengthOneColour", wide_runs, {RleTrueColour, 24, 0, true, 0, false}),

    bmp("Bmp1", two_colours, {1, Rgb, 40, false}),
    bmp("Bmp4", small, {4, Rgb, 40, false}),
    bmp("Bmp8", small, {8, Rgb, 40, false}),
    bmp("Bmp8FullPalette", small, {8, Rgb, 40, false, 0, 0, 0, 256}),
    bmp("Bmp8TopFirst", small, {8, Rgb, 40, true}),
    bmp("BmpRle8", wide, {8, Rle8, 40, false}),
    bmp("BmpRle4", wide, {4, Rle4, 40, false}),
    bmp("Bmp16Rgb555", small_unkeyed, {16, Rgb, 40, false}),
    bmp("Bmp16Bitfields565", small_unkeyed, {16, Bitfields, 40, false, 0xF800, 0x07E0, 0x001F}),
    bmp("Bmp16Bitfields555", small_unkeyed, {16, Bitfields, 40, true, 0x7C00, 0x03E0, 0x001F}),
    bmp("Bmp24", small, {24, Rgb, 40, false}),
    bmp("Bmp24TopFirst", small, {24, Rgb, 40, true}),
    bmp("Bmp24Wide", wide, {24, Rgb, 40, false}),
    bmp("Bmp32", small, {32, Rgb, 40, false}),
    bmp_of_unsure_colours("Bmp32Bitfields", small, {32, Bitfields, 40, false, 0x00FF0000, 0x0000FF00, 0x000000FF}),
    bmp_of_unsure_colours("Bmp32BitfieldsBgr", small, {32, Bitfields, 40, true, 0x0000FF00, 0x00FF0000, 0xFF000000}),
    bmp("BmpOs2Depth24", small, {24, Rgb, 12, false}),
    bmp("BmpOs2Depth8", small, {8, Rgb, 12, false}),
    bmp("BmpV4Depth24", small, {24, Rgb, 108, false}),
    bmp("BmpV5Depth8", small, {8, Rgb, 124, false}),
    bmp("BmpV5Bitfields32", small, {32, Bitfields, 124, true, 0x00FF0000, 0x0000FF00, 0x000000FF}),
};

void PrintTo(const Variant& v, std::ostream* os) { *os << v.name; }

bool near(std::uint32_t got, std::uint32_t want) {
  for (int shift : {16, 8, 0}) {
    if (std::abs(static_cast<int>(component(got, shift)) - static_cast<int>(component(want, shift))) > 8) return false;
  }
  return true;
}

class ImageVariant : public ::testing::TestWithParam<Variant> {
 protected:
  void SetUp() override {
    robust::fresh_start();
    harness::start_game_display();
  }
  std::string file_bytes() const {
    const Variant& v = GetParam();
    return v.tga ? tga_file(v.picture, v.tga_form) : bmp_file(v.picture, v.bmp_form);
  }
  harness::DataDir data;
};

// Loaded and drawn over a marker at an offset: every pixel of the picture where the pattern
// puts it, the key colour showing the marker beneath.
TEST_P(ImageVariant, LoadsAndDrawsPixelForPixel) {
  const Variant& v = GetParam();
  const std::string name = v.tga ? "picture.tga" : "picture.bmp";
  data.write(name, file_bytes());
  SDL_Surface* image = load_image(data.path(name).c_str());
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->w, v.picture.width);
  EXPECT_EQ(image->h, v.picture.height);
  robust::paint_marker();
  constexpr int left = 3;
  constexpr int top = 5;
  draw_image(left, top, image, screen, nullptr);
  SDL_FreeSurface(image);
  const harness::Frame drawn = harness::snapshot(screen);
  EXPECT_EQ(drawn.at(left + v.picture.width, top), robust::marker) << "drawn past the picture's right edge";
  EXPECT_EQ(drawn.at(left, top + v.picture.height), robust::marker) << "drawn past the picture's bottom edge";
  if (!v.colours_known) return;
  int wrong = 0;
  for (int y = 0; y < v.picture.height && wrong < 5; ++y) {
    for (int x = 0; x < v.picture.width && wrong < 5; ++x) {
      const std::uint32_t want = v.picture.colour(x, y) == key ? robust::marker : v.picture.colour(x, y);
      const std::uint32_t got = drawn.at(left + x, top + y);
      if (v.exact ? got != want : !near(got, want)) {
        ++wrong;
        ADD_FAILURE() << "pixel (" << x << ", " << y << "): 0x" << std::hex << got << " where 0x" << want;
      }
    }
  }
}

// A run-length TGA is refused once cut anywhere in its packets; a byte less than whole at
// the end is enough.
class CutRunLengthTga : public ImageVariant {};

TEST_P(CutRunLengthTga, IsRefused) {
  const std::string whole = file_bytes();
  for (std::size_t length : {whole.size() - 1, whole.size() * 2 / 3, whole.size() / 2, std::size_t{20}}) {
    data.write("cut.tga", whole.substr(0, length));
    SDL_Surface* image = load_image(data.path("cut.tga").c_str());
    EXPECT_EQ(image, nullptr) << "cut to " << length << " of " << whole.size() << " bytes";
    SDL_FreeSurface(image);
  }
}

std::string variant_name(const ::testing::TestParamInfo<Variant>& info) { return info.param.name; }

std::vector<Variant> run_length_tgas() {
  std::vector<Variant> out;
  for (const Variant& v : variants) {
    if (v.tga && v.tga_form.type >= RleMapped) out.push_back(v);
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(Robustness, ImageVariant, ::testing::ValuesIn(variants), variant_name);
INSTANTIATE_TEST_SUITE_P(Robustness, CutRunLengthTga, ::testing::ValuesIn(run_length_tgas()), variant_name);

}  // namespace
