// The mode menu, its buttons (also the slide shows' next button) and the slides of the two shows,
// and the pictures that name the count of halls once more for each smaller pack of mazes.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "content/pictures.h"
#include "content/random.h"
#include "content/style.h"
#include "content/text.h"
#include "screens/mode_menu.h"
#include "screens/slide_show.h"
#include "shell/startup.h"

namespace {

constexpr int screen_w = window_width, screen_h = window_height;
constexpr int button_w = button_width, button_h = button_height;

// Every slide: a picture in a frame at the top, the story under it, the footer band at the
// bottom with the next button (drawn by the game at next_button_left, next_button_top) and
// nothing else near it.
constexpr int picture_x = 40, picture_y = 24, picture_w = 560, picture_h = 240;
constexpr int story_x = 48, story_y = 284, story_w = 544;
constexpr int story_size = 20;

// Darkens the canvas away from a light at (lx, ly): the maze is seen only by what glows in it.
void light_falloff(Canvas& c, float lx, float ly, float radius, float ambient) {
  for (int y = 0; y < c.height(); ++y) {
    for (int x = 0; x < c.width(); ++x) {
      float dx = (x - lx) / radius, dy = (y - ly) / radius;
      float k = ambient + (1.0f - ambient) * std::exp(-(dx * dx + dy * dy));
      c.set(x, y, scale(c.at(x, y), k));
    }
  }
}

// Draws a maze from rows of 'x' (wall), 'o' (floor) and 'b' (gate) with blocks of 40 px.
void draw_maze(Canvas& c, const std::vector<std::string>& rows, int x0, int y0) {
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t col = 0; col < rows[r].size(); ++col) {
      char ch = rows[r][col];
      Block b = ch == 'x' ? Block::Wall : (ch == 'b' ? Block::Goal : Block::Floor);
      draw_block(c, x0 + static_cast<int>(col) * cell_size, y0 + static_cast<int>(r) * cell_size, b);
    }
  }
}

void draw_glowing_light(Canvas& c, int x, int y, int size) {
  c.glow(x + size / 2.0f, y + size / 2.0f, size * 1.6f, palette::amber, 0.45f);
  draw_light(c, x, y, size);
}

// The halls stacked into a stepped hill of stone, one tier a hall, narrower towards the gate at
// the top: from 420 px at the foot to 100 px under the gate, and always as tall (fewer halls
// are taller ones), laid in courses of 11 px.
void draw_tower(Canvas& c, int halls) {
  const int tiers = halls, tier_h = 198 / tiers, base = 236, course = 11, door_h = 14;
  const int narrowing = tiers > 1 ? 320 / (tiers - 1) : 0;
  for (int i = 0; i < tiers; ++i) {
    int w = 420 - i * narrowing, x = (picture_w - w) / 2, y = base - (i + 1) * tier_h;
    for (int j = 0; j < tier_h; ++j) {
      for (int k = 0; k < w; ++k) {
        Colour p = mix(palette::stone, palette::stone_dark, 0.35f + 0.4f * j / tier_h);
        bool mortar = j % course == 0 || (k + i * 7 + (j / course % 2) * 12) % 24 == 0;
        if (mortar) p = palette::stone_dark;
        if (j == 0) p = palette::stone_light;
        c.set(x + k, y + j, scale(p, 0.55f + 0.05f * i));
      }
    }
    // A dark doorway in each hall.
    int door = x + 20 + (i * 53) % std::max(1, w - 50);
    c.fill_rect(door, y + tier_h - door_h, 10, door_h, palette::night);
  }
  const float gx = picture_w / 2.0f, gy = base - tiers * tier_h - 10.0f;
  c.glow(gx, gy, 60, palette::gate, 0.35f);
  c.glow(gx, gy, 18, palette::gate_light, 0.7f);
  c.fill_sdf(0, 0, picture_w - 1, picture_h - 1, [=](float px, float py) { return sdf_round_rect(px, py, gx - 14, gy - 12, 28, 24, 4); },
             palette::gate_light);
}

Canvas picture_hills() {
  Canvas c(picture_w, picture_h, palette::night, false);
  draw_sky(c, rgb(6, 5, 24), rgb(48, 36, 96), 101, 120, 170);
  draw_moon(c, 470, 58, 20);
  draw_hills(c, 176, 20, 0.3f, rgb(36, 30, 76));
  draw_maze_in_perspective(c, {"xxxxxxxxxxxxxxxxx", "xoooxoooooxooooox", "xoxoxoxxxoxoxxxox", "xoxoooxoooxoxooox",
                               "xoxxxxxoxxxoxoxxx", "xoooooxoxoooxooox", "xxxxxoxxxoxxxxxox", "oooooooosoooooooo"},
                           MazeView{280, 150, 222, 330, 520, 6, 12}, 0.3f);
  draw_hills(c, 230, 8, 1.7f, rgb(18, 15, 44));
  return c;
}

Canvas picture_hall() {
  Canvas c(picture_w, picture_h, palette::night, false);
  draw_maze(c, {"xxxxxxxxxxxxxx", "xooooxooooxoox", "xoxxoxoxxooxox", "xoxooooxoxxoox", "xoxxxxoooooxox", "xxxxxxxxxxxxxx"}, 0, 0);
  light_falloff(c, 92, 182, 120, 0.12f);
  draw_glowing_light(c, 81, 171, 23);
  return c;
}

Canvas picture_gate(int halls) {
  Canvas c(picture_w, picture_h, palette::night, false);
  draw_sky(c, rgb(6, 5, 24), rgb(40, 30, 84), 303, 140, 240);
  draw_tower(c, halls);
  draw_glowing_light(c, 150, 222, 8);
  return c;
}

Canvas picture_careful() {
  Canvas c(picture_w, picture_h, palette::night, false);
  draw_maze(c, {"xxxxxxxxxxxxxx", "xoooooooooooox", "xoxxxxxxxxxxox", "xoooooooooooox", "xxxxxxoxxxxxxx", "xxxxxxbxxxxxxx"}, 0, 0);
  light_falloff(c, 300, 136, 150, 0.2f);
  // The light grazes a wall: sparks fly.
  const float sx = 300, sy = 114;
  for (int i = 0; i < 7; ++i) {
    float a = 3.14159f * (0.15f + 0.7f * i / 6.0f);
    float x0 = sx + 5 * std::cos(a), y0 = sy - 5 * std::sin(a), x1 = sx + 16 * std::cos(a), y1 = sy - 16 * std::sin(a);
    c.fill_sdf(0, 0, picture_w - 1, picture_h - 1, [=](float px, float py) { return sdf_segment(px, py, x0, y0, x1, y1, 0.9f); },
               i % 2 ? palette::amber_light : palette::warning);
  }
  draw_glowing_light(c, 289, 115, 23);
  // Three lives: two burn, one spent.
  for (int i = 0; i < 3; ++i) {
    int x = 16 + i * 24, y = 10;
    c.fill_rect(x - 1, y - 1, 18, 18, palette::shadow);
    if (i < 2) draw_light(c, x, y, 16);
    else c.fill_rect(x, y, 16, 16, palette::stone_dark);
  }
  return c;
}

Canvas picture_rising() {
  Canvas c(picture_w, picture_h, palette::night, false);
  draw_maze(c, {"xxxxxxoxxxxxxx", "xxxxxxoxxxxxxx", "xxxxxxoxxxxxxx", "xxxxxxoxxxxxxx", "xxxxxxoxxxxxxx", "xxxxxxoxxxxxxx"}, 0, 0);
  light_falloff(c, 260, 60, 160, 0.15f);
  // The gate opens at the top; the light's trail climbs to it.
  c.glow(260, 0, 90, palette::gate, 0.5f);
  c.glow(260, 0, 30, palette::gate_light, 0.8f);
  for (int i = 0; i < 9; ++i) {
    float y = 226 - i * 20.0f;
    int s = 4 + i / 3;
    c.fill_rect(258 - s / 2, static_cast<int>(y), s, s, palette::amber, 0.25f + 0.07f * i);
  }
  draw_glowing_light(c, 249, 34, 23);
  return c;
}

Canvas picture_dawn() {
  Canvas c(picture_w, picture_h, palette::night, false);
  c.fill([](int, int y) {
    float t = y / static_cast<float>(picture_h - 1);
    if (t < 0.55f) return mix(rgb(28, 24, 70), rgb(150, 78, 92), t / 0.55f);
    return mix(rgb(150, 78, 92), rgb(255, 176, 92), (t - 0.55f) / 0.45f);
  });
  Random r(9);
  for (int i = 0; i < 40; ++i) {
    float x = r.range(0, picture_w), y = r.range(0, 80);
    c.fill_sdf(static_cast<int>(x) - 2, static_cast<int>(y) - 2, static_cast<int>(x) + 2, static_cast<int>(y) + 2,
               [=](float px, float py) { return sdf_circle(px, py, x, y, 0.6f); }, palette::cream, 0.6f * (1.0f - y / 80.0f));
  }
  c.glow(300, 200, 110, palette::amber_light, 0.45f);
  c.fill_sdf(200, 130, 400, 240, [](float px, float py) { return sdf_circle(px, py, 300, 206, 38); }, rgb(255, 236, 180));
  draw_hills(c, 196, 18, 0.9f, rgb(90, 44, 60));
  draw_hills(c, 214, 12, 2.4f, rgb(40, 22, 44));
  draw_glowing_light(c, 352, 92, 12);
  return c;
}

Canvas picture_thanks() {
  Canvas c(picture_w, picture_h, palette::night, false);
  draw_sky(c, rgb(6, 5, 24), rgb(44, 32, 90), 707, 160, 220);
  draw_hills(c, 200, 16, 1.1f, rgb(20, 16, 48));
  // Small lights rise from the hills: new lights, new mazes.
  Random r(31);
  for (int i = 0; i < 14; ++i) {
    int x = static_cast<int>(r.range(30, picture_w - 40)), y = static_cast<int>(r.range(120, 215));
    int s = 3 + static_cast<int>(r.uniform() * 5);
    if (x > 150 && x < 410 && y < 150) continue;
    draw_glowing_light(c, x, y, s);
  }
  draw_text_shadowed(c, Face::SerifBold, 40, "Thank you for playing", picture_w / 2, 36, palette::amber_light, palette::shadow,
                     Align::Centre);
  draw_text_shadowed(c, Face::SerifBold, 30, "Orvandel", picture_w / 2, 90, palette::amber, palette::shadow, Align::Centre);
  return c;
}

// The shipped game has nine levels; a pack of mazes played instead has from one to nine.
constexpr int shipped_halls = 9;

// The count as a word, for the words that name it.
std::string count_word(int halls) {
  static const char* const words[] = {"one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
  if (halls < 1 || halls > shipped_halls) throw std::runtime_error("no word for " + std::to_string(halls) + " halls");
  return words[halls - 1];
}

struct Slide {
  std::string file;
  std::function<Canvas()> picture;
  std::string story;
};

// The third slide names the count of halls and shows them; the other slides fit any count.
std::string gate_story(int halls) {
  const std::string beyond = halls == 1 ? "beyond a single hall" : "beyond " + count_word(halls) + " halls";
  return "Far above, " + beyond + ", a gate glows where the night ends. It is said that a light which "
         "reaches it will rise and meet the dawn.";
}

std::vector<Slide> opening_show(int halls) {
  return {
      {"hardcore01.tga", picture_hills,
       "Beneath the hills of Orvandel lies a maze of stone, so old that nobody remembers who built it. "
       "Its halls are dark, and its walls are cold and sharp."},
      {"hardcore02.tga", picture_hall,
       "In the deepest hall lives Wick, a small light no bigger than a moth. Wick has never seen the sky: "
       "only walls, and the dark between them."},
      {"hardcore03.tga", [halls] { return picture_gate(halls); }, gate_story(halls)},
      {"hardcore04.tga", picture_careful,
       "Guide Wick with your mouse. Each touch of a wall dims the flame, and at the third touch it goes out. "
       "Move gently, find the glowing gate, and climb."},
  };
}

// The ending fits any count, so a pack of one maze and the nine shipped levels end alike.
std::vector<Slide> ending_show() {
  return {
      {"end01.tga", picture_rising,
       "At last the gate opens. Wick drifts up out of the maze, past walls that no longer seem so tall."},
      {"end02.tga", picture_dawn,
       "Above the hills of Orvandel the sky turns from indigo to amber. For the first time in its small life, "
       "Wick sees the dawn."},
      {"end03.tga", picture_thanks,
       "And deep below, in the deepest hall, a new small light begins to glow."},
  };
}

// The next button shows only an arrow, as it is also the mode menu's way straight into the
// maze; the footer says beside it where it leads from this slide.
constexpr int next_hint_x = next_button_left + button_w + 12, next_hint_y = 437;

// The frame of a slide: sky, footer with the page dots, the Esc hint and the next button's hint.
Canvas slide_frame(unsigned seed, int page, int pages, const std::string& next_hint) {
  Canvas c(screen_w, screen_h, palette::night, false);
  draw_sky(c, rgb(6, 5, 22), rgb(26, 22, 64), seed, 70, footer_top);
  draw_footer(c);
  draw_text(c, Face::Sans, 13, "Esc: back to the title", 20, 438, palette::lavender, Align::Left, 0.8f);
  draw_text(c, Face::SansBold, 14, next_hint, next_hint_x, next_hint_y, palette::amber_light);
  for (int i = 0; i < pages; ++i) {
    const float x = screen_w - 28.0f - (pages - 1 - i) * 16.0f, y = 445.0f;
    if (i == page) {
      c.fill_sdf(static_cast<int>(x) - 6, static_cast<int>(y) - 6, static_cast<int>(x) + 6, static_cast<int>(y) + 6,
                 [=](float px, float py) { return sdf_circle(px, py, x, y, 4.5f); }, palette::amber);
    } else {
      c.fill_sdf(static_cast<int>(x) - 6, static_cast<int>(y) - 6, static_cast<int>(x) + 6, static_cast<int>(y) + 6,
                 [=](float px, float py) { return std::fabs(sdf_circle(px, py, x, y, 3.8f)) - 0.7f; }, palette::lavender);
    }
  }
  return c;
}

// Places a picture in its rounded frame at the top of a slide.
void frame_picture(Canvas& slide, const Canvas& picture) {
  auto shape = [](float px, float py) { return sdf_round_rect(px, py, picture_x, picture_y, picture_w, picture_h, 10.0f); };
  for (int y = picture_y; y < picture_y + picture_h; ++y) {
    for (int x = picture_x; x < picture_x + picture_w; ++x) {
      float coverage = clamp01(0.5f - shape(x + 0.5f, y + 0.5f));
      slide.blend(x, y, picture.at(x - picture_x, y - picture_y), coverage);
    }
  }
  slide.fill_sdf(picture_x - 3, picture_y - 3, picture_x + picture_w + 3, picture_y + picture_h + 3,
                 [&](float px, float py) { return std::fabs(shape(px, py) + 0.5f) - 1.2f; }, palette::amber_deep);
}

void write_story(Canvas& slide, const std::string& story) {
  int y = story_y;
  const int step = line_height(Face::Serif, story_size) + 4;
  for (const std::string& line : wrap_text(Face::Serif, story_size, story, story_w)) {
    draw_text_shadowed(slide, Face::Serif, story_size, line, story_x, y, palette::cream, palette::shadow);
    y += step;
  }
  if (y > footer_top - 4) throw std::runtime_error("story too long for its slide: " + story);
}

// last_hint: where the next button leads from the show's last slide. Only the slides named in
// `only` are written, all of them when it is empty; each looks the same wherever it is written.
void write_show(const std::string& out_dir, const std::vector<Slide>& show, unsigned seed, const std::string& last_hint,
                const std::vector<std::string>& only = {}) {
  const std::size_t pages = show.size();
  for (std::size_t i = 0; i < pages; ++i) {
    if (!only.empty() && std::find(only.begin(), only.end(), show[i].file) == only.end()) continue;
    const std::string hint = i + 1 < pages ? "\u2190 next page" : last_hint;
    Canvas slide = slide_frame(seed + static_cast<unsigned>(i), static_cast<int>(i), static_cast<int>(pages), hint);
    frame_picture(slide, show[i].picture());
    write_story(slide, show[i].story);
    slide.write_tga(out_dir + "/" + show[i].file);
  }
}

// A small maze map for the mode menu: 12 px cells.
void draw_map(Canvas& c, int x0, int y0) {
  const std::vector<std::string> rows = {"xxxxxxxxxxx", "xsoooxooobx", "xoxxoxoxxxx", "xoxooooooox", "xoxxxxxxxox",
                                         "xooooooooox", "xxxxxxxxxxx"};
  const int cell = 12;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t k = 0; k < rows[r].size(); ++k) {
      int x = x0 + static_cast<int>(k) * cell, y = y0 + static_cast<int>(r) * cell;
      char ch = rows[r][k];
      c.fill_rect(x, y, cell, cell, ch == 'x' ? palette::stone : palette::floor);
      if (ch == 'x') {
        c.fill_rect(x, y, cell, 1, palette::stone_light);
        c.fill_rect(x, y + cell - 1, cell, 1, palette::stone_dark);
      }
      if (ch == 'b') {
        c.glow(x + cell / 2.0f, y + cell / 2.0f, 8, palette::gate, 0.7f);
        c.fill_rect(x + 3, y + 3, cell - 6, cell - 6, palette::gate_light);
      }
      if (ch == 's') draw_glowing_light(c, x + 2, y + 2, 8);
    }
  }
}

Canvas make_presentation(int halls) {
  Canvas c(screen_w, screen_h, palette::night, false);
  draw_sky(c, rgb(6, 5, 22), rgb(30, 24, 70), 77, 90, footer_top);
  draw_footer(c);
  draw_text_shadowed(c, Face::SerifBold, 34, "How will you begin?", screen_w / 2, 22, palette::amber_light, palette::shadow,
                     Align::Centre);

  // How to play: the three things in a maze, drawn as the game draws them.
  draw_panel(c, 40, 78, 560, 178);
  draw_text(c, Face::SansBold, 16, "How to play", 60, 88, palette::amber_light);
  struct Entry {
    Block block;
    bool light;
    const char* text;
  } entries[] = {
      {Block::Floor, true, "You are the small light: it follows your mouse."},
      {Block::Wall, false, "Walls are sharp: each touch costs one of your three lives."},
      {Block::Goal, false, halls == 1 ? "Reach the glowing gate to climb out of the hall." : "Reach the glowing gate to climb to the next hall."},
  };
  for (int i = 0; i < 3; ++i) {
    const int y = 114 + i * 46;
    draw_block(c, 64, y, entries[i].block);
    if (entries[i].light) draw_light(c, 64 + 9, y + 9, 23);
    c.fill_rect(63, y - 1, 42, 1, palette::shadow);
    draw_text(c, Face::Sans, 16, entries[i].text, 124, y + 10, palette::cream);
  }

  // The two ways in. They are captions, not buttons: plain text with no frame over the sky,
  // each ending in a dotted line and an arrow down to the one button that takes it (whose
  // centre is 4 + button_w / 2 px right of the caption's left edge).
  // The story's caption starts at the window's left margin, as centring it over its button
  // would cut it at the edge.
  const std::string halls_named = count_word(halls) + (halls == 1 ? " hall" : " halls");
  struct Choice {
    int x;
    const char* title;
    std::string text;
    Align align;
  } choices[] = {
      {story_button_left - 4, "The story first", "then into the maze", Align::Left},
      {go_button_left - 4, "Straight into the maze", halls_named + ", three lives", Align::Centre},
  };
  for (const Choice& ch : choices) {
    const float ax = ch.x + 4 + button_w / 2.0f;
    const int tx = ch.align == Align::Left ? 24 : static_cast<int>(ax);
    draw_text_shadowed(c, Face::Serif, 18, ch.title, tx, 286, palette::amber_light, palette::shadow, ch.align);
    draw_text(c, Face::Sans, 14, ch.text, tx, 314, palette::lavender, ch.align);
    for (int k = 0; k < 6; ++k) {
      const float dy = 342.0f + k * 9.0f;
      c.fill_sdf(static_cast<int>(ax) - 3, static_cast<int>(dy) - 3, static_cast<int>(ax) + 3, static_cast<int>(dy) + 3,
                 [=](float px, float py) { return sdf_circle(px, py, ax, dy, 1.4f); }, palette::amber_deep);
    }
    const float ay = 398.0f;
    std::vector<std::pair<float, float>> arrow = {{ax - 9, ay}, {ax + 9, ay}, {ax, ay + 14}};
    c.fill_sdf(static_cast<int>(ax) - 11, static_cast<int>(ay) - 2, static_cast<int>(ax) + 11, static_cast<int>(ay) + 16,
               [&](float px, float py) { return sdf_polygon(px, py, arrow); }, palette::amber);
  }
  draw_panel(c, 476, 272, 148, 126);
  draw_map(c, 484, 286);
  draw_text(c, Face::Sans, 12, halls_named + " to climb", 550, 374, palette::lavender, Align::Centre);
  draw_text(c, Face::Sans, 13, "Esc: back to the title", 620, 440, palette::lavender, Align::Right, 0.8f);
  return c;
}

constexpr unsigned opening_seed = 1000, ending_seed = 2000;
const char* const opening_last_hint = "\u2190 into the maze";

}  // namespace

void write_story_pictures(const std::string& out_dir) {
  make_presentation(shipped_halls).write_tga(out_dir + "/presentation.tga");
  Canvas under(button_w, button_h, palette::footer, false);
  make_button_sheet("\u25B6", "Story", under, under, 20).write_bmp(out_dir + "/buttonsPresent.bmp");
  write_show(out_dir, opening_show(shipped_halls), opening_seed, opening_last_hint);
  write_show(out_dir, ending_show(), ending_seed, "\u2190 back to the title");
  // A pack of nine is told as the shipped game; a smaller one gets its own pictures where the
  // count is named, the same as the shipped ones elsewhere.
  for (int halls = 1; halls < shipped_halls; ++halls) {
    const std::string pack_dir = out_dir + "/" + pack_pictures_dir + "/" + std::to_string(halls);
    std::filesystem::create_directories(pack_dir);
    make_presentation(halls).write_tga(pack_dir + "/presentation.tga");
    write_show(pack_dir, opening_show(halls), opening_seed, opening_last_hint, {"hardcore03.tga"});
  }
}
