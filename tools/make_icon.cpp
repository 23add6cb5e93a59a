// Builds the desktop icon from the generated content: a corner of a maze made of the game's own
// blocks with the player sprite on it, written as RGBA PNG files of the sizes asked for.
//
//   orvandel-make-icon [--ico FILE.ico] BLOCKS.bmp PLAYER.bmp OUT_DIR SIZE...
//
// writes OUT_DIR/SIZExSIZE/apps/orvandel.png for each SIZE (16..512), the layout of an icon theme,
// and with --ico the Windows icon of the same picture at the sizes Windows asks for (ico_sizes).
// Exit status 0 on success; 1 with a message on any bad argument, unreadable or unexpected
// picture, or failed write (a partly written file is removed).
//
// The maze corner is put together on the content generator's canvas, keyed where the game's
// pictures are magenta; it then turns into straight RGBA to be resampled to each size.
#include <SDL.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "content/bytes.h"
#include "content/canvas.h"
#include "shell/assets.h"

namespace {

constexpr int block = 40;             // a block of blocks.bmp is 40 × 40, floor, wall, goal in a row
constexpr int floor_frame = 0;
constexpr int wall_frame = 1;
constexpr int goal_frame = 2;
constexpr int grid = 3;               // the icon shows 3 × 3 blocks
constexpr int canvas = grid * block;  // composed at the game's own scale, then resampled
constexpr int min_size = 16;
constexpr int max_size = 512;

// The sizes Windows draws a program's icon at (Explorer's views at 100 % to 200 %, the taskbar,
// the title bar). The small ones are classic 32-bit BMP entries with their AND mask, which every
// reader takes; 256 is a PNG entry, as Windows expects for that size.
constexpr int ico_sizes[] = {16, 20, 24, 32, 40, 48, 64, 256};
constexpr int ico_png_from = 256;   // entries of this size and above are stored as PNG

// The corner of maze shown: the player stands in the middle of a bend that leads to the goal.
constexpr int layout[grid][grid] = {
    {wall_frame, wall_frame, goal_frame},
    {floor_frame, floor_frame, floor_frame},
    {wall_frame, floor_frame, wall_frame},
};

struct Rgba {
  float r, g, b, a;   // straight (not premultiplied) colour, 0..255; a 0..1
};

class Image {
 public:
  Image(int w, int h) : w_(w), h_(h), px_(static_cast<std::size_t>(w) * h, Rgba{0, 0, 0, 0}) {}
  int width() const { return w_; }
  int height() const { return h_; }
  Rgba& at(int x, int y) { return px_[static_cast<std::size_t>(y) * w_ + x]; }
  const Rgba& at(int x, int y) const { return px_[static_cast<std::size_t>(y) * w_ + x]; }

 private:
  int w_, h_;
  std::vector<Rgba> px_;
};

[[noreturn]] void fail(const std::string& message) { throw std::runtime_error(message); }

Uint32 read_pixel(const SDL_Surface* s, int x, int y) {
  const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
  switch (s->format->BytesPerPixel) {
    case 1: return *p;
    case 2: { Uint16 v; std::memcpy(&v, p, 2); return v; }
    case 3:
      return SDL_BYTEORDER == SDL_BIG_ENDIAN ? (Uint32(p[0]) << 16 | Uint32(p[1]) << 8 | p[2])
                                             : (Uint32(p[2]) << 16 | Uint32(p[1]) << 8 | p[0]);
    default: { Uint32 v; std::memcpy(&v, p, 4); return v; }
  }
}

// A BMP on a canvas; exact magenta, the game's transparency key, becomes keyed.
Canvas load_bmp(const std::string& path) {
  SDL_Surface* s = SDL_LoadBMP(path.c_str());
  if (s == nullptr) fail("cannot read " + path + ": " + SDL_GetError());
  Canvas img(s->w, s->h, Colour{0, 0, 0}, true);
  if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
  for (int y = 0; y < s->h; ++y) {
    for (int x = 0; x < s->w; ++x) {
      Uint8 r, g, b;
      SDL_GetRGB(read_pixel(s, x, y), s->format, &r, &g, &b);
      if (!(r == colour_key_red && g == colour_key_green && b == colour_key_blue)) img.set(x, y, rgb(r, g, b));
    }
  }
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  SDL_FreeSurface(s);
  return img;
}

// The corner of maze at the game's own scale, as straight RGBA: keyed pixels are transparent.
Image compose(const Canvas& blocks, const Canvas& player) {
  if (blocks.width() < block_frame_count * block || blocks.height() < block) {
    fail("the block sheet is " + std::to_string(blocks.width()) + " x " + std::to_string(blocks.height()) +
         ", smaller than three 40 x 40 blocks");
  }
  if (player.width() > block || player.height() > block || player.width() < 1 || player.height() < 1) {
    fail("the player sprite is " + std::to_string(player.width()) + " x " + std::to_string(player.height()) +
         ", not within one 40 x 40 block");
  }
  Canvas corner(canvas, canvas, Colour{0, 0, 0}, true);
  for (int row = 0; row < grid; ++row) {
    for (int col = 0; col < grid; ++col) {
      corner.draw(blocks.crop(layout[row][col] * block, 0, block, block), col * block, row * block);
    }
  }
  // The sprite centred on the middle block, where the player stands.
  corner.draw(player, (canvas - player.width()) / 2, (canvas - player.height()) / 2);

  Image img(canvas, canvas);
  for (int y = 0; y < canvas; ++y) {
    for (int x = 0; x < canvas; ++x) {
      if (corner.keyed(x, y)) continue;
      const Colour c = corner.at(x, y);
      img.at(x, y) = Rgba{std::round(c.r * 255.0f), std::round(c.g * 255.0f), std::round(c.b * 255.0f), 1.0f};
    }
  }
  return img;
}

// Area-weighted resampling (each target pixel averages the source area it covers, weighted by
// alpha), which also serves as a smooth magnification for sizes above the composed one.
Image resample(const Image& src, int size) {
  Image out(size, size);
  const double k = double(src.width()) / size;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const double x0 = x * k, x1 = (x + 1) * k, y0 = y * k, y1 = (y + 1) * k;
      double r = 0, g = 0, b = 0, a = 0, area = 0;
      for (int sy = int(y0); sy < std::min(int(std::ceil(y1)), src.height()); ++sy) {
        const double wy = std::min(y1, sy + 1.0) - std::max(y0, double(sy));
        for (int sx = int(x0); sx < std::min(int(std::ceil(x1)), src.width()); ++sx) {
          const double w = wy * (std::min(x1, sx + 1.0) - std::max(x0, double(sx)));
          if (w <= 0) continue;
          const Rgba& p = src.at(sx, sy);
          r += p.r * p.a * w;
          g += p.g * p.a * w;
          b += p.b * p.a * w;
          a += p.a * w;
          area += w;
        }
      }
      Rgba& o = out.at(x, y);
      if (a > 0) o = Rgba{float(r / a), float(g / a), float(b / a), float(a / area)};
    }
  }
  return out;
}

// Rounds the corners (radius a tenth of the size), antialiased over one pixel.
void round_corners(Image& img) {
  const int n = img.width();
  const float size = float(n);
  const float radius = std::max(2.0f, size / 10.0f);
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      const float px = float(x) + 0.5f, py = float(y) + 0.5f;
      const float cx = std::clamp(px, radius, size - radius), cy = std::clamp(py, radius, size - radius);
      const float d = std::hypot(px - cx, py - cy) - radius;   // > 0 outside the rounded square
      const float cover = std::clamp(0.5f - d, 0.0f, 1.0f);
      img.at(x, y).a *= cover;
    }
  }
}

// ---- the PNG writer: 8-bit RGBA, each row with the filter that leaves it smallest, deflated by zlib ----

// PNG's fields are big-endian, unlike the generator's BMP, TGA and WAV fields (put32).
void put32_big(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(v >> shift));
}

void chunk(std::vector<std::uint8_t>& out, const char type[4], const std::vector<std::uint8_t>& data) {
  put32_big(out, std::uint32_t(data.size()));
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  put32_big(out, std::uint32_t(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

int paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// The row `cur` (previous row `prev`, both unfiltered) with each of the five filters; the one whose
// bytes, taken as signed, sum smallest is kept (the usual choice, near the best for deflate).
void put_filtered_row(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& prev,
                      const std::vector<std::uint8_t>& cur) {
  const std::size_t n = cur.size();
  const std::size_t bpp = 4;
  std::vector<std::uint8_t> best;
  long best_sum = -1;
  std::vector<std::uint8_t> row(n + 1);
  for (int type = 0; type < 5; ++type) {
    row[0] = std::uint8_t(type);
    long sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const int a = i >= bpp ? cur[i - bpp] : 0;
      const int b = prev[i];
      const int c = i >= bpp ? prev[i - bpp] : 0;
      const int predicted = type == 0 ? 0 : type == 1 ? a : type == 2 ? b : type == 3 ? (a + b) / 2 : paeth(a, b, c);
      row[i + 1] = std::uint8_t(cur[i] - predicted);
      sum += std::abs(static_cast<int>(static_cast<std::int8_t>(row[i + 1])));
    }
    if (best_sum < 0 || sum < best_sum) {
      best_sum = sum;
      best = row;
    }
  }
  out.insert(out.end(), best.begin(), best.end());
}

// The picture as 8-bit straight RGBA rows, top row first; a fully transparent pixel is black.
// The PNG and the ICO entries are both written from these bytes, so they show the same pixels.
std::vector<std::uint8_t> rgba_bytes(const Image& img) {
  std::vector<std::uint8_t> bytes(std::size_t(img.width()) * img.height() * 4);
  auto byte = [](float v) { return std::uint8_t(std::lround(std::clamp(v, 0.0f, 255.0f))); };
  for (int y = 0; y < img.height(); ++y) {
    for (int x = 0; x < img.width(); ++x) {
      const Rgba& p = img.at(x, y);
      const std::uint8_t alpha = byte(p.a * 255.0f);
      std::uint8_t* px = &bytes[(std::size_t(y) * img.width() + x) * 4];
      px[0] = alpha ? byte(p.r) : 0;
      px[1] = alpha ? byte(p.g) : 0;
      px[2] = alpha ? byte(p.b) : 0;
      px[3] = alpha;
    }
  }
  return bytes;
}

std::vector<std::uint8_t> encode_png(const Image& img) {
  const std::vector<std::uint8_t> rgba = rgba_bytes(img);
  std::vector<std::uint8_t> raw;   // each row: its filter type, then the filtered RGBA bytes
  const std::size_t stride = std::size_t(img.width()) * 4;
  std::vector<std::uint8_t> prev(stride, 0), cur(stride);
  for (int y = 0; y < img.height(); ++y) {
    cur.assign(rgba.begin() + std::ptrdiff_t(y * stride), rgba.begin() + std::ptrdiff_t((y + 1) * stride));
    put_filtered_row(raw, prev, cur);
    prev.swap(cur);
  }
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<std::uint8_t> z(size);
  if (compress2(z.data(), &size, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION) != Z_OK) {
    throw std::runtime_error("zlib could not deflate the icon");
  }
  z.resize(size);

  std::vector<std::uint8_t> png;
  put_text(png, "\x89PNG\r\n\x1A\n");
  std::vector<std::uint8_t> ihdr;
  put32_big(ihdr, std::uint32_t(img.width()));
  put32_big(ihdr, std::uint32_t(img.height()));
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});   // 8 bits, RGBA, deflate, adaptive filters, no interlace
  chunk(png, "IHDR", ihdr);
  chunk(png, "IDAT", z);
  chunk(png, "IEND", {});
  return png;
}

// ---- the ICO writer ----

// A classic icon entry: a BITMAPINFOHEADER of twice the height (colour rows, then mask rows),
// the colour as 32-bit BGRA rows bottom-up, then the 1-bit AND mask (1 where the pixel is fully
// transparent), each mask row padded to 32 bits.
std::vector<std::uint8_t> encode_ico_bmp(const Image& img) {
  const std::vector<std::uint8_t> rgba = rgba_bytes(img);
  const int w = img.width(), h = img.height();
  const std::size_t mask_stride = std::size_t((w + 31) / 32) * 4;
  std::vector<std::uint8_t> out;
  put32(out, 40);                      // biSize
  put32(out, unsigned(w));
  put32(out, unsigned(2 * h));         // the colour and the mask, one above the other
  put16(out, 1);                       // planes
  put16(out, 32);                      // bits a pixel
  put32(out, 0);                       // BI_RGB
  put32(out, unsigned(std::size_t(w) * h * 4 + mask_stride * h));
  for (int i = 0; i < 4; ++i) put32(out, 0);   // resolution and palette: unused
  for (int y = h - 1; y >= 0; --y) {
    for (int x = 0; x < w; ++x) {
      const std::uint8_t* px = &rgba[(std::size_t(y) * w + x) * 4];
      out.insert(out.end(), {px[2], px[1], px[0], px[3]});
    }
  }
  for (int y = h - 1; y >= 0; --y) {
    std::vector<std::uint8_t> row(mask_stride, 0);
    for (int x = 0; x < w; ++x) {
      if (rgba[(std::size_t(y) * w + x) * 4 + 3] == 0) row[std::size_t(x / 8)] |= std::uint8_t(0x80 >> (x % 8));
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

// The icon file: its directory (one 16-byte entry a size), then each entry's image.
std::vector<std::uint8_t> encode_ico(const std::vector<Image>& images) {
  std::vector<std::vector<std::uint8_t>> entries;
  for (const Image& img : images) {
    entries.push_back(img.width() >= ico_png_from ? encode_png(img) : encode_ico_bmp(img));
  }
  std::vector<std::uint8_t> out;
  put16(out, 0);                       // reserved
  put16(out, 1);                       // an icon (2 would be a cursor)
  put16(out, unsigned(images.size()));
  std::size_t offset = 6 + 16 * images.size();
  for (std::size_t i = 0; i < images.size(); ++i) {
    const int size = images[i].width();
    out.push_back(std::uint8_t(size >= 256 ? 0 : size));   // 0 stands for 256
    out.push_back(std::uint8_t(size >= 256 ? 0 : size));
    out.push_back(0);                  // no palette
    out.push_back(0);                  // reserved
    put16(out, 1);                     // planes
    put16(out, 32);                    // bits a pixel
    put32(out, unsigned(entries[i].size()));
    put32(out, unsigned(offset));
    offset += entries[i].size();
  }
  for (const auto& e : entries) out.insert(out.end(), e.begin(), e.end());
  return out;
}

// Creates a folder and any missing parents (as mkdir -p).
void make_dirs(const std::string& path) {
  for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    const std::string part = path.substr(0, end);
    struct stat st;
    if (!part.empty() && mkdir(part.c_str(), 0755) != 0 &&
        !(errno == EEXIST && stat(part.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) {
      fail("cannot create " + part + ": " + std::strerror(errno));
    }
    if (end == std::string::npos) break;
  }
}

int parse_size(const char* text) {
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || v < min_size || v > max_size) {
    fail(std::string("bad icon size '") + text + "' (expected " + std::to_string(min_size) + ".." +
         std::to_string(max_size) + ")");
  }
  return int(v);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    int first = 1;
    std::string ico;
    if (argc > 2 && std::strcmp(argv[1], "--ico") == 0) {
      ico = argv[2];
      if (ico.empty()) fail("--ico names no file");
      first = 3;
    }
    if (argc - first < 4) fail("usage: orvandel-make-icon [--ico FILE.ico] BLOCKS.bmp PLAYER.bmp OUT_DIR SIZE...");
    std::vector<int> sizes;
    for (int i = first + 3; i < argc; ++i) sizes.push_back(parse_size(argv[i]));
    const Image icon = compose(load_bmp(argv[first]), load_bmp(argv[first + 1]));
    // Every size is resampled the same way for each file, so a size both files hold is the same
    // picture pixel for pixel.
    auto picture = [&icon](int size) {
      Image img = resample(icon, size);
      round_corners(img);
      return img;
    };
    const std::string out = argv[first + 2];
    for (int size : sizes) {
      const std::string dir = out + "/" + std::to_string(size) + "x" + std::to_string(size);
      make_dirs(dir + "/apps");
      write_file(dir + "/apps/orvandel.png", encode_png(picture(size)));
    }
    if (!ico.empty()) {
      std::vector<Image> images;
      for (int size : ico_sizes) images.push_back(picture(size));
      const std::size_t slash = ico.rfind('/');
      if (slash != std::string::npos && slash > 0) make_dirs(ico.substr(0, slash));
      write_file(ico, encode_ico(images));
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orvandel-make-icon: %s\n", e.what());
    return 1;
  }
}
