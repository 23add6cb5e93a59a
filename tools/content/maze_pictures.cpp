// What is seen in the maze: the blocks, the player, the lives strip and the "click to start" notice.
#include <algorithm>
#include <cmath>
#include <string>

#include "content/pictures.h"
#include "content/style.h"
#include "content/text.h"

namespace {

// The player sprite is drawn 14 px up and left of the pointer, and the collision probe tests
// the 23 × 23 pixels from 11 px before to 11 px after the pointer: sprite pixels 3 to 25.
constexpr int player_size = 28;
constexpr int body_first = 14 - 11;
constexpr int body_size = 2 * 11 + 1;

constexpr int lives_w = 100, lives_h = 30, lives_count = 3;
constexpr int life_icon = 16, life_left = 6, life_gap = 6;

constexpr int notice_w = 440, notice_h = 80;

Canvas make_blocks() {
  Canvas c(3 * block_size, block_size, palette::night, false);
  draw_block(c, 0, 0, Block::Floor);
  draw_block(c, block_size, 0, Block::Wall);
  draw_block(c, 2 * block_size, 0, Block::Goal);
  return c;
}

Canvas make_player() {
  Canvas c(player_size, player_size, palette::night, true);
  draw_light(c, body_first, body_first, body_size);
  return c;
}

void draw_spent_light(Canvas& c, int x, int y, int size) {
  for (int j = 0; j < size; ++j) {
    for (int i = 0; i < size; ++i) {
      bool edge = i == 0 || j == 0 || i == size - 1 || j == size - 1;
      c.set(x + i, y + j, edge ? palette::lavender : palette::stone_dark);
    }
  }
}

// Frame i shows 3 - i lights still burning; the spent ones are dark squares.
Canvas make_lives() {
  Canvas c(lives_w, lives_count * lives_h, palette::night, true);
  for (int frame = 0; frame < lives_count; ++frame) {
    const int y = frame * lives_h + (lives_h - life_icon) / 2;
    for (int i = 0; i < lives_count; ++i) {
      const int x = life_left + i * (life_icon + life_gap);
      // A thin dark ring keeps each icon readable on floor and wall alike.
      for (int j = -1; j <= life_icon; ++j) {
        for (int k = -1; k <= life_icon; ++k) c.set(x + k, y + j, palette::shadow);
      }
      if (i < lives_count - frame) draw_light(c, x, y, life_icon);
      else draw_spent_light(c, x, y, life_icon);
    }
  }
  return c;
}

Canvas make_notice() {
  Canvas c(notice_w, notice_h, palette::night, true);
  auto shape = [](float px, float py) { return sdf_round_rect(px, py, 0.0f, 0.0f, notice_w, notice_h, 6.0f); };
  c.fill_sdf_hard(0, 0, notice_w - 1, notice_h - 1, shape, [](float, float py) {
    return mix(rgb(36, 30, 84), rgb(16, 14, 44), py / notice_h);
  });
  // A double frame: amber outside, a faint lavender line inside.
  c.fill_sdf(0, 0, notice_w - 1, notice_h - 1, [&](float px, float py) { return std::max(std::fabs(shape(px, py) + 1.5f) - 1.0f, shape(px, py) + 0.5f); },
             palette::amber);
  c.fill_sdf(0, 0, notice_w - 1, notice_h - 1, [&](float px, float py) { return std::fabs(shape(px, py) + 5.0f) - 0.5f; },
             palette::lavender, 0.5f);
  draw_text_shadowed(c, Face::SansBold, 30, "Click to start", notice_w / 2, 8, palette::cream, palette::shadow, Align::Centre);
  draw_text(c, Face::Sans, 14, "Steer the light to the glowing gate \u2022 walls cost a life", notice_w / 2, 50,
            palette::amber_light, Align::Centre);
  return c;
}

}  // namespace

void write_maze_pictures(const std::string& out_dir) {
  make_blocks().write_bmp(out_dir + "/blocks.bmp");
  make_player().write_bmp(out_dir + "/player.bmp");
  make_lives().write_bmp(out_dir + "/lifes.bmp");
  make_notice().write_bmp(out_dir + "/ann.bmp");
}
