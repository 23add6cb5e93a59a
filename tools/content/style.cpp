// The shared scenery of the pictures: blocks, the small light, sky, hills, moon, panels.
#include "content/random.h"
#include "content/style.h"

#include <algorithm>
#include <cmath>

namespace {

// The noise generator restarts from the same seed on each call, so all floor tiles share one grain
// wherever they are drawn.
void draw_floor(Canvas& c, int x, int y) {
  Random noise(11);
  for (int j = 0; j < cell_size; ++j) {
    for (int i = 0; i < cell_size; ++i) {
      Colour p = scale(palette::floor, 1.0f + noise.range(-0.04f, 0.04f));
      if (j == 0 || i == 0) p = mix(p, palette::indigo_light, 0.35f);          // faint tile edge
      // Kept apart from the test above, so the top-right and bottom-left corner pixels are first
      // lightened and then darkened.
      if (j == cell_size - 1 || i == cell_size - 1) p = mix(p, palette::night, 0.45f);
      c.set(x + i, y + j, p);
    }
  }
}

void draw_wall(Canvas& c, int x, int y) {
  Random noise(23);
  const int bevel = 3;
  for (int j = 0; j < cell_size; ++j) {
    for (int i = 0; i < cell_size; ++i) {
      Colour p = scale(palette::stone, 1.0f + noise.range(-0.07f, 0.07f));
      // Mortar between the bricks: one course above, one below, joints staggered.
      bool mortar = j == 19 || (j < 19 && i == 20) || (j > 19 && (i == 9 || i == 30));
      // Each mortar line gets a highlight one pixel below or to its right: row 19 is lit at row
      // 20, the joint at column 20 at column 21. Mortar is tested first, so the lower joints still
      // cut through the lit row.
      bool lit_edge = j == 20 || (j < 19 && i == 21) || (j > 19 && (i == 10 || i == 31));
      if (mortar) p = palette::stone_dark;
      else if (lit_edge) p = mix(p, palette::stone_light, 0.5f);
      // A raised block: light from the top left, shadow at the bottom right.
      if (j < bevel) p = mix(p, palette::stone_light, 0.9f - 0.25f * j);
      else if (i < bevel) p = mix(p, palette::stone_light, 0.6f - 0.18f * i);
      // This second pair of bevels mixes over the first, so shadow wins where they meet. At the
      // bottom-left pixel, j = 39 gives 0.55 + 0.15 * 2 = 0.85 dark over the 0.6 light.
      if (j >= cell_size - bevel) p = mix(p, palette::stone_dark, 0.55f + 0.15f * (j - (cell_size - bevel)));
      else if (i >= cell_size - bevel) p = mix(p, palette::stone_dark, 0.45f + 0.15f * (i - (cell_size - bevel)));
      c.set(x + i, y + j, p);
    }
  }
}

// The floor goes down first because the gate is inset by 3 px with rounded corners, which leaves a
// rim of tile in view.
void draw_goal(Canvas& c, int x, int y) {
  draw_floor(c, x, y);
  const float cx = x + 20.0f, cy = y + 20.0f;
  // The gate: a bright teal frame around a glowing well, with a star of light in it.
  c.fill_sdf(x, y, x + 39, y + 39, [&](float px, float py) { return sdf_round_rect(px, py, x + 3.0f, y + 3.0f, 34, 34, 6); },
             rgb(18, 70, 72));
  c.fill_sdf(x, y, x + 39, y + 39,
             [&](float px, float py) {
               float d = sdf_round_rect(px, py, x + 3.0f, y + 3.0f, 34, 34, 6);
               // Negative only for d between -3 and 0, which turns the filled shape into a 3 px
               // band just inside its outline.
               return std::fabs(d + 1.5f) - 1.5f;
             },
             palette::gate);
  c.glow(cx, cy, 11.0f, palette::gate, 0.8f);
  c.fill_sdf(x, y, x + 39, y + 39,
             [&](float px, float py) {
               // The minimum of the three terms is the union of their shapes: two thin diamonds
               // reaching 12 px along the axes but only 3 px to each side, and a disc of radius
               // 3.5.
               float dx = std::fabs(px - cx), dy = std::fabs(py - cy);
               // A four-pointed star: thin along the axes, round in the middle.
               return std::min({dx * 4.0f + dy - 12.0f, dy * 4.0f + dx - 12.0f, std::hypot(dx, dy) - 3.5f}) / 2.0f;
             },
             palette::gate_light);
}

}  // namespace

void draw_block(Canvas& canvas, int x, int y, Block block) {
  switch (block) {
    case Block::Floor: draw_floor(canvas, x, y); break;
    case Block::Wall: draw_wall(canvas, x, y); break;
    case Block::Goal: draw_goal(canvas, x, y); break;
  }
}

// The outermost pixels always take the ember colour. Sizes 1 and 2 are all border, so the division
// by c below is never reached with c = 0.
void draw_light(Canvas& canvas, int x, int y, int size) {
  const float c = (size - 1) * 0.5f;
  for (int j = 0; j < size; ++j) {
    for (int i = 0; i < size; ++i) {
      Colour p;
      if (i == 0 || j == 0 || i == size - 1 || j == size - 1) {
        p = palette::ember;
      } else {
        float dx = (i - c) / c, dy = (j - c) / c;
        // Distance is measured relative to the half-size, so the shading scales with the light. At
        // size 23 an inner corner gives about 1.07, past the end of the gradient, hence the clamp
        // below.
        float d = std::sqrt(dx * dx + dy * dy) / 1.2f;
        p = d < 0.45f ? mix(palette::cream, palette::amber_light, d / 0.45f)
                      : mix(palette::amber_light, palette::amber_deep, clamp01((d - 0.45f) / 0.55f));
        if (j == 1 || i == 1) p = mix(p, palette::amber_light, 0.5f);   // a lit rim at the top left
        // A four-pointed sparkle at the heart.
        float ax = std::fabs(i - c), ay = std::fabs(j - c);
        float star = std::min(ax * 3.0f + ay, ay * 3.0f + ax);
        // At size 23 the limit is 9.66, so the rays run 9 px along each axis and 3 px across it,
        // fading over the last 3 units of star.
        if (star < size * 0.42f) p = mix(p, rgb(255, 252, 236), clamp01((size * 0.42f - star) / 3.0f));
      }
      canvas.set(x + i, y + j, p);
    }
  }
}

// Fills the whole canvas, so it has to come before any other scenery. The height must be more than
// 1, as the gradient divides by h - 1.
void draw_sky(Canvas& canvas, Colour top, Colour bottom, unsigned seed, int star_count, int max_star_y) {
  const int h = canvas.height();
  canvas.fill([&](int, int y) {
    float t = static_cast<float>(y) / (h - 1);
    return mix(top, bottom, t * t * (3.0f - 2.0f * t));
  });
  // All stars draw from one sequence, so adding, removing or reordering a draw in the loop changes
  // the stars that follow.
  Random r(seed);
  for (int i = 0; i < star_count; ++i) {
    float x = r.range(0.0f, static_cast<float>(canvas.width()));
    float y = r.range(0.0f, static_cast<float>(max_star_y));
    float bright = r.range(0.25f, 1.0f);
    // Squaring makes faint stars more common: 0.5 becomes 0.25, while 1 stays 1. The halo below
    // needs more than 0.7, a raw draw above about 0.84.
    bright *= bright;
    float radius = 0.45f + 0.8f * bright * r.uniform();
    Colour tint = r.uniform() < 0.25f ? palette::amber_light : palette::cream;
    canvas.fill_sdf(static_cast<int>(x) - 3, static_cast<int>(y) - 3, static_cast<int>(x) + 3, static_cast<int>(y) + 3,
                    [=](float px, float py) { return sdf_circle(px, py, x, y, radius); }, tint, 0.35f + 0.65f * bright);
    if (bright > 0.7f) canvas.glow(x, y, 3.0f, tint, 0.25f * bright);
  }
}

// The three sine weights add up to 1, so the ridge stays within wave pixels of base_y. Everything
// below it is filled to the canvas bottom, so nearer hills must be drawn after farther ones.
void draw_hills(Canvas& canvas, int base_y, float wave, float phase, Colour colour) {
  const int w = canvas.width(), h = canvas.height();
  for (int x = 0; x < w; ++x) {
    float ridge = base_y - wave * (0.55f * std::sin(x * 0.011f + phase) + 0.3f * std::sin(x * 0.027f + 2.0f * phase) +
                                   0.15f * std::sin(x * 0.061f + 3.0f * phase));
    for (int y = std::max(0, static_cast<int>(ridge) - 1); y < h; ++y) {
      // Softens the ridge by the share of the pixel below it: for a ridge at 100.3, row 99 gets 0,
      // row 100 gets 0.7 and row 101 gets 1.
      float coverage = clamp01(y + 1.0f - ridge);
      canvas.blend(x, y, colour, coverage);
    }
  }
}

void draw_maze_in_perspective(Canvas& canvas, const std::vector<std::string>& rows, const MazeView& v,
                              float darkness) {
  // There must be at least one row, and none shorter than the first, whose length is used to index
  // them all.
  const int row_count = static_cast<int>(rows.size()), col_count = static_cast<int>(rows[0].size());
  auto y_at = [&](float depth) { return v.y_far + (v.y_near - v.y_far) * depth; };
  // Depth runs from 0 at the far edge to 1 at the near one, and across from 0 to 1, left to right.
  // With cx 280, w_far 330 and w_near 520, the left edge moves from x = 115 to x = 20.
  auto x_at = [&](float across, float depth) { return v.cx + (across - 0.5f) * (v.w_far + (v.w_near - v.w_far) * depth); };
  auto h_at = [&](float depth) { return v.wall_far + (v.wall_near - v.wall_far) * depth; };
  // Points must follow the outline in order. Their bounding box, widened by a pixel for the soft
  // edge, limits the area to fill.
  auto quad = [&](std::vector<std::pair<float, float>> pts, Colour c) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (auto [x, y] : pts) {
      x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
    canvas.fill_sdf(static_cast<int>(x0) - 1, static_cast<int>(y0) - 1, static_cast<int>(x1) + 1, static_cast<int>(y1) + 1,
                    [&](float px, float py) { return sdf_polygon(px, py, pts); }, c);
  };
  auto shade = [&](Colour c) { return scale(c, 1.0f - darkness); };
  // Cells outside the maze count as open, so walls in the nearest row still get their front face.
  auto wall = [&](int r, int c) { return r >= 0 && c >= 0 && r < row_count && c < col_count && rows[r][c] == 'x'; };

  // The ground, then the walls from the far row to the near one, outer columns first, then
  // the light, whose glow spills over the walls around it.
  std::vector<std::pair<float, float>> lights;
  quad({{x_at(0, 0), y_at(0)}, {x_at(1, 0), y_at(0)}, {x_at(1, 1), y_at(1)}, {x_at(0, 1), y_at(1)}}, shade(palette::floor));
  for (int r = 0; r < row_count; ++r) {
    const float d0 = static_cast<float>(r) / row_count, d1 = static_cast<float>(r + 1) / row_count;
    const float h0 = h_at(d0), h1 = h_at(d1);
    std::vector<int> order;
    // Works inwards in mirrored pairs: five columns give 0, 4, 1, 3, 2. The middle column of an
    // odd count is its own mirror and is added once.
    for (int i = 0; i < (col_count + 1) / 2; ++i) {
      order.push_back(i);
      if (col_count - 1 - i != i) order.push_back(col_count - 1 - i);
    }
    for (int c : order) {
      const float u0 = static_cast<float>(c) / col_count, u1 = static_cast<float>(c + 1) / col_count;
      if (rows[r][c] == 's') lights.emplace_back(x_at((u0 + u1) / 2, (d0 + d1) / 2), y_at((d0 + d1) / 2));
      if (!wall(r, c)) continue;
      // A side face shows on walls beside the middle, where the neighbour towards it is open.
      if (u1 <= 0.5f && !wall(r, c + 1)) {
        // The lower edge lies on the ground along the cell's right side; the upper edge is the
        // same line raised by the wall height at each depth.
        quad({{x_at(u1, d0), y_at(d0) - h0}, {x_at(u1, d1), y_at(d1) - h1}, {x_at(u1, d1), y_at(d1)}, {x_at(u1, d0), y_at(d0)}},
             shade(mix(palette::stone, palette::stone_dark, 0.45f)));
      }
      if (u0 >= 0.5f && !wall(r, c - 1)) {
        quad({{x_at(u0, d0), y_at(d0) - h0}, {x_at(u0, d1), y_at(d1) - h1}, {x_at(u0, d1), y_at(d1)}, {x_at(u0, d0), y_at(d0)}},
             shade(mix(palette::stone, palette::stone_dark, 0.45f)));
      }
      // The front face is skipped when the next nearer cell is also a wall, since the two blocks
      // join there.
      if (!wall(r + 1, c)) {
        quad({{x_at(u0, d1), y_at(d1) - h1}, {x_at(u1, d1), y_at(d1) - h1}, {x_at(u1, d1), y_at(d1)}, {x_at(u0, d1), y_at(d1)}},
             shade(palette::stone));
      }
      quad({{x_at(u0, d0), y_at(d0) - h0}, {x_at(u1, d0), y_at(d0) - h0}, {x_at(u1, d1), y_at(d1) - h1}, {x_at(u0, d1), y_at(d1) - h1}},
           shade(palette::stone_light));
    }
  }
  // The lights skip the darkening applied to the stone, and their size is fixed in pixels whatever
  // their depth.
  for (auto [x, y] : lights) {
    canvas.glow(x, y - 3, 16, palette::amber, 0.55f);
    canvas.fill_rect(static_cast<int>(x) - 2, static_cast<int>(y) - 5, 5, 5, palette::amber_light);
  }
}

void draw_moon(Canvas& canvas, float cx, float cy, float r) {
  canvas.glow(cx, cy, r * 2.2f, palette::amber_light, 0.12f);
  int reach = static_cast<int>(r) + 2;
  canvas.fill_sdf(static_cast<int>(cx) - reach, static_cast<int>(cy) - reach, static_cast<int>(cx) + reach,
                  static_cast<int>(cy) + reach,
                  [=](float px, float py) {
                    // Taking the maximum with a negated circle cuts that circle out. For r = 20
                    // the bite has radius 17 and sits 9 px right and 4 px up, leaving the crescent
                    // on the lower left.
                    return std::max(sdf_circle(px, py, cx, cy, r), -sdf_circle(px, py, cx + r * 0.45f, cy - r * 0.2f, r * 0.85f));
                  },
                  palette::cream);
}

// The band covers whatever lies below footer_top, so it is drawn after the sky and before any
// footer text.
void draw_footer(Canvas& canvas) {
  canvas.fill_rect(0, footer_top, canvas.width(), canvas.height() - footer_top, palette::footer);
  canvas.fill_rect(0, footer_top, canvas.width(), 1, palette::amber_deep, 0.8f);
  canvas.fill_rect(0, footer_top + 1, canvas.width(), 1, palette::amber_deep, 0.25f);
}

void draw_panel(Canvas& canvas, int x, int y, int w, int h) {
  auto shape = [=](float px, float py) { return sdf_round_rect(px, py, x + 0.5f, y + 0.5f, w - 1.0f, h - 1.0f, 8.0f); };
  canvas.fill_sdf(x - 1, y - 1, x + w, y + h, shape, palette::night, 0.72f);
  // The border is the 1.5 px band just inside the panel's outline, laid over the translucent fill.
  canvas.fill_sdf(x - 1, y - 1, x + w, y + h, [=](float px, float py) { return std::fabs(shape(px, py) + 0.75f) - 0.75f; },
                  palette::amber_deep, 0.9f);
}
