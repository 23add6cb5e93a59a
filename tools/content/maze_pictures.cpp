// What is seen in the maze: the blocks, the player, the lives strip and the "click to start" notice.
#include <algorithm>
#include <cmath>
#include <string>

#include "content/pictures.h"
#include "content/style.h"
#include "content/text.h"
#include "maze/game_run.h"
#include "maze/probe.h"

namespace {

// The player sprite is drawn player_offset (14) px up and left of the pointer, and the
// collision probe tests the 23 × 23 pixels from probe_reach (11) px before to 11 px after the
// pointer: sprite pixels 3 to 25.
constexpr int player_size = 28;
constexpr int body_first = player_offset - probe_reach;
constexpr int body_size = 2 * probe_reach + 1;

constexpr int lives_w = lives_width, lives_h = lives_height, lives_count = lives_frame_count;
// The icons sit at the strip's left end, so that the cell under its right part (x 80 and on,
// at (lives_left, lives_top)) keeps the player in sight when it passes there.
constexpr int life_icon = 20, life_left = 2, life_gap = 3;
constexpr int life_ring = 2;   // a dark ring keeps each icon readable on floor and wall alike

// The notice drawn at (ann_left, ann_top) while an attempt waits. It lies over rows 5 and 6 of every
// maze, so it is mostly keyed: outlined lettering with the maze showing between the letters,
// and under it a slim band with the hint. Centred on the window's middle (x 320).
constexpr int notice_w = 440, notice_h = 60;
constexpr int notice_outline = 2;
constexpr int band_h = 18, band_pad = 12;

Canvas make_blocks() {
  Canvas c(3 * cell_size, cell_size, palette::night, false);
  draw_block(c, 0, 0, Block::Floor);
  draw_block(c, cell_size, 0, Block::Wall);
  draw_block(c, 2 * cell_size, 0, Block::Goal);
  return c;
}

Canvas make_player() {
  Canvas c(player_size, player_size, palette::night, true);
  draw_light(c, body_first, body_first, body_size);
  return c;
}

// A light that went out: a cold, dark square with a faint rim, struck through in red.
void draw_spent_light(Canvas& c, int x, int y, int size) {
  for (int j = 0; j < size; ++j) {
    for (int i = 0; i < size; ++i) {
      bool edge = i == 0 || j == 0 || i == size - 1 || j == size - 1;
      c.set(x + i, y + j, edge ? palette::stone : palette::stone_dark);
    }
  }
  const float x0 = x + 4.0f, y0 = y + 4.0f, x1 = x + size - 4.0f, y1 = y + size - 4.0f;
  c.fill_sdf(x, y, x + size - 1, y + size - 1, [=](float px, float py) { return sdf_segment(px, py, x0, y1, x1, y0, 1.3f); },
             palette::warning);
}

// Frame i shows 3 - i lights still burning, then the spent ones, left to right.
Canvas make_lives() {
  Canvas c(lives_w, lives_count * lives_h, palette::shadow, true);
  for (int frame = 0; frame < lives_count; ++frame) {
    const int y = frame * lives_h + (lives_h - life_icon) / 2;
    for (int i = 0; i < lives_count; ++i) {
      const int x = life_left + i * (life_icon + life_gap);
      for (int j = -life_ring; j < life_icon + life_ring; ++j) {
        for (int k = -life_ring; k < life_icon + life_ring; ++k) c.set(x + k, y + j, palette::shadow);
      }
      if (i < lives_count - frame) draw_light(c, x, y, life_icon);
      else draw_spent_light(c, x, y, life_icon);
    }
  }
  return c;
}

// Coverage above one half counts as inside: an outline with a hard edge, as it meets the key.
std::vector<float> hard(std::vector<float> mask) {
  for (float& v : mask) v = v > 0.5f ? 1.0f : 0.0f;
  return mask;
}

// `verb` is "Click", or "Tap" for the page on a touch screen (ann-tap.bmp, same size and place).
Canvas make_notice(const std::string& verb) {
  Canvas c(notice_w, notice_h, palette::shadow, true);
  // The lettering: a hard dark outline, then the letters antialiased against it.
  const TextMask word = padded(text_mask(Face::SansBold, 28, verb + " to start"), notice_outline + 1);
  const int wx = (notice_w - word.width) / 2, wy = -2;
  c.blend_mask(hard(dilate_mask(word.alpha, word.width, word.height, notice_outline)), word.width, word.height, wx, wy,
               [](int, int) { return palette::shadow; });
  c.blend_mask(word.alpha, word.width, word.height, wx, wy, [&](int, int y) {
    return mix(palette::cream, palette::amber_light, clamp01((y - wy - 8.0f) / 24.0f));
  });
  // The band: as wide as its hint, with a thin amber line along each long side.
  const std::string hint = "steer the light to the glowing gate \u2022 walls cost a life";
  const int bw = text_width(Face::Sans, 12, hint) + 2 * band_pad, bx = (notice_w - bw) / 2, by = notice_h - band_h;
  c.fill_sdf_hard(bx, by, bx + bw - 1, notice_h - 1,
                  [=](float px, float py) { return sdf_round_rect(px, py, bx, by, bw, band_h, band_h / 2.0f); },
                  [](float, float) { return rgb(22, 19, 56); });
  c.fill_sdf(bx, by, bx + bw - 1, notice_h - 1,
             [=](float px, float py) { return std::fabs(sdf_round_rect(px, py, bx + 0.5f, by + 0.5f, bw - 1.0f, band_h - 1.0f, band_h / 2.0f - 0.5f)) - 0.6f; },
             palette::amber_deep);
  draw_text(c, Face::Sans, 12, hint, notice_w / 2, by + (band_h - line_height(Face::Sans, 12)) / 2, palette::amber_light,
            Align::Centre);
  return c;
}

}  // namespace

void write_maze_pictures(const std::string& out_dir) {
  make_blocks().write_bmp(out_dir + "/blocks.bmp");
  make_player().write_bmp(out_dir + "/player.bmp");
  make_lives().write_bmp(out_dir + "/lifes.bmp");
  make_notice("Click").write_bmp(out_dir + "/ann.bmp");
  make_notice("Tap").write_bmp(out_dir + "/ann-tap.bmp");
}
