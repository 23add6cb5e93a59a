// The ten image slots and frame tables, bad image files, the colour key and the clipping blit.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "case_names.h"
#include "harness.h"
#include "shell/assets.h"
#include "shell/startup.h"
#include "test_files.h"

namespace {

constexpr harness::Colour background{0x123456};   // what the target holds before a draw

// The screen's own pixel value for an 0xRRGGBB colour.
Uint32 pixel_of(std::uint32_t rgb) {
  return SDL_MapRGB(screen->format, (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

void fill_screen(std::uint32_t rgb) { SDL_FillRect(screen, nullptr, pixel_of(rgb)); }

// A 32-bit TGA whose alpha channel says colour(x, y) >> 24 (0 = fully transparent).
std::string tga_with_alpha(int width, int height, std::uint32_t (*colour)(int, int)) {
  std::string out = test_files::tga_header(test_files::TrueColour, width, height, 32);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) test_files::put(out, colour(x, y), 4);   // B, G, R, A
  }
  return out;
}

class Assets : public ::testing::Test {
 protected:
  void SetUp() override {
    harness::start_game_display();   // opens the display; the images come from each test's Data
    harness::reset();
  }
  // Writes all ten image files, each of its own size and colour (the table below).
  void write_all_images() const;

  harness::DataDir data;
};

// What the test writes for one of the ten image files: its own size and colour.
struct SlotCase {
  SDL_Surface* const* slot;
  std::string file;   // under Data/
  int width, height;
  std::uint32_t colour;
};

// The ten image files of ten different sizes and colours: a slot holding the wrong file shows at once.
std::vector<SlotCase> slot_cases() {
  const int sizes[image_count][2] = {{640, 480}, {103, 119}, {300, 80}, {104, 120}, {120, 40},
                                     {28, 28},   {640, 479}, {100, 90}, {200, 60},  {16, 34}};
  std::vector<SlotCase> out;
  for (int i = 0; i < image_count; ++i) {
    const std::string path = image_files[i].path;
    out.push_back({image_files[i].slot, path.substr(path.find('/') + 1), sizes[i][0], sizes[i][1],
                   0x100000u * static_cast<std::uint32_t>(i + 1)});
  }
  return out;
}

// Each file is filled with its colour but for a magenta top left pixel, which the key must hide.
void Assets::write_all_images() const {
  for (const SlotCase& c : slot_cases()) {
    const std::string& name = c.file;
    const std::uint32_t colour = c.colour;
    const auto pixel = [colour](int x, int y) { return x == 0 && y == 0 ? 0xFF00FFu : colour; };
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tga") == 0) {
      data.write_tga(name, c.width, c.height, pixel);
    } else {
      data.write_bmp(name, c.width, c.height, pixel);
    }
  }
}

TEST_F(Assets, EachSlotHoldsItsOwnFileInTheDisplayFormatWithMagentaTransparent) {
  write_all_images();
  load_assets();
  for (const SlotCase& c : slot_cases()) {
    SCOPED_TRACE(c.file);
    SDL_Surface* image = *c.slot;
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->w, c.width);
    EXPECT_EQ(image->h, c.height);
    EXPECT_EQ(harness::snapshot(image).at(c.width - 1, c.height - 1), c.colour);
    EXPECT_EQ(image->format->BitsPerPixel, screen->format->BitsPerPixel);
    EXPECT_EQ(image->format->Rmask, screen->format->Rmask);
    EXPECT_EQ(image->format->Gmask, screen->format->Gmask);
    EXPECT_EQ(image->format->Bmask, screen->format->Bmask);
    EXPECT_EQ(image->format->Amask, 0u) << "no image carries alpha";
    // Drawn over a background, the magenta pixel lets it through and the rest covers it.
    fill_screen(background);
    draw_image(0, 0, image, screen, nullptr);
    const harness::Frame shown = harness::snapshot(screen);
    EXPECT_EQ(shown.at(0, 0), background) << "magenta is the key";
    EXPECT_EQ(shown.at(1, 0), c.colour);
    EXPECT_EQ(shown.at(c.width - 1, c.height - 1), c.colour);
    // Drawn again, the same: the first draw must not have spoilt the image.
    fill_screen(background);
    draw_image(0, 0, image, screen, nullptr);
    EXPECT_EQ(harness::snapshot(screen).at(0, 0), background);
  }
}

TEST_F(Assets, FrameTablesHoldExactlyTheirValues) {
  load_assets();   // with no image files at all
  struct Row {
    const char* table;
    const SDL_Rect* entries;
    int count;
    std::vector<std::vector<int>> expected;   // x, y, w, h
  };
  const Row rows[] = {
      // Button pictures one every button_pitch rows, the sound icon's and the lives strip's
      // one under the other, the blocks side by side.
      {"button_frames", button_frames, button_frame_count,
       {{0, 0, button_width, button_height},
        {0, button_pitch, button_width, button_height},
        {0, 2 * button_pitch, button_width, button_height},
        {0, 3 * button_pitch, button_width, button_height}}},
      {"sound_icon_frames", sound_icon_frames, sound_icon_frame_count,
       {{0, 0, sound_icon_width, sound_icon_height}, {0, sound_icon_height, sound_icon_width, sound_icon_height}}},
      {"block_frames", block_frames, block_frame_count,
       {{0, 0, cell_size, cell_size}, {cell_size, 0, cell_size, cell_size}, {2 * cell_size, 0, cell_size, cell_size}}},
      {"lives_frames", lives_frames, lives_frame_count,
       {{0, 0, lives_width, lives_height},
        {0, lives_height, lives_width, lives_height},
        {0, 2 * lives_height, lives_width, lives_height}}},
  };
  for (const Row& row : rows) {
    ASSERT_EQ(row.count, static_cast<int>(row.expected.size())) << row.table;
    for (int i = 0; i < row.count; ++i) {
      const SDL_Rect& r = row.entries[i];
      EXPECT_EQ((std::vector<int>{r.x, r.y, r.w, r.h}), row.expected[i]) << row.table << "[" << i << "]";
    }
  }
}

// A file that cannot be read leaves its slot empty; the files after it load all the same.
// (A TGA whose pixels stop short is no such file: SDL_image reads it, black where pixels are missing.)
struct BadFileCase {
  const char* name;
  const char* file;   // bcMenu.bmp, the first one loaded, or title.tga, the first TGA
  std::string bytes;
  bool present;
};

void PrintTo(const BadFileCase& c, std::ostream* os) { *os << c.name; }

class BadImageFile : public Assets, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(BadImageFile, LeavesOnlyItsOwnSlotEmpty) {
  write_all_images();
  const BadFileCase& c = GetParam();
  if (c.present) {
    data.write(c.file, c.bytes);
  } else {
    std::remove(data.path(c.file).c_str());
  }
  EXPECT_EQ(load_image((std::string("Data/") + c.file).c_str()), nullptr);
  load_assets();
  for (const SlotCase& s : slot_cases()) {
    if (s.file == c.file) {
      EXPECT_EQ(*s.slot, nullptr) << s.file;
    } else {
      EXPECT_NE(*s.slot, nullptr) << s.file;
    }
  }
  EXPECT_EQ(lives_frames[2].y, 60) << "the frame tables are filled after the images";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadImageFile,
    ::testing::Values(BadFileCase{"Missing", "bcMenu.bmp", "", false},
                      BadFileCase{"Empty", "bcMenu.bmp", "", true},
                      BadFileCase{"NotAnImage", "bcMenu.bmp", "a level, not a picture\n", true},
                      BadFileCase{"BmpWithoutPixels", "bcMenu.bmp", test_files::bmp_header(640, 480, 24), true},
                      BadFileCase{"BmpOfHugeSize", "bcMenu.bmp", test_files::bmp_header(0x7FFFFFFF, 0x7FFFFFFF, 24), true},
                      BadFileCase{"BmpTooWideForSdl", "bcMenu.bmp", test_files::bmp_header(40000, 2, 24), true},
                      BadFileCase{"TgaHeaderCutShort", "title.tga", test_files::tga_header(test_files::TrueColour, 300, 80, 24).substr(0, 10), true},
                      BadFileCase{"TgaOfHugeSize", "title.tga", test_files::tga_header(test_files::TrueColour, 65535, 65535, 32), true}),
    harness::CaseName());

// Only exactly (255, 0, 255) is transparent, in every kind of file; a TGA's own alpha
// channel is no transparency.
std::uint32_t key_row(int x, int) {
  const std::uint32_t colours[] = {0xFF00FF, 0xFE00FF, 0xFF01FF, 0xFF00FE, 0x000000, 0xFFFFFF};
  return colours[x];
}
constexpr int key_row_width = 6;

// The same row with alpha: half transparent black, fully transparent white.
std::uint32_t key_row_with_alpha(int x, int y) {
  const std::uint32_t alpha[] = {0xFF, 0xFF, 0xFF, 0xFF, 0x80, 0x00};
  return key_row(x, y) | alpha[x] << 24;
}

TEST_F(Assets, OnlyExactMagentaIsTransparent) {
  data.write_bmp("key.bmp", key_row_width, 1, key_row);
  data.write_tga("key.tga", key_row_width, 1, key_row);
  data.write("key32.tga", tga_with_alpha(key_row_width, 1, key_row_with_alpha));
  for (const char* file : {"Data/key.bmp", "Data/key.tga", "Data/key32.tga"}) {
    SCOPED_TRACE(file);
    SDL_Surface* image = load_image(file);
    ASSERT_NE(image, nullptr);
    fill_screen(background);
    draw_image(10, 20, image, screen, nullptr);
    const harness::Frame shown = harness::snapshot(screen);
    EXPECT_EQ(shown.at(10, 20), background) << "(255, 0, 255) is the key";
    for (int x = 1; x < key_row_width; ++x) EXPECT_EQ(shown.at(10 + x, 20), key_row(x, 0)) << "pixel " << x;
    SDL_FreeSurface(image);
  }
}

// Every pixel of the 30 × 20 picture has its own colour, so the frame shows which part landed where.
constexpr int picture_width = 30;
constexpr int picture_height = 20;
std::uint32_t picture_colour(int x, int y) {
  return (std::uint32_t(x * 8) << 16) | (std::uint32_t(y * 8) << 8) | 0x40;
}

// The whole target, after a draw at (x, y) that clips as the blit should: the picture's
// visible part where it lands, the old pixels everywhere else.
void expect_drawn_at(const harness::Frame& shown, int x, int y, int part_left, int part_top, int part_width,
                     int part_height, std::uint32_t (*colour)(int, int)) {
  int wrong = 0;
  for (int ty = 0; ty < shown.height; ++ty) {
    for (int tx = 0; tx < shown.width; ++tx) {
      const int px = tx - x;
      const int py = ty - y;
      const bool inside = px >= part_left && px < part_left + part_width && py >= part_top && py < part_top + part_height;
      const std::uint32_t expected = inside ? colour(px, py) : background;
      if (shown.at(tx, ty) != expected && ++wrong <= 3) {
        ADD_FAILURE() << "target (" << tx << ", " << ty << ") is " << std::hex << shown.at(tx, ty) << ", not " << expected;
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST_F(Assets, PositionsOffTheTargetClipAndNothingWraps) {
  data.write_bmp("picture.bmp", picture_width, picture_height, picture_colour);
  SDL_Surface* image = load_image("Data/picture.bmp");
  ASSERT_NE(image, nullptr);
  struct Case {
    int x, y;
    int drawn_x, drawn_y;   // where it lands once narrowed to 16 bits
  };
  const Case cases[] = {
      {-5, -7, -5, -7},        // the sprite near the top-left corner
      {-29, -19, -29, -19},    // one pixel left
      {-30, 100, -30, 100},    // just off the left edge: nothing
      {100, -20, 100, -20},    // just off the top edge: nothing
      {625, 470, 625, 470},    // the right and bottom edges cut it
      {65531, 3, -5, 3},       // narrowed to 16 bits: 65531 is -5
      {-40000, 0, 25536, 0},   // narrowed far off to the right: nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "draw at (" << c.x << ", " << c.y << ")");
    fill_screen(background);
    draw_image(c.x, c.y, image, screen, nullptr);
    expect_drawn_at(harness::snapshot(screen), c.drawn_x, c.drawn_y, 0, 0, picture_width, picture_height, picture_colour);
  }
  fill_screen(background);
  draw_image(0, 0, nullptr, screen, &button_frames[0]);   // a missing image draws nothing
  expect_drawn_at(harness::snapshot(screen), 0, 0, 0, 0, 0, 0, picture_colour);
  SDL_FreeSurface(image);
}

// A sheet smaller than its frame layout: each frame draws only its part inside the sheet,
// and no draw changes the frame table.
std::uint32_t sheet_colour(int x, int y) {
  return (std::uint32_t(x) << 16) | (std::uint32_t(y) << 8) | 0x80;
}

TEST_F(Assets, SheetSmallerThanItsFramesDrawsOnlyWhatLiesInside) {
  load_assets();
  data.write_bmp("small_buttons.bmp", 103, 50, sheet_colour);   // frame 1 is cut, frames 2 and 3 are gone
  data.write_bmp("small_blocks.bmp", 100, 40, sheet_colour);    // frame 2 keeps 20 of its 40 columns
  SDL_Surface* buttons = load_image("Data/small_buttons.bmp");
  SDL_Surface* block_sheet = load_image("Data/small_blocks.bmp");
  ASSERT_NE(buttons, nullptr);
  ASSERT_NE(block_sheet, nullptr);
  const SDL_Rect buttons_before = button_frames[1];
  const SDL_Rect blocks_before = block_frames[2];
  struct Case {
    SDL_Surface* sheet;
    const SDL_Rect* frame;
    int visible_width, visible_height;   // of the frame's part inside the sheet
  };
  const Case cases[] = {
      {buttons, &button_frames[0], 103, 29},
      {buttons, &button_frames[1], 103, 20},
      {buttons, &button_frames[2], 0, 0},
      {block_sheet, &block_frames[1], 40, 40},
      {block_sheet, &block_frames[2], 20, 40},
  };
  constexpr int at_x = 200;
  constexpr int at_y = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "frame at (" << c.frame->x << ", " << c.frame->y << ")");
    const int fx = c.frame->x;
    const int fy = c.frame->y;
    fill_screen(background);
    draw_image(at_x, at_y, c.sheet, screen, c.frame);
    draw_image(at_x, at_y, c.sheet, screen, c.frame);   // a second draw of the same frame draws the same
    // The frame's visible part lands at (at_x, at_y) and shows the sheet from (fx, fy) on.
    expect_drawn_at(harness::snapshot(screen), at_x - fx, at_y - fy, fx, fy, c.visible_width, c.visible_height, sheet_colour);
  }
  EXPECT_EQ((std::vector<int>{button_frames[1].x, button_frames[1].y, button_frames[1].w, button_frames[1].h}),
            (std::vector<int>{buttons_before.x, buttons_before.y, buttons_before.w, buttons_before.h}));
  EXPECT_EQ((std::vector<int>{block_frames[2].x, block_frames[2].y, block_frames[2].w, block_frames[2].h}),
            (std::vector<int>{blocks_before.x, blocks_before.y, blocks_before.w, blocks_before.h}));
  SDL_FreeSurface(buttons);
  SDL_FreeSurface(block_sheet);
}

}  // namespace
