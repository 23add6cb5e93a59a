// Text through SDL_ttf: each (face, size) is opened once; rendering gives coverage masks.
#include "content/text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <map>
#include <stdexcept>
#include <utility>

namespace {

// Turns UTF-8 strings into coverage masks and blends them onto a canvas. Drawing and measuring
// both go through font, which starts SDL_ttf and opens faces on first use, then keeps them in
// open_fonts until close_fonts. That map owns the font pointers. set_font_files has to run before
// a face is first opened, as sizes already open keep their old file.
std::string font_files[4];
std::map<std::pair<int, int>, TTF_Font*> open_fonts;   // (face, size) → font

TTF_Font* font(Face face, int size) {
  auto key = std::make_pair(static_cast<int>(face), size);
  auto found = open_fonts.find(key);
  if (found != open_fonts.end()) return found->second;
  if (!TTF_WasInit() && TTF_Init() != 0) throw std::runtime_error(std::string("TTF_Init: ") + TTF_GetError());
  const std::string& file = font_files[static_cast<int>(face)];
  TTF_Font* f = TTF_OpenFont(file.c_str(), size);
  if (!f) throw std::runtime_error("cannot open font " + file + ": " + TTF_GetError());
  // Stored only after success, so a failed open is tried again on the next call.
  open_fonts[key] = f;
  return f;
}

}  // namespace

void set_font_files(const std::string& sans, const std::string& sans_bold, const std::string& serif,
                    const std::string& serif_bold) {
  font_files[static_cast<int>(Face::Sans)] = sans;
  font_files[static_cast<int>(Face::SansBold)] = sans_bold;
  font_files[static_cast<int>(Face::Serif)] = serif;
  font_files[static_cast<int>(Face::SerifBold)] = serif_bold;
}

void close_fonts() {
  // Fonts have to be closed before TTF_Quit. Later calls to font start the library again.
  for (auto& entry : open_fonts) TTF_CloseFont(entry.second);
  open_fonts.clear();
  if (TTF_WasInit()) TTF_Quit();
}

TextMask text_mask(Face face, int size, const std::string& utf8) {
  TextMask mask;
  // Empty text gives a mask of 0 by 0 without opening a font.
  if (utf8.empty()) return mask;
  SDL_Color white = {255, 255, 255, 0};
  SDL_Surface* s = TTF_RenderUTF8_Blended(font(face, size), utf8.c_str(), white);
  if (!s) throw std::runtime_error("cannot render text \"" + utf8 + "\": " + TTF_GetError());
  mask.width = s->w;
  mask.height = s->h;
  mask.alpha.resize(static_cast<std::size_t>(s->w) * s->h);
  SDL_LockSurface(s);
  for (int y = 0; y < s->h; ++y) {
    // Rows are found through pitch, which counts bytes and may exceed the width of the pixels.
    // Blended rendering yields 32-bit pixels, with the glyph's coverage in alpha.
    const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x) {
      Uint8 r, g, b, a;
      SDL_GetRGBA(row[x], s->format, &r, &g, &b, &a);
      mask.alpha[static_cast<std::size_t>(y) * s->w + x] = a / 255.0f;
    }
  }
  SDL_UnlockSurface(s);
  SDL_FreeSurface(s);
  return mask;
}

TextMask padded(const TextMask& mask, int pad) {
  TextMask out;
  out.width = mask.width + 2 * pad;
  out.height = mask.height + 2 * pad;
  out.alpha.assign(static_cast<std::size_t>(out.width) * out.height, 0.0f);
  for (int y = 0; y < mask.height; ++y) {
    for (int x = 0; x < mask.width; ++x) {
      out.alpha[static_cast<std::size_t>(y + pad) * out.width + x + pad] = mask.alpha[static_cast<std::size_t>(y) * mask.width + x];
    }
  }
  return out;
}

int text_width(Face face, int size, const std::string& utf8) {
  int w = 0, h = 0;
  if (TTF_SizeUTF8(font(face, size), utf8.c_str(), &w, &h) != 0) throw std::runtime_error(TTF_GetError());
  return w;
}

int line_height(Face face, int size) { return TTF_FontHeight(font(face, size)); }

namespace {

int left_edge(int x, int width, Align align) {
  switch (align) {
    case Align::Centre: return x - width / 2;
    case Align::Right: return x - width;
    case Align::Left: break;
  }
  return x;
}

}  // namespace

void draw_text(Canvas& canvas, Face face, int size, const std::string& utf8, int x, int y, Colour c, Align align,
               float opacity) {
  TextMask m = text_mask(face, size, utf8);
  canvas.blend_mask(m.alpha, m.width, m.height, left_edge(x, m.width, align), y, [c](int, int) { return c; },
                    opacity);
}

void draw_text_shadowed(Canvas& canvas, Face face, int size, const std::string& utf8, int x, int y, Colour c,
                        Colour shadow, Align align) {
  TextMask m = text_mask(face, size, utf8);
  const int pad = 4;
  TextMask grown = padded(m, pad);
  // Growing and blurring spread the glyphs outwards, and the padding gives them room.
  std::vector<float> soft = blur_mask(dilate_mask(grown.alpha, grown.width, grown.height, 1), grown.width, grown.height, 1);
  int left = left_edge(x, m.width, align);
  // Taking off pad lines the larger mask up with the text; the rest moves the shadow 1 pixel right
  // and 2 down. It goes first so that the text covers it.
  canvas.blend_mask(soft, grown.width, grown.height, left - pad + 1, y - pad + 2, [shadow](int, int) { return shadow; }, 0.85f);
  canvas.blend_mask(m.alpha, m.width, m.height, left, y, [c](int, int) { return c; });
}

std::vector<std::string> wrap_text(Face face, int size, const std::string& utf8, int max_width) {
  std::vector<std::string> lines;
  std::string line, word;
  auto flush_word = [&]() {
    if (word.empty()) return;
    std::string candidate = line.empty() ? word : line + " " + word;
    // Only a line that already has words is broken, so a single word wider than max_width gets a
    // line of its own and may stick out.
    if (!line.empty() && text_width(face, size, candidate) > max_width) {
      lines.push_back(line);
      line = word;
    } else {
      line = candidate;
    }
    word.clear();
  };
  // Going byte by byte is fine for UTF-8, where a space or newline byte never occurs inside a
  // longer character. Runs of spaces collapse, because flush_word ignores an empty word.
  for (char ch : utf8) {
    if (ch == ' ') {
      flush_word();
    } else if (ch == '\n') {
      flush_word();
      // Pushed even when empty, so blank lines survive: "a\n\nb" gives "a", "" and "b". A newline
      // at the very end adds no extra line.
      lines.push_back(line);
      line.clear();
    } else {
      word += ch;
    }
  }
  flush_word();
  if (!line.empty()) lines.push_back(line);
  return lines;
}
