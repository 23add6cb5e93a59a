// Text for the pictures: DejaVu faces through SDL_ttf, turned into coverage masks and drawn onto a canvas.
#pragma once

#include <string>
#include <vector>

#include "content/canvas.h"

enum class Face { Sans, SansBold, Serif, SerifBold };
enum class Align { Left, Centre, Right };

// The four font files, named on the command line. Must be set before any text is drawn.
void set_font_files(const std::string& sans, const std::string& sans_bold, const std::string& serif,
                    const std::string& serif_bold);
// Closes every opened font (and SDL_ttf).
void close_fonts();

// The coverage (0..1) of the rendered text, width × height values row by row; the height is
// the font's line height, so texts of one size line up when drawn at the same y.
struct TextMask {
  int width = 0;
  int height = 0;
  std::vector<float> alpha;
};
TextMask text_mask(Face face, int size, const std::string& utf8);
// The same mask with a border of `pad` empty pixels all round, room for glows and outlines.
TextMask padded(const TextMask& mask, int pad);
int text_width(Face face, int size, const std::string& utf8);
int line_height(Face face, int size);

// Draws text with its top at y; x is its left edge, centre or right edge by align.
void draw_text(Canvas& canvas, Face face, int size, const std::string& utf8, int x, int y, Colour c,
               Align align = Align::Left, float opacity = 1.0f);
// The same with a soft dark shadow under it, which keeps light text legible over pictures.
void draw_text_shadowed(Canvas& canvas, Face face, int size, const std::string& utf8, int x, int y, Colour c,
                        Colour shadow, Align align = Align::Left);
// Breaks text into lines no wider than max_width at the spaces.
std::vector<std::string> wrap_text(Face face, int size, const std::string& utf8, int max_width);
