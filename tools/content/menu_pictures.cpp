// The title menu: night over the hills of Orvandel, the title, its two buttons and the sound icon.
#include <cmath>
#include <string>

#include "content/pictures.h"
#include "content/style.h"
#include "content/text.h"
#include "screens/main_menu.h"
#include "shell/startup.h"

namespace {

// Where the game draws these pictures over the background; the title is cut to its lettering
// within its box.
constexpr int title_x = title_left, title_y = title_top, title_w = 540, title_h = 280;
constexpr int play_x = play_button_left, play_y = play_button_top, exit_x = exit_button_left, exit_y = exit_button_top;
constexpr int button_w = button_width, button_h = button_height;
constexpr int icon_x = sound_icon_left, icon_y = sound_icon_top, icon_w = sound_icon_width, icon_h = sound_icon_height;

// Where the title's parts lie in its 540 x 280 box: the word "Orvandel" with its glow, and
// under it the subtitle and a small ornament.
struct TitleLayout {
  TextMask word;        // the lettering's coverage
  TextMask lettering;   // the same, padded for its glow
  int pad, left, top;
};

TitleLayout title_layout() {
  const std::string word = "Orvandel";
  int size = 120;
  while (text_width(Face::SerifBold, size, word) > title_w - 60) --size;
  TitleLayout l;
  l.word = text_mask(Face::SerifBold, size, word);
  l.pad = 24;
  l.lettering = padded(l.word, l.pad);
  l.left = (title_w - l.lettering.width) / 2;
  l.top = 6;
  return l;
}

// Warm glow, a dark rim that keeps the letters crisp on the sky, then the lettering lit from
// above; t is the title's box.
void draw_lettering(Canvas& t, const TitleLayout& l) {
  const int mw = l.lettering.width, mh = l.lettering.height, left = l.left, top = l.top;
  const std::vector<float>& mask = l.lettering.alpha;
  t.blend_mask(blur_mask(dilate_mask(mask, mw, mh, 3), mw, mh, 7), mw, mh, left, top,
               [](int, int) { return palette::amber_deep; }, 0.6f);
  t.blend_mask(blur_mask(dilate_mask(mask, mw, mh, 3), mw, mh, 1), mw, mh, left, top,
               [](int, int) { return palette::shadow; }, 0.95f);
  const float glyph_top = top + l.pad + l.word.height * 0.2f, glyph_bottom = top + l.pad + l.word.height * 0.8f;
  t.blend_mask(mask, mw, mh, left, top, [&](int, int y) {
    float k = std::max(0.0f, std::min(1.0f, (y - glyph_top) / (glyph_bottom - glyph_top)));
    return k < 0.5f ? mix(rgb(255, 240, 196), palette::amber, k * 2.0f) : mix(palette::amber, palette::amber_deep, (k - 0.5f) * 2.0f);
  });
}

// The subtitle and a small ornament under it (a divider with a diamond); t is the title's box.
void draw_subtitle(Canvas& t, const TitleLayout& l) {
  const int sub_y = l.top + l.pad + l.word.height - 6;
  draw_text_shadowed(t, Face::Serif, 22, "a small light in a maze of stone", title_w / 2, sub_y, palette::lavender,
                     palette::shadow, Align::Centre);
  const float oy = sub_y + line_height(Face::Serif, 22) + 14.0f, ox = title_w / 2.0f;
  for (int side = -1; side <= 1; side += 2) {
    t.fill_sdf(0, static_cast<int>(oy) - 3, title_w - 1, static_cast<int>(oy) + 3,
               [=](float px, float py) { return sdf_segment(px, py, ox + side * 12.0f, oy, ox + side * 110.0f, oy, 0.6f); },
               palette::amber_deep, 0.9f);
  }
  t.fill_sdf(static_cast<int>(ox) - 8, static_cast<int>(oy) - 8, static_cast<int>(ox) + 8, static_cast<int>(oy) + 8,
             [=](float px, float py) { return (std::fabs(px - ox) + std::fabs(py - oy) - 6.0f) * 0.7071f; }, palette::amber);
  t.glow(ox, oy, 6.0f, palette::amber, 0.35f);
}

// A title pixel this close (per channel, 0..255) to bcMenu beneath it is keyed: the outer edge
// of the glow, which the sky shows through unchanged to the eye.
constexpr int glow_tolerance = 3;

// Paints the subtitle and its ornament into the background and returns the title picture,
// which holds only the lettering and its glow. The menu looks as if the whole title were one
// picture drawn at (50, 50), but nothing is ever drawn over the subtitle and the ornament, so
// they need not be copied again every frame: the fewer visible pixels the title has, the less
// its keyed blit costs.
Canvas make_title(Canvas& background) {
  const TitleLayout l = title_layout();
  // The whole title drawn over the background beneath, keyed where nothing touches it.
  Canvas whole = background.crop(title_x, title_y, title_w, title_h);
  whole.key_rect(0, 0, title_w, title_h);
  draw_lettering(whole, l);
  const Canvas lettering = whole;   // its keys: what the lettering touches
  draw_subtitle(whole, l);
  // The same subtitle and ornament over the same colours give the same pixels in the background.
  Canvas under = background.crop(title_x, title_y, title_w, title_h);
  draw_subtitle(under, l);
  background.paste(under, 0, 0, title_w, title_h, title_x, title_y);
  // The picture keeps what the lettering touches, coloured as the whole title is (the subtitle
  // crosses the glow's lower edge), less what looks like the new background beneath.
  for (int y = 0; y < title_h; ++y) {
    for (int x = 0; x < title_w; ++x) {
      if (lettering.keyed(x, y)) whole.set_keyed(x, y, true);
    }
  }
  whole.key_where_like(background, title_x, title_y, glow_tolerance);
  // Cut to the lettering from the right and the bottom: the game draws it at (50, 50).
  const Canvas::Box box = whole.visible_box();
  return whole.crop(0, 0, box.x1 + 1, box.y1 + 1);
}

// The speaker glyph, 11 px wide from x 2, centred on the icon's row y = top + 8.5.
void draw_speaker(Canvas& c, int top, Colour colour) {
  const float y = top + 8.5f;
  std::vector<std::pair<float, float>> cone = {{2.5f, y - 2.0f}, {4.5f, y - 2.0f}, {8.0f, y - 5.5f},
                                               {8.0f, y + 5.5f}, {4.5f, y + 2.0f}, {2.5f, y + 2.0f}};
  c.fill_sdf(1, top + 1, 14, top + 15, [&](float px, float py) { return sdf_polygon(px, py, cone); }, colour);
}

// The icon is a small key-cap of the same make as the menu's buttons, so that it reads as
// something to click: a rounded face with an amber rim, lit from above. With the music on it
// is raised and bright and the speaker sends out waves; with it off the face is sunk and dim
// and the speaker is struck through.
Canvas make_sound_icons(const Canvas& background) {
  Canvas under = background.crop(icon_x, icon_y, icon_w, icon_h);
  Canvas s(icon_w, 2 * icon_h, palette::night, true);
  s.paste(under, 0, 0, icon_w, icon_h, 0, 0);
  s.paste(under, 0, 0, icon_w, icon_h, 0, icon_h);
  s.key_rect(0, 0, icon_w, 2 * icon_h);
  for (int frame = 0; frame < 2; ++frame) {
    const int top = frame * icon_h;
    const bool on = frame == 0;
    auto shape = [=](float px, float py) { return sdf_round_rect(px, py, 0.5f, top + 0.5f, icon_w - 1.0f, icon_h - 1.0f, 3.5f); };
    s.fill_sdf(0, top, icon_w - 1, top + icon_h - 1, shape, [=](float, float py) {
      float k = (py - top) / icon_h;
      return on ? mix(rgb(96, 84, 176), rgb(44, 38, 100), k) : mix(rgb(18, 15, 44), rgb(36, 31, 80), k);
    });
    s.fill_sdf(0, top, icon_w - 1, top + icon_h - 1, [=](float px, float py) { return std::fabs(shape(px, py) + 0.6f) - 0.6f; },
               on ? palette::amber : palette::amber_deep);
  }
  // Frame 0, music on: a bright speaker with two waves.
  draw_speaker(s, 0, palette::cream);
  for (float radius : {3.0f, 5.6f}) {
    s.fill_sdf(8, 1, 14, icon_h - 2,
               [=](float px, float py) {
                 float dx = px - 7.5f, dy = py - 8.5f;
                 float ring = std::fabs(std::hypot(dx, dy) - radius) - 0.75f;
                 float wedge = std::fabs(dy) - dx * 1.1f;   // only the part in front of the speaker
                 return std::max(ring, wedge);
               },
               palette::amber_light);
  }
  // Frame 1, music off: a dim speaker and a red cross where the waves were.
  draw_speaker(s, icon_h, palette::lavender);
  const float cy = icon_h + 8.5f;
  for (int d = -1; d <= 1; d += 2) {
    s.fill_sdf(8, icon_h + 1, 14, 2 * icon_h - 2,
               [=](float px, float py) { return sdf_segment(px, py, 9.5f, cy - 2.5f * d, 13.0f, cy + 2.5f * d, 0.8f); },
               palette::warning);
  }
  return s;
}

}  // namespace

Canvas make_menu_background() {
  Canvas bg(window_width, window_height, palette::night, false);
  draw_sky(bg, rgb(6, 5, 22), rgb(54, 38, 100), 5, 170, 360);
  bg.glow(470, 420, 170, palette::amber_deep, 0.30f);
  draw_moon(bg, 600, 44, 22);
  draw_hills(bg, 378, 24, 0.7f, rgb(32, 26, 68));
  draw_maze_in_perspective(bg, {"xxxxxxxxxxxxxx", "xoooxoooooxoox", "xoxoxoxxxoxoox", "xoxoooxoooooxx", "xoxxxoxxxxxoox",
                                "xooooosoxooooo"},
                           MazeView{462, 366, 418, 250, 330, 4, 7}, 0.35f);
  draw_hills(bg, 432, 10, 2.1f, rgb(16, 13, 42));
  draw_text(bg, Face::Sans, 12, "F10: window or full screen", 10, 460, palette::lavender, Align::Left, 0.75f);
  return bg;
}

Canvas make_button_sheet(const std::string& label_a, const std::string& label_b, const Canvas& under_a,
                         const Canvas& under_b, int label_size_a) {
  Canvas sheet(button_w, 4 * button_pitch - 1, palette::night, true);
  for (int frame = 0; frame < 4; ++frame) {
    const int top = frame * button_pitch;
    const bool pressed = frame % 2 == 1;
    const std::string& label = frame < 2 ? label_a : label_b;
    sheet.paste(frame < 2 ? under_a : under_b, 0, 0, button_w, button_h, 0, top);
    sheet.key_rect(0, top, button_w, button_h);   // the rounded corners stay transparent
    auto shape = [=](float px, float py) { return sdf_round_rect(px, py, 0.5f, top + 0.5f, button_w - 1.0f, button_h - 1.0f, 5.0f); };
    // The face: raised and lit from above when up, sunk and darker when pressed.
    sheet.fill_sdf(0, top, button_w - 1, top + button_h - 1, shape, [=](float, float py) {
      float k = (py - top) / button_h;
      return pressed ? mix(rgb(18, 15, 44), rgb(40, 34, 88), k) : mix(rgb(84, 74, 160), rgb(40, 34, 92), k);
    });
    if (pressed) {
      // An inner shadow along the top edge: the button sits below its frame.
      sheet.fill_sdf(0, top, button_w - 1, top + 6,
                     [=](float px, float py) { return std::max(shape(px, py), py - (top + 4.5f)); }, palette::shadow, 0.55f);
    } else {
      sheet.fill_sdf(0, top, button_w - 1, top + 4,
                     [=](float px, float py) { return std::max(std::fabs(shape(px, py) + 2.0f) - 0.6f, py - (top + 3.5f)); },
                     rgb(150, 140, 220), 0.7f);
    }
    sheet.fill_sdf(0, top, button_w - 1, top + button_h - 1, [=](float px, float py) { return std::fabs(shape(px, py) + 0.7f) - 0.7f; },
                   pressed ? palette::amber : palette::amber_deep);
    const int shift = pressed ? 1 : 0;
    const int size = frame < 2 ? label_size_a : 15;
    const int text_top = top + (button_h - line_height(Face::SansBold, size)) / 2 + shift;
    draw_text_shadowed(sheet, Face::SansBold, size, label, button_w / 2 + shift, text_top,
                       pressed ? palette::amber_light : palette::cream, palette::shadow, Align::Centre);
  }
  // The rows between the pictures are never shown.
  for (int frame = 1; frame < 4; ++frame) sheet.key_rect(0, frame * button_pitch - 1, button_w, 1);
  return sheet;
}

void write_menu_pictures(const std::string& out_dir) {
  Canvas bg = make_menu_background();
  const Canvas title_picture = make_title(bg);   // paints the subtitle into bg
  bg.write_bmp(out_dir + "/bcMenu.bmp");
  title_picture.write_tga(out_dir + "/title.tga");
  make_button_sheet("Play", "Exit", bg.crop(play_x, play_y, button_w, button_h), bg.crop(exit_x, exit_y, button_w, button_h))
      .write_bmp(out_dir + "/buttonsMenu.bmp");
  make_sound_icons(bg).write_bmp(out_dir + "/sound.bmp");
}
