// Valid pictures in every BMP and TGA form the game may meet: each loads through load_image and draws pixel for pixel.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "case_names.h"
#include "harness.h"
#include "robust_fixture.h"
#include "test_files.h"
#include "shell/assets.h"
#include "shell/startup.h"

namespace {

using namespace test_files;

constexpr std::uint32_t key = 0xFF00FF;
// Every component a multiple of 8, so that 15- and 16-bit forms hold the colours too.
const std::vector<std::uint32_t> colours = {key, 0x28C040, 0xF08010, 0x1040A0};
const std::vector<std::uint32_t> colours_unkeyed = {0x28C040, 0xF08010, 0x1040A0, 0xB8B8B8};
const std::vector<std::uint32_t> greys = {0x202020, 0x808080, 0xF0F0F0};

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

std::vector<Variant> run_length_tgas() {
  std::vector<Variant> out;
  for (const Variant& v : variants) {
    if (v.tga && v.tga_form.type >= RleMapped) out.push_back(v);
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(Robustness, ImageVariant, ::testing::ValuesIn(variants), harness::CaseName());
INSTANTIATE_TEST_SUITE_P(Robustness, CutRunLengthTga, ::testing::ValuesIn(run_length_tgas()), harness::CaseName());

}  // namespace
