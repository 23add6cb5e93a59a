// Bad picture files, each as a menu picture and as a slide in the middle of a show, through the real screens.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "case_names.h"
#include "harness.h"
#include "robust_fixture.h"
#include "test_files.h"
#include "screens/main_menu.h"
#include "screens/slide_show.h"
#include "shell/assets.h"

namespace {

using robust::Point;

enum class Outcome {
  Refused,          // load_image gives null: the picture is not drawn, a slide ends its show
  Loads,            // a good picture that must keep loading
  LibraryDecides,   // damaged pixels the image library may still accept; only no harm is expected
};

struct ImageCase {
  const char* name;
  bool tga;   // the file is named .tga (read as TGA by its name), else .bmp
  std::function<void(const harness::DataDir&, const std::string&)> make;
  Outcome outcome;
};

std::function<void(const harness::DataDir&, const std::string&)> bytes(std::string content) {
  return [content](const harness::DataDir& data, const std::string& name) { data.write(name, content); };
}

// A folder or a pipe under the file's name, in place of the good file the fixture wrote.
void make_folder(const harness::DataDir& data, const std::string& name) {
  std::remove(data.path(name).c_str());
  mkdir(data.path(name).c_str(), 0755);
}

void make_pipe(const harness::DataDir& data, const std::string& name) {
  std::remove(data.path(name).c_str());
  mkfifo(data.path(name).c_str(), 0644);
}

std::string cut(const std::string& s, std::size_t length) { return s.substr(0, length); }

std::string with_tail(std::string header, std::size_t tail) { return header + std::string(tail, '\x55'); }

std::string wrong_magic() {
  std::string b = test_files::bmp_bytes(16, 16, 0x808080);
  b[0] = 'X';
  b[1] = 'Y';
  return b;
}

std::string top_down_bmp() {
  std::string b = test_files::bmp_bytes(16, 16, 0x808080);
  const std::int32_t up = -16;
  for (int i = 0; i < 4; ++i) b[22 + i] = static_cast<char>((static_cast<std::uint32_t>(up) >> (8 * i)) & 0xFF);
  return b;
}

std::string with_depth(std::string bmp, int bits) {
  bmp[28] = static_cast<char>(bits & 0xFF);
  bmp[29] = static_cast<char>(bits >> 8);
  return bmp;
}

// Run-length packets of 128 pixels each into a picture of 16 pixels.
std::string overrunning_rle_tga() {
  constexpr int run_length_true_colour = 10;
  std::string b = test_files::tga_header(run_length_true_colour, 4, 4, 24);
  for (int i = 0; i < 8; ++i) b += std::string("\xFF\x10\x20\x30", 4);
  return b;
}

// A run-length TGA of one colour in runs of 128 pixels (and the rest), of each kind: 9 mapped
// (a one-entry colour map), 10 true colour, 11 grey.
std::string run_length_tga(int type, int width, int height) {
  constexpr int run_length_mapped = 9;
  constexpr int run_length_grey = 11;
  const bool mapped = type == run_length_mapped;
  const int bits = mapped || type == run_length_grey ? 8 : 24;
  std::string b = test_files::tga_header(type, width, height, bits);
  std::string value = bits == 8 ? std::string(1, '\0') : std::string("\x30\x20\x10", 3);
  if (mapped) {
    b[1] = 1;    // a colour map of one entry of 24 bits
    b[5] = 1;
    b[7] = 24;
    b += std::string("\x30\x20\x10", 3);
  }
  for (int left = width * height; left > 0; left -= 128) {
    const int count = left < 128 ? left : 128;
    b += static_cast<char>(0x80 | (count - 1));
    b += value;
  }
  return b;
}

// The same picture as raw packets of up to 128 pixels each.
std::string raw_packet_tga(int width, int height) {
  constexpr int run_length_true_colour = 10;
  std::string b = test_files::tga_header(run_length_true_colour, width, height, 24);
  for (int left = width * height; left > 0; left -= 128) {
    const int count = left < 128 ? left : 128;
    b += static_cast<char>(count - 1);
    for (int i = 0; i < count; ++i) b += std::string("\x30\x20\x10", 3);
  }
  return b;
}

// An ID field of 255 bytes claimed, 10 there.
std::string with_id_field_past_its_end(std::string tga) {
  tga[0] = static_cast<char>(0xFF);
  return tga.substr(0, 18) + std::string(10, 'i');
}

// A colour map of 256 entries claimed, the pixels of a 2 × 2 picture there.
std::string with_colour_map_past_its_end(int type) {
  std::string b = test_files::tga_header(type, 2, 2, 8);
  b[1] = 1;
  b[6] = 1;    // 256 entries
  b[7] = 24;
  return b + std::string(4 + 12, '\x01');
}

// A BMP of the given depth and compression, its header otherwise whole and its pixels there.
std::string with_compression(int bits, std::uint32_t compression) {
  std::string b = with_tail(test_files::bmp_header(4, 4, bits), 4 * 4 * 4 + 16);
  for (int i = 0; i < 4; ++i) b[30 + i] = static_cast<char>((compression >> (8 * i)) & 0xFF);
  return b;
}

// A good 16 × 16 BMP (24 bits, 54-byte header) whose header puts its pixels at `offset`.
std::string with_pixel_offset(std::uint32_t offset) {
  std::string b = test_files::bmp_bytes(16, 16, 0x808080);
  for (int i = 0; i < 4; ++i) b[10 + i] = static_cast<char>((offset >> (8 * i)) & 0xFF);
  return b;
}

// A 4 × 4 8-bit BMP with `entries` palette entries counted and written, its pixels at `offset`.
std::string palette_bmp(std::uint32_t entries, std::uint32_t offset) {
  return with_tail(test_files::bmp_header(4, 4, 8, entries, offset), entries * 4 + 4 * 4);
}

// A 4 × 2 run-length BMP of 8 bits (two colours, one run a row) whose pixels start at `offset`.
std::string run_length_bmp(std::uint32_t offset) {
  std::string b = test_files::bmp_header(4, 2, 8, 2, offset);
  b[30] = 1;
  b += std::string("\x00\x00\xFF\x00\xFF\x00\xFF\x00", 8);
  b += std::string("\x04\x01\x00\x00\x04\x00\x00\x01", 8);
  return b;
}

// A file a fuzzer found, kept as it was in tests/robustness/findings (the end-to-end run reads
// some of them too).
std::function<void(const harness::DataDir&, const std::string&)> finding(const char* file) {
  return [file](const harness::DataDir& data, const std::string& name) {
    std::ifstream in(std::string(ORVANDEL_SOURCE_DIR) + "/tests/robustness/findings/" + file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    ASSERT_FALSE(content.str().empty()) << "no finding " << file;
    data.write(name, content.str());
  };
}

const std::vector<ImageCase> image_cases = {
    {"ZeroByteBmp", false, bytes(""), Outcome::Refused},
    {"ZeroByteTga", true, bytes(""), Outcome::Refused},
    {"BmpCutInItsHeader", false, bytes(cut(test_files::bmp_bytes(64, 64, 0x808080), 20)), Outcome::Refused},
    {"BmpCutInItsPixels", false, bytes(cut(test_files::bmp_bytes(64, 64, 0x808080), 54 + 64 * 64 * 3 / 2)), Outcome::Refused},
    {"TgaCutInItsHeader", true, bytes(cut(test_files::tga_bytes(64, 64, 0x808080), 10)), Outcome::Refused},
    {"TgaCutInItsPixels", true, bytes(cut(test_files::tga_bytes(64, 64, 0x808080), 18 + 64 * 64 * 3 / 2)),
     Outcome::Refused},
    {"TgaOneByteShort", true, bytes(cut(test_files::tga_bytes(4, 4, 0x808080), 18 + 4 * 4 * 3 - 1)), Outcome::Refused},
    {"BmpWithWrongMagic", false, bytes(wrong_magic()), Outcome::Refused},
    {"TgaOfUnknownImageType", true, bytes(with_tail(test_files::tga_header(77, 16, 16, 24), 16 * 16 * 3)), Outcome::Refused},
    {"BmpClaiming65535Squared", false, bytes(with_tail(test_files::bmp_header(65535, 65535, 24), 300)), Outcome::Refused},
    {"TgaClaiming65535Squared", true, bytes(with_tail(test_files::tga_header(2, 65535, 65535, 32), 300)), Outcome::Refused},
    // 300 bytes that the image library would take for a 1 GB picture, to be converted in seconds.
    {"TgaClaiming16383Squared", true, bytes(with_tail(test_files::tga_header(2, 16383, 16383, 32), 300)), Outcome::Refused},
    {"TgaOnePixelWiderThanAllowed", true, bytes(test_files::tga_bytes(4097, 1, 0x808080)), Outcome::Refused},
    {"TgaAsWideAsAllowed", true, bytes(test_files::tga_bytes(4096, 1, 0x808080)), Outcome::Loads},
    // Found by the image fuzzer: 2 × 1 BMPs with a 12-byte OS/2 header and a bit depth of 257.
    // The image library made a 1-bit picture of each without a palette, and its conversion to
    // the display's format then read the palette from address 0.
    {"Os2BmpOfBitDepth257", false, finding("bmp_os2_depth_257.bmp"), Outcome::Refused},
    {"Os2BmpOfBitDepth257ReservedBytesSet", false, finding("bmp_os2_depth_257_reserved_set.bmp"), Outcome::Refused},
    {"BmpOfBitDepth257", false, bytes(with_depth(test_files::bmp_bytes(2, 2, 0x808080), 257)), Outcome::Refused},
    {"BmpOfBitDepth0", false, bytes(with_depth(test_files::bmp_bytes(2, 2, 0x808080), 0)), Outcome::Refused},
    {"BmpWithNegativeWidth", false, bytes(with_tail(test_files::bmp_header(-16, 16, 24), 16 * 16 * 3)), Outcome::Refused},
    {"TopDownBmp", false, bytes(top_down_bmp()), Outcome::Loads},
    {"RunLengthTgaOverrunningItsPicture", true, bytes(overrunning_rle_tga()), Outcome::LibraryDecides},
    {"BmpClaimingFourBillionColours", false, bytes(with_tail(test_files::bmp_header(8, 8, 8, 0xFFFFFFFF), 1024)),
     Outcome::LibraryDecides},
    {"BmpWhosePixelsStartPastItsEnd", false, bytes(with_tail(test_files::bmp_header(8, 8, 24, 0, 0x7FFFFFFF), 256)),
     Outcome::Refused},
    // From memory the library's seek of 2 GiB or more came back to the file's start, and the
    // header was drawn as the picture's pixels.
    {"BmpWhosePixelsStartAt2GiB", false, bytes(with_pixel_offset(0x80000000)), Outcome::Refused},
    {"BmpWhosePixelsStartAt4GiBLessOne", false, bytes(with_pixel_offset(0xFFFFFFFF)), Outcome::Refused},
    {"BmpWhosePixelsStartAtItsEnd", false, bytes(with_pixel_offset(54 + 16 * 16 * 3)), Outcome::Refused},
    {"BmpWhoseRowsRunPastItsEnd", false, bytes(with_pixel_offset(54 + 4)), Outcome::Refused},
    {"BmpWhosePixelsStartInItsHeader", false, bytes(with_pixel_offset(40)), Outcome::Refused},
    {"BmpWhosePixelsStartAtZero", false, bytes(with_pixel_offset(0)), Outcome::Refused},
    {"BmpWhosePixelsStartInItsPalette", false, bytes(palette_bmp(4, 54 + 8)), Outcome::Refused},
    {"BmpWithAGapBeforeItsPixels", false, bytes(with_pixel_offset(54 + 3) + "..."), Outcome::Loads},
    {"BmpWhosePixelsStartInItsMasks", false, bytes(with_compression(16, 3).substr(0, 54) + std::string(80, '\x11')),
     Outcome::Refused},
    {"PaletteBmpCountingNoColours", false, bytes(palette_bmp(0, 54 + 256 * 4) + std::string(1024, '\0')),
     Outcome::Loads},
    {"PaletteBmpCountingNoColoursWithAShortPalette", false, bytes(palette_bmp(0, 54 + 4 * 4) + std::string(16, '\0')),
     Outcome::Refused},
    {"RunLengthBmp", false, bytes(run_length_bmp(54 + 8)), Outcome::Loads},
    {"RunLengthBmpWhosePixelsStartAtItsEnd", false, bytes(run_length_bmp(54 + 16)), Outcome::Refused},
    {"RunLengthBmpWhosePixelsStartAt2GiB", false, bytes(run_length_bmp(0x80000000)), Outcome::Refused},
    {"RunLengthMappedTga", true, bytes(run_length_tga(9, 37, 23)), Outcome::Loads},
    {"RunLengthTrueColourTga", true, bytes(run_length_tga(10, 37, 23)), Outcome::Loads},
    {"RunLengthGreyTga", true, bytes(run_length_tga(11, 37, 23)), Outcome::Loads},
    {"RawPacketTga", true, bytes(raw_packet_tga(37, 23)), Outcome::Loads},
    // A run-length TGA cut anywhere in its packets: the image library would fill in the
    // missing pixels from memory it never set.
    {"RunLengthMappedTgaHeaderOnly", true, bytes(cut(run_length_tga(9, 37, 23), 18)), Outcome::Refused},
    {"RunLengthTrueColourTgaHeaderOnly", true, bytes(cut(run_length_tga(10, 37, 23), 18)), Outcome::Refused},
    {"RunLengthGreyTgaHeaderOnly", true, bytes(cut(run_length_tga(11, 37, 23), 18)), Outcome::Refused},
    {"RunLengthTgaCutTo20Bytes", true, bytes(cut(run_length_tga(10, 37, 23), 20)), Outcome::Refused},
    {"RunLengthTgaCutBeforeItsLastRunValue", true, bytes(cut(run_length_tga(10, 37, 23), 18 + 6 * 4 + 1)),
     Outcome::Refused},
    {"RunLengthMappedTgaCutInItsColourMap", true, bytes(cut(run_length_tga(9, 37, 23), 20)), Outcome::Refused},
    {"RawPacketTgaCutInItsLastPacket", true, bytes(cut(raw_packet_tga(37, 23), 18 + 6 * 385 + 10)),
     Outcome::Refused},
    {"TgaWithIdFieldPastItsEnd", true, bytes(with_id_field_past_its_end(test_files::tga_bytes(4, 4, 0x808080))),
     Outcome::Refused},
    {"RunLengthTgaWithIdFieldPastItsEnd", true, bytes(with_id_field_past_its_end(run_length_tga(10, 37, 23))),
     Outcome::Refused},
    {"MappedTgaWithColourMapPastItsEnd", true, bytes(with_colour_map_past_its_end(1)), Outcome::Refused},
    {"RunLengthMappedTgaWithColourMapPastItsEnd", true, bytes(with_colour_map_past_its_end(9)), Outcome::Refused},
    // A compression the image library does not read, or one made for another depth: the
    // library built the picture from colour masks it never set.
    {"FoundBmpOf16BitsInCompression4", false, finding("bmp_16_bits_compression_4.bmp"), Outcome::Refused},
    {"FoundBmpOf16BitsInCompression255", false, finding("bmp_16_bits_compression_255.bmp"),
     Outcome::Refused},
    {"BmpOf32BitsInRunLength8", false, bytes(with_compression(32, 1)), Outcome::Refused},
    {"BmpOf16BitsInRunLength4", false, bytes(with_compression(16, 2)), Outcome::Refused},
    {"BmpOf24BitsInBitfields", false, bytes(with_compression(24, 3)), Outcome::Refused},
    {"BmpOf24BitsInCompression5", false, bytes(with_compression(24, 5)), Outcome::Refused},
    // Three colour masks and nothing after: the library reads a fourth for 32 bits.
    {"BmpOf32BitsEndingAfterThreeMasks", false, bytes(with_compression(32, 3).substr(0, 54 + 12)), Outcome::Refused},
    {"DirectoryAsBmp", false, make_folder, Outcome::Refused},
    {"DirectoryAsTga", true, make_folder, Outcome::Refused},
    // A pipe nobody writes to: opening it as a file would wait for ever.
    {"NamedPipeAsBmp", false, make_pipe, Outcome::Refused},
    {"NamedPipeAsTga", true, make_pipe, Outcome::Refused},
};

std::vector<ImageCase> tga_cases() {
  std::vector<ImageCase> out;
  for (const ImageCase& c : image_cases) {
    if (c.tga) out.push_back(c);
  }
  return out;
}

void PrintTo(const ImageCase& c, std::ostream* os) { *os << c.name; }

class BadImage : public ::testing::TestWithParam<ImageCase> {
 protected:
  void SetUp() override {
    robust::write_images(data);
    robust::fresh_start();
  }
  harness::DataDir data;
};

std::uint32_t pixel(const harness::Frame& frame, Point p) { return frame.at(p.x, p.y); }

// As the main menu's background (BMP) or title (TGA): a refused picture leaves what lay
// beneath it, and every other picture of the frame is drawn as usual.
TEST_P(BadImage, AsAMenuPicture) {
  const ImageCase& c = GetParam();
  const std::string file = c.tga ? "title.tga" : "bcMenu.bmp";
  SDL_Surface* const& slot = c.tga ? title : bcMenu;
  c.make(data, file);
  harness::start_game_display();
  robust::paint_marker();
  harness::idle(2);
  ASSERT_TRUE(harness::run_until_spent([] { run_main_menu(); }));
  ASSERT_EQ(harness::presented, 2);
  const harness::Frame& frame = harness::frames.back();
  EXPECT_EQ(pixel(frame, robust::icon_pixel), robust::icon_on);

  switch (c.outcome) {
    case Outcome::Refused:
      EXPECT_EQ(slot, nullptr);
      if (c.tga) {
        EXPECT_EQ(pixel(frame, robust::background_pixel), robust::menu_background);
        EXPECT_EQ(pixel(frame, robust::title_pixel), robust::menu_background);
      } else {
        EXPECT_EQ(pixel(frame, robust::background_pixel), robust::marker);
        EXPECT_EQ(pixel(frame, robust::title_pixel), robust::title_colour);
      }
      break;
    case Outcome::Loads:
      ASSERT_NE(slot, nullptr);
      EXPECT_EQ(slot->format->BitsPerPixel, 32);
      break;
    case Outcome::LibraryDecides:
      if (slot != nullptr) {
        EXPECT_LE(slot->w, 4096);
        EXPECT_LE(slot->h, 4096);
      }
      break;
  }
}

// As slide 02 of three: a refused slide ends the show there, and the game run follows
// (with no level files, straight into an ending show that has no slides either).
class BadSlide : public BadImage {};

TEST_P(BadSlide, InTheMiddleOfAShow) {
  const ImageCase& c = GetParam();
  robust::write_slides(data, robust::Show::Opening, robust::numbers(1, 3));
  c.make(data, "hardcore02.tga");
  harness::start_game_display();
  harness::idle();
  harness::click(robust::present_a.x, robust::present_a.y);
  const bool spent = harness::run_until_spent([] { run_intro_slides(); });
  if (c.outcome == Outcome::Refused) {
    EXPECT_FALSE(spent) << "the show waited on the refused slide";
    EXPECT_EQ(slide_image, nullptr);
    EXPECT_EQ(robust::screens_shown(), "h01");
    EXPECT_EQ(harness::presented, 3);
    EXPECT_EQ(robust::sounds_played(), "nextStage");
  } else if (c.outcome == Outcome::Loads) {
    EXPECT_TRUE(spent) << "the show ended at a good slide";
  }
  harness::reset_game_state();
}

INSTANTIATE_TEST_SUITE_P(Robustness, BadImage, ::testing::ValuesIn(image_cases), harness::CaseName());
INSTANTIATE_TEST_SUITE_P(Robustness, BadSlide, ::testing::ValuesIn(tga_cases()), harness::CaseName());

}  // namespace
