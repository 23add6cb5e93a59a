// An RGB picture with a transparency key, the drawing operations the content generator needs,
// and the BMP and TGA writers.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Colour {
  float r, g, b;   // 0..1 each
};

// From 0..255 components.
constexpr Colour rgb(int r, int g, int b) { return Colour{r / 255.0f, g / 255.0f, b / 255.0f}; }
Colour mix(Colour a, Colour b, float t);   // a at t = 0, b at t = 1
inline float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
Colour scale(Colour c, float k);

// A picture of w × h pixels. A pixel is either keyed (written as magenta, the game's only
// transparency) or visible with its colour. Drawing with any coverage above zero makes a
// pixel visible, blended over whatever colour it held: a keyed canvas that starts with the
// colours of the background it will be drawn over therefore gets edges antialiased exactly
// against that background, with only the untouched pixels left keyed.
class Canvas {
 public:
  Canvas(int width, int height, Colour fill, bool keyed);

  int width() const { return w_; }
  int height() const { return h_; }
  Colour at(int x, int y) const { return px_[index(x, y)]; }
  bool keyed(int x, int y) const { return key_[index(x, y)] != 0; }

  // Blends c over pixel (x, y) with opacity a (0..1); outside the canvas nothing happens.
  void blend(int x, int y, Colour c, float a);
  // Adds c × a to pixel (x, y), clamped at white (light and glows).
  void add(int x, int y, Colour c, float a);
  void set(int x, int y, Colour c);
  void set_keyed(int x, int y, bool keyed);

  // Copies a w × h part of src from (sx, sy) to (dx, dy), keys included.
  void paste(const Canvas& src, int sx, int sy, int w, int h, int dx, int dy);
  // A copy of the w × h part at (x, y).
  Canvas crop(int x, int y, int w, int h) const;
  // Draws src over this canvas at (dx, dy); src's keyed pixels are left out.
  void draw(const Canvas& src, int dx, int dy);

  // Fills every pixel (keyed or not) with a colour from f(x, y); all become visible.
  void fill(const std::function<Colour(int, int)>& f);
  void fill_rect(int x, int y, int w, int h, Colour c, float a = 1.0f);
  void key_rect(int x, int y, int w, int h);

  // Fills the area where sdf(px, py) < 0, antialiased over one pixel, with colour(px, py),
  // px and py being the pixel centre; only the box (x0, y0)-(x1, y1) is visited.
  void fill_sdf(int x0, int y0, int x1, int y1, const std::function<float(float, float)>& sdf,
                const std::function<Colour(float, float)>& colour, float opacity = 1.0f);
  void fill_sdf(int x0, int y0, int x1, int y1, const std::function<float(float, float)>& sdf,
                Colour c, float opacity = 1.0f);
  // As fill_sdf, but only pixels whose centre lies inside get the colour, fully: a hard edge,
  // for shapes whose outline meets magenta.
  void fill_sdf_hard(int x0, int y0, int x1, int y1, const std::function<float(float, float)>& sdf,
                     const std::function<Colour(float, float)>& colour);
  // Adds a soft round glow: c × strength × exp(-(d / radius)²).
  void glow(float cx, float cy, float radius, Colour c, float strength);
  // Blends c with the opacity given by a mask of mw × mh values (0..1) placed at (x, y).
  void blend_mask(const std::vector<float>& mask, int mw, int mh, int x, int y,
                  const std::function<Colour(int, int)>& colour, float opacity = 1.0f);

  // Keys every visible pixel whose written bytes are within `tolerance` per channel of those of
  // `under` at (x + ux, y + uy), the picture this one is drawn over there: it would show the
  // same (or all but the same) with the key, and a keyed pixel costs the blit nothing.
  void key_where_like(const Canvas& under, int ux, int uy, int tolerance);
  // The smallest box holding every visible pixel, as x0, y0, x1, y1 (inclusive); {0, 0, -1, -1}
  // if all are keyed.
  struct Box {
    int x0, y0, x1, y1;
  };
  Box visible_box() const;

  // Throws if a visible pixel comes within reach of magenta once written: such a pixel
  // would look pink-transparent-by-accident to a player, or be keyed by a careless loader.
  void check_no_near_magenta(const std::string& what) const;

  // 24-bit files: BMP uncompressed bottom-up; TGA with the bottom-left origin, run-length
  // encoded (type 10) when that is smaller, else uncompressed (type 2).
  void write_bmp(const std::string& path) const;
  void write_tga(const std::string& path) const;

 private:
  std::size_t index(int x, int y) const { return static_cast<std::size_t>(y) * w_ + x; }
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w_ && y < h_; }
  // The bytes of pixel (x, y) as written, blue first: magenta for a keyed pixel.
  void bytes(int x, int y, std::uint8_t out[3]) const;

  int w_, h_;
  std::vector<Colour> px_;
  std::vector<std::uint8_t> key_;
};

// Signed distances (negative inside) of the shapes the pictures are made of.
float sdf_circle(float px, float py, float cx, float cy, float r);
float sdf_round_rect(float px, float py, float x, float y, float w, float h, float radius);
float sdf_segment(float px, float py, float ax, float ay, float bx, float by, float half_width);
// A filled polygon: distance to the nearest edge, negative inside (even-odd rule).
float sdf_polygon(float px, float py, const std::vector<std::pair<float, float>>& points);

// A box blur of a mask, run three times (close to a Gaussian of the given radius).
std::vector<float> blur_mask(const std::vector<float>& mask, int w, int h, int radius);
// Grows a mask by the given radius (each value becomes the maximum in a round neighbourhood).
std::vector<float> dilate_mask(const std::vector<float>& mask, int w, int h, int radius);
