// The maze editor's pictures: its lettering, the panel beside the maze with its buttons, and the marks over the maze.
#include <cmath>
#include <string>

#include "content/pictures.h"
#include "content/style.h"
#include "content/text.h"
#include "editor/editor_pictures.h"

namespace {

// Everything of the panel stands on this one colour, so the lettering is antialiased against it.
constexpr Colour panel_colour = palette::footer;
constexpr int lettering_size = 11;
constexpr int panel_rule = 2;    // the amber line along the panel's left edge
constexpr int button_radius = 5;
constexpr int way_radius = 6;    // the dot of the shortest way at a cell's centre
constexpr int chosen_line = 2;

Colour ink_colour(int ink) {
  switch (static_cast<Ink>(ink)) {
    case Ink::Good: return palette::gate;
    case Ink::Bad: return palette::warning;
    case Ink::Dim: return palette::lavender;
    case Ink::Plain: break;
  }
  return palette::cream;
}

// Each glyph centred in its cell; the few glyphs wider than a cell lose their outermost columns.
Canvas make_lettering() {
  Canvas c(glyph_count * glyph_width, ink_count * glyph_height, panel_colour, true);
  const int baseline_shift = (glyph_height - line_height(Face::Sans, lettering_size)) / 2;
  for (int ink = 0; ink < ink_count; ++ink) {
    for (int g = 0; g < glyph_count; ++g) {
      const std::string glyph(1, static_cast<char>(first_glyph + g));
      if (glyph == " ") continue;
      const TextMask m = text_mask(Face::Sans, lettering_size, glyph);
      Canvas cell(glyph_width, glyph_height, panel_colour, true);
      cell.blend_mask(m.alpha, m.width, m.height, (glyph_width - m.width) / 2, baseline_shift,
                      [ink](int, int) { return ink_colour(ink); });
      c.paste(cell, 0, 0, glyph_width, glyph_height, g * glyph_width, ink * glyph_height);
    }
  }
  return c;
}

Canvas make_panel() {
  Canvas c(panel_width, panel_height, panel_colour, false);
  c.fill_rect(0, 0, panel_rule, panel_height, palette::amber_deep);
  return c;
}

// The outline of a button `width` wide at (left, top) over the panel colour; the pressed one is lit.
void draw_button(Canvas& c, int left, int width, int top, Colour edge, float fill) {
  const float w = static_cast<float>(width), h = panel_button_height;
  c.fill_sdf(left, top, left + width - 1, top + panel_button_height - 1,
             [=](float px, float py) {
               return sdf_round_rect(px - left, py - top, 0.5f, 0.5f, w - 1.0f, h - 1.0f, button_radius);
             },
             palette::indigo, fill);
  c.fill_sdf(left, top, left + width - 1, top + panel_button_height - 1,
             [=](float px, float py) {
               return std::abs(sdf_round_rect(px - left, py - top, 0.5f, 0.5f, w - 1.0f, h - 1.0f, button_radius)) - 0.7f;
             },
             edge);
}

Canvas make_buttons() {
  Canvas c(button_sheet_width, 2 * panel_button_height, panel_colour, false);
  for (const int width : {panel_button_width, half_button_width}) {
    const int left = width == panel_button_width ? 0 : panel_button_width;
    draw_button(c, left, width, 0, palette::amber_deep, 0.0f);
    draw_button(c, left, width, panel_button_height, palette::amber_light, 0.0f);
  }
  return c;
}

Canvas make_marks() {
  Canvas c(mark_count * cell_size, cell_size, palette::floor, true);
  const float centre = cell_size / 2.0f;
  const int way = static_cast<int>(Mark::Way) * cell_size;
  c.fill_sdf_hard(way, 0, way + cell_size - 1, cell_size - 1,
                  [=](float px, float py) { return sdf_circle(px, py, way + centre, centre, way_radius); },
                  [](float, float) { return palette::amber; });
  // Every other pixel dark: the cell shows through, dimmed.
  const int unreached = static_cast<int>(Mark::Unreached) * cell_size;
  for (int y = 0; y < cell_size; ++y) {
    for (int x = 0; x < cell_size; ++x) {
      if ((x + y) % 2 == 0) c.set(unreached + x, y, palette::shadow);
    }
  }
  const int chosen = static_cast<int>(Mark::Chosen) * cell_size;
  c.fill_rect(chosen, 0, cell_size, chosen_line, palette::amber_light);
  c.fill_rect(chosen, cell_size - chosen_line, cell_size, chosen_line, palette::amber_light);
  c.fill_rect(chosen, 0, chosen_line, cell_size, palette::amber_light);
  c.fill_rect(chosen + cell_size - chosen_line, 0, chosen_line, cell_size, palette::amber_light);
  const int pinch = static_cast<int>(Mark::Pinch) * cell_size;
  c.fill_rect(pinch, 0, cell_size, pinch_line, palette::warning);
  c.fill_rect(pinch, cell_size - pinch_line, cell_size, pinch_line, palette::warning);
  c.fill_rect(pinch, 0, pinch_line, cell_size, palette::warning);
  c.fill_rect(pinch + cell_size - pinch_line, 0, pinch_line, cell_size, palette::warning);
  return c;
}

std::string file_name(const char* data_path) {
  const std::string path = data_path;
  return path.substr(path.find('/') + 1);
}

}  // namespace

void write_editor_pictures(const std::string& out_dir) {
  make_lettering().write_bmp(out_dir + "/" + file_name(lettering_file));
  make_panel().write_bmp(out_dir + "/" + file_name(panel_file));
  make_buttons().write_bmp(out_dir + "/" + file_name(panel_buttons_file));
  make_marks().write_bmp(out_dir + "/" + file_name(marks_file));
}
