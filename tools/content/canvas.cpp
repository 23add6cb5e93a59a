// Pixels, shapes, masks and the two image file writers of the content generator.
#include "content/canvas.h"

#include "content/bytes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {

constexpr int magenta_reach = 120;   // (255 - r) + g + (255 - b) below this looks like the key

// Clamping first keeps the rounded result within 0..255, so the cast cannot wrap. 0.5 becomes
// 127.5 and rounds away from zero to 128.
std::uint8_t to_byte(float v) { return static_cast<std::uint8_t>(std::lround(clamp01(v) * 255.0f)); }

}  // namespace

Colour mix(Colour a, Colour b, float t) {
  return Colour{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Colour scale(Colour c, float k) { return Colour{c.r * k, c.g * k, c.b * k}; }

Canvas::Canvas(int width, int height, Colour fill, bool keyed)
    : w_(width), h_(height), px_(static_cast<std::size_t>(width) * height, fill),
      key_(static_cast<std::size_t>(width) * height, keyed ? 1 : 0) {}

// The early return leaves the key alone when there is nothing to draw. Otherwise the key is
// cleared even for a tiny opacity, so callers drop negligible values before calling.
void Canvas::blend(int x, int y, Colour c, float a) {
  if (!inside(x, y) || a <= 0.0f) return;
  a = clamp01(a);
  std::size_t i = index(x, y);
  px_[i] = mix(px_[i], c, a);
  key_[i] = 0;
}

// The opacity is not capped here, only each resulting channel: 0.8 plus 0.5 × 1 ends at 1.0.
void Canvas::add(int x, int y, Colour c, float a) {
  if (!inside(x, y) || a <= 0.0f) return;
  std::size_t i = index(x, y);
  Colour& p = px_[i];
  p = Colour{std::min(1.0f, p.r + c.r * a), std::min(1.0f, p.g + c.g * a), std::min(1.0f, p.b + c.b * a)};
  key_[i] = 0;
}

void Canvas::set(int x, int y, Colour c) {
  if (!inside(x, y)) return;
  px_[index(x, y)] = c;
  key_[index(x, y)] = 0;
}

void Canvas::set_keyed(int x, int y, bool keyed) {
  if (inside(x, y)) key_[index(x, y)] = keyed ? 1 : 0;
}

// Both ends are clipped pixel by pixel, so any of the offsets may be negative or run past an edge.
// Unlike draw, a keyed source pixel replaces a visible one here, and its hidden colour comes along
// for later blending.
void Canvas::paste(const Canvas& src, int sx, int sy, int w, int h, int dx, int dy) {
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (!src.inside(sx + x, sy + y) || !inside(dx + x, dy + y)) continue;
      px_[index(dx + x, dy + y)] = src.px_[src.index(sx + x, sy + y)];
      key_[index(dx + x, dy + y)] = src.key_[src.index(sx + x, sy + y)];
    }
  }
}

// The copy starts fully keyed, so whatever part of the box lies outside this canvas stays keyed
// black instead of becoming visible.
Canvas Canvas::crop(int x, int y, int w, int h) const {
  Canvas out(w, h, Colour{0, 0, 0}, true);
  out.paste(*this, x, y, w, h, 0, 0);
  return out;
}

void Canvas::draw(const Canvas& src, int dx, int dy) {
  for (int y = 0; y < src.h_; ++y) {
    for (int x = 0; x < src.w_; ++x) {
      if (!src.keyed(x, y)) set(dx + x, dy + y, src.at(x, y));
    }
  }
}

void Canvas::fill(const std::function<Colour(int, int)>& f) {
  for (int y = 0; y < h_; ++y) {
    for (int x = 0; x < w_; ++x) set(x, y, f(x, y));
  }
}

void Canvas::fill_rect(int x, int y, int w, int h, Colour c, float a) {
  for (int j = y; j < y + h; ++j) {
    for (int i = x; i < x + w; ++i) blend(i, j, c, a);
  }
}

// Only the key changes. The colours stay stored beneath it, and a later blend over these pixels
// mixes with them.
void Canvas::key_rect(int x, int y, int w, int h) {
  for (int j = y; j < y + h; ++j) {
    for (int i = x; i < x + w; ++i) set_keyed(i, j, true);
  }
}

void Canvas::fill_sdf(int x0, int y0, int x1, int y1, const std::function<float(float, float)>& sdf,
                      const std::function<Colour(float, float)>& colour, float opacity) {
  for (int y = std::max(0, y0); y <= std::min(h_ - 1, y1); ++y) {
    for (int x = std::max(0, x0); x <= std::min(w_ - 1, x1); ++x) {
      float px = x + 0.5f, py = y + 0.5f;
      // The signed distance at the pixel centre serves as coverage, so sdf must measure in pixels.
      // A distance of -0.5 or less gives 1, 0 gives 0.5, and 0.5 or more gives 0. The soft edge
      // reaches half a pixel outside the shape, and a box drawn too tightly cuts it off.
      float coverage = clamp01(0.5f - sdf(px, py));
      if (coverage > 0.0f) blend(x, y, colour(px, py), coverage * opacity);
    }
  }
}

void Canvas::fill_sdf(int x0, int y0, int x1, int y1, const std::function<float(float, float)>& sdf,
                      Colour c, float opacity) {
  fill_sdf(x0, y0, x1, y1, sdf, [c](float, float) { return c; }, opacity);
}

void Canvas::fill_sdf_hard(int x0, int y0, int x1, int y1, const std::function<float(float, float)>& sdf,
                           const std::function<Colour(float, float)>& colour) {
  for (int y = std::max(0, y0); y <= std::min(h_ - 1, y1); ++y) {
    for (int x = std::max(0, x0); x <= std::min(w_ - 1, x1); ++x) {
      float px = x + 0.5f, py = y + 0.5f;
      // A centre exactly on the outline, at distance 0, stays out. Using set rather than blend
      // means no colour from underneath gets mixed into the edge.
      if (sdf(px, py) < 0.0f) set(x, y, colour(px, py));
    }
  }
}

void Canvas::glow(float cx, float cy, float radius, Colour c, float strength) {
  // Three radii out the falloff is exp(-9), about 0.0001, which is below the cutoff in the loop at
  // ordinary strengths. The radius must be above zero because the offsets are divided by it.
  int reach = static_cast<int>(std::ceil(radius * 3.0f));
  for (int y = static_cast<int>(cy) - reach; y <= static_cast<int>(cy) + reach; ++y) {
    for (int x = static_cast<int>(cx) - reach; x <= static_cast<int>(cx) + reach; ++x) {
      float dx = (x + 0.5f - cx) / radius, dy = (y + 0.5f - cy) / radius;
      float a = strength * std::exp(-(dx * dx + dy * dy));
      // Contributions under half of one 8-bit step are skipped. Besides saving work, this stops
      // the faint tail from clearing the key of pixels it would not noticeably light.
      if (a > 0.5f / 255.0f) add(x, y, c, a);
    }
  }
}

void Canvas::blend_mask(const std::vector<float>& mask, int mw, int mh, int x, int y,
                        const std::function<Colour(int, int)>& colour, float opacity) {
  for (int j = 0; j < mh; ++j) {
    for (int i = 0; i < mw; ++i) {
      // The mask is stored row by row and must hold at least mw × mh values. The colour function
      // receives canvas coordinates, possibly outside the canvas, since clipping happens only
      // afterwards in blend.
      float a = mask[static_cast<std::size_t>(j) * mw + i] * opacity;
      if (a > 0.5f / 255.0f) blend(x + i, y + j, colour(x + i, y + j), a);
    }
  }
}

// Both writers, the magenta check and key_where_like go through here, so they all judge the same
// rounded values. There is no bounds check: (x, y) must lie inside the canvas.
void Canvas::bytes(int x, int y, std::uint8_t out[3]) const {
  if (keyed(x, y)) {
    out[0] = 255;
    out[1] = 0;
    out[2] = 255;
    return;
  }
  Colour c = at(x, y);
  out[0] = to_byte(c.b);
  out[1] = to_byte(c.g);
  out[2] = to_byte(c.r);
}

void Canvas::key_where_like(const Canvas& under, int ux, int uy, int tolerance) {
  for (int y = 0; y < h_; ++y) {
    for (int x = 0; x < w_; ++x) {
      if (keyed(x, y) || !under.inside(x + ux, y + uy) || under.keyed(x + ux, y + uy)) continue;
      std::uint8_t mine[3], theirs[3];
      bytes(x, y, mine);
      under.bytes(x + ux, y + uy, theirs);
      bool alike = true;
      // Every channel must pass on its own. With a tolerance of 2, bytes 10, 20, 30 match 12, 20,
      // 29, but not 13, 20, 30.
      for (int i = 0; i < 3; ++i) alike = alike && std::abs(mine[i] - theirs[i]) <= tolerance;
      if (alike) key_[index(x, y)] = 1;
    }
  }
}

Canvas::Box Canvas::visible_box() const {
  // The box starts inside out, so the first visible pixel sets all four sides through min and max.
  // If x1 is still -1 at the end, no pixel was visible. The inclusive width x1 - x0 + 1 then comes
  // to 0 for the box returned.
  Box b{w_, h_, -1, -1};
  for (int y = 0; y < h_; ++y) {
    for (int x = 0; x < w_; ++x) {
      if (keyed(x, y)) continue;
      b = Box{std::min(b.x0, x), std::min(b.y0, y), std::max(b.x1, x), std::max(b.y1, y)};
    }
  }
  return b.x1 < 0 ? Box{0, 0, -1, -1} : b;
}

void Canvas::check_no_near_magenta(const std::string& what) const {
  for (int y = 0; y < h_; ++y) {
    for (int x = 0; x < w_; ++x) {
      if (keyed(x, y)) continue;
      std::uint8_t b[3];
      bytes(x, y, b);
      // The sum is the distance from pure magenta over the three channels, with b[2] being red.
      // Red 230, green 40, blue 220 gives 25 + 40 + 35 = 100, which is under the limit and throws.
      if ((255 - b[2]) + b[1] + (255 - b[0]) < magenta_reach) {
        throw std::runtime_error(what + ": visible pixel near magenta at " + std::to_string(x) + "," +
                                 std::to_string(y));
      }
    }
  }
}

void Canvas::write_bmp(const std::string& path) const {
  // Checked before anything is written, so a rejected picture does not touch an existing file.
  check_no_near_magenta(path);
  // BMP rows are padded to a multiple of four bytes. A width of 5 needs 15 bytes: 15 + 3 = 18, and
  // clearing the low two bits gives 16, so the loop below adds one zero per row.
  const unsigned row_bytes = (static_cast<unsigned>(w_) * 3 + 3) & ~3u;
  const unsigned image_bytes = row_bytes * h_;
  std::vector<std::uint8_t> out;
  out.reserve(54 + image_bytes);
  out.push_back('B');
  out.push_back('M');
  put32(out, 54 + image_bytes);
  put32(out, 0);
  put32(out, 54);          // pixel data offset
  put32(out, 40);          // BITMAPINFOHEADER
  put32(out, w_);
  put32(out, h_);          // positive: bottom-up rows
  put16(out, 1);
  put16(out, 24);
  put32(out, 0);           // no compression
  put32(out, image_bytes);
  put32(out, 2835);        // 72 dpi
  put32(out, 2835);
  put32(out, 0);
  put32(out, 0);
  for (int y = h_ - 1; y >= 0; --y) {
    for (int x = 0; x < w_; ++x) {
      std::uint8_t b[3];
      bytes(x, y, b);
      out.insert(out.end(), b, b + 3);
    }
    for (unsigned pad = w_ * 3; pad < row_bytes; ++pad) out.push_back(0);
  }
  write_file(path, out);
}

namespace {

constexpr std::uint8_t tga_true_colour = 2;
constexpr std::uint8_t tga_run_length_true_colour = 10;
// The count is stored less one in the low seven bits, so 128 becomes 127 and the top bit stays
// free for the run flag.
constexpr int tga_packet_max = 128;          // pixels in one packet
constexpr std::uint8_t tga_run_flag = 0x80;  // a packet of one value repeated

// One row of 24-bit pixels as run-length packets: runs of two or more equal pixels, raw
// packets between them. Packets end with the row, as readers expect.
void append_run_length_row(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& row, int width) {
  auto same = [&](int a, int b) { return std::memcmp(&row[a * 3], &row[b * 3], 3) == 0; };
  int x = 0;
  while (x < width) {
    int run = 1;
    while (x + run < width && run < tga_packet_max && same(x, x + run)) ++run;
    if (run >= 2) {
      out.push_back(static_cast<std::uint8_t>(tga_run_flag | (run - 1)));
      out.insert(out.end(), &row[x * 3], &row[x * 3] + 3);
      x += run;
      continue;
    }
    int raw = 1;
    while (x + raw < width && raw < tga_packet_max && !(x + raw + 1 < width && same(x + raw, x + raw + 1))) ++raw;
    out.push_back(static_cast<std::uint8_t>(raw - 1));
    out.insert(out.end(), &row[x * 3], &row[(x + raw) * 3]);
    x += raw;
  }
}

}  // namespace

void Canvas::write_tga(const std::string& path) const {
  check_no_near_magenta(path);
  // The pixels bottom-up, each row once uncompressed and once run-length encoded: the file
  // takes the run-length form when it is the smaller (pictures with flat areas), else the plain.
  std::vector<std::uint8_t> plain;
  std::vector<std::uint8_t> packed;
  plain.reserve(static_cast<std::size_t>(w_) * h_ * 3);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(w_) * 3);
  for (int y = h_ - 1; y >= 0; --y) {
    for (int x = 0; x < w_; ++x) bytes(x, y, &row[static_cast<std::size_t>(x) * 3]);
    plain.insert(plain.end(), row.begin(), row.end());
    append_run_length_row(packed, row, w_);
  }
  // On a tie the plain form is taken. The type byte and the pixel data below must both follow this
  // one choice.
  const bool run_length = packed.size() < plain.size();
  std::vector<std::uint8_t> out;
  out.push_back(0);   // no image id
  out.push_back(0);   // no colour map
  out.push_back(run_length ? tga_run_length_true_colour : tga_true_colour);
  for (int i = 0; i < 5; ++i) out.push_back(0);   // no colour map fields
  put16(out, 0);      // x origin
  put16(out, 0);      // y origin
  put16(out, w_);
  put16(out, h_);
  out.push_back(24);
  out.push_back(0);   // no alpha bits, origin at the bottom left: rows bottom-up
  const std::vector<std::uint8_t>& pixels = run_length ? packed : plain;
  out.insert(out.end(), pixels.begin(), pixels.end());
  write_file(path, out);
}

float sdf_circle(float px, float py, float cx, float cy, float r) { return std::hypot(px - cx, py - cy) - r; }

// Measures to the rectangle shrunk by the radius on every side, then subtracts the radius to round
// the corners. The radius must not exceed half the shorter side. For a 10 × 6 box with radius 2,
// the centre gives qx = -3 and qy = -1, hence -1 - 2 = -3, the true distance to the nearest side.
float sdf_round_rect(float px, float py, float x, float y, float w, float h, float radius) {
  float hx = w * 0.5f, hy = h * 0.5f;
  float qx = std::fabs(px - (x + hx)) - (hx - radius);
  float qy = std::fabs(py - (y + hy)) - (hy - radius);
  float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
  return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

float sdf_segment(float px, float py, float ax, float ay, float bx, float by, float half_width) {
  float dx = bx - ax, dy = by - ay;
  float len2 = dx * dx + dy * dy;
  // t is the nearest point along the segment, held to its ends, which makes the ends round. A
  // segment of zero length uses t = 0 and becomes a disc, avoiding a division by zero.
  float t = len2 > 0.0f ? clamp01(((px - ax) * dx + (py - ay) * dy) / len2) : 0.0f;
  return std::hypot(px - (ax + t * dx), py - (ay + t * dy)) - half_width;
}

float sdf_polygon(float px, float py, const std::vector<std::pair<float, float>>& points) {
  float best = 1e9f;
  bool in = false;
  for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
    auto [xi, yi] = points[i];
    auto [xj, yj] = points[j];
    best = std::min(best, sdf_segment(px, py, xi, yi, xj, yj, 0.0f));
    // Counts edges crossed by a ray going right; each crossing flips inside and outside. Comparing
    // with > at both ends counts a corner shared by two edges consistently, and a horizontal edge
    // never passes, so yj - yi is not zero in the division.
    if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) in = !in;
  }
  return in ? -best : best;
}

// Each pass blurs rows from a into b, then columns from b back into a. Cells beyond the border
// count as zero while the divisor stays 2 × radius + 1, so values fade near the border. Three
// passes spread a value up to 3 × radius cells, and the mask needs that much empty margin to keep
// its whole soft edge.
std::vector<float> blur_mask(const std::vector<float>& mask, int w, int h, int radius) {
  std::vector<float> a = mask, b(mask.size());
  const float norm = 1.0f / (2 * radius + 1);
  for (int pass = 0; pass < 3; ++pass) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        float sum = 0;
        for (int k = -radius; k <= radius; ++k) {
          int xx = x + k;
          if (xx >= 0 && xx < w) sum += a[static_cast<std::size_t>(y) * w + xx];
        }
        b[static_cast<std::size_t>(y) * w + x] = sum * norm;
      }
    }
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        float sum = 0;
        for (int k = -radius; k <= radius; ++k) {
          int yy = y + k;
          if (yy >= 0 && yy < h) sum += b[static_cast<std::size_t>(yy) * w + x];
        }
        a[static_cast<std::size_t>(y) * w + x] = sum * norm;
      }
    }
  }
  return a;
}

std::vector<float> dilate_mask(const std::vector<float>& mask, int w, int h, int radius) {
  std::vector<float> out(mask.size(), 0.0f);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      float best = 0;
      for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
          // Keeps the neighbourhood round: at radius 2 the offset (2, 0) counts, 4 against 4, but
          // (2, 1) does not, 5 against 4. Results go to a separate mask, so values already grown
          // are not grown again.
          if (dx * dx + dy * dy > radius * radius) continue;
          int xx = x + dx, yy = y + dy;
          if (xx < 0 || yy < 0 || xx >= w || yy >= h) continue;
          best = std::max(best, mask[static_cast<std::size_t>(yy) * w + xx]);
        }
      }
      out[static_cast<std::size_t>(y) * w + x] = best;
    }
  }
  return out;
}
