// The generated content in Data/: every file's size and sheet layout, the transparency rules,
// the game loading it all, the sounds' levels, the levels solved by the checker, and the
// generator writing the same bytes again.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "editor/editor_pictures.h"
#include "harness.h"
#include "maze/game_run.h"
#include "maze/level.h"
#include "maze/level_picture.h"
#include "maze/probe.h"
#include "screens/main_menu.h"
#include "screens/mode_menu.h"
#include "screens/slide_show.h"
#include "shell/assets.h"
#include "shell/startup.h"

namespace {

constexpr int screen_w = window_width, screen_h = window_height;
constexpr Uint32 key_rgb = Uint32{colour_key_red} << 16 | Uint32{colour_key_green} << 8 | colour_key_blue;
constexpr int button_sheet_height = button_frame_count * button_pitch - 1;   // no gap row after the last
constexpr int magenta_reach = 120;   // (255 - r) + g + (255 - b) below this looks like the key

struct Rgb {
  int r, g, b;
  Uint32 packed() const { return static_cast<Uint32>(r << 16 | g << 8 | b); }
};

// An image file as read by SDL_image, with its pixels as RGB values.
struct Picture {
  int w = 0, h = 0;
  std::vector<Rgb> px;
  Rgb at(int x, int y) const { return px[static_cast<std::size_t>(y) * w + x]; }
  bool keyed(int x, int y) const { return at(x, y).packed() == key_rgb; }
};

std::string data(const std::string& name) { return "Data/" + name; }

bool read_picture(const std::string& name, Picture& out) {
  SDL_Surface* s = IMG_Load(data(name).c_str());
  if (!s) return false;
  out.w = s->w;
  out.h = s->h;
  out.px.resize(static_cast<std::size_t>(s->w) * s->h);
  SDL_LockSurface(s);
  const int bpp = s->format->BytesPerPixel;
  for (int y = 0; y < s->h; ++y) {
    for (int x = 0; x < s->w; ++x) {
      const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * bpp;
      Uint32 value = 0;
      std::memcpy(&value, p, bpp);   // little-endian machine
      Uint8 r, g, b;
      SDL_GetRGB(value, s->format, &r, &g, &b);
      out.px[static_cast<std::size_t>(y) * s->w + x] = Rgb{r, g, b};
    }
  }
  SDL_UnlockSurface(s);
  SDL_FreeSurface(s);
  return true;
}

Picture picture(const std::string& name) {
  Picture p;
  EXPECT_TRUE(read_picture(name, p)) << name << ": " << IMG_GetError();
  return p;
}

// The numbered slides of a show that exist, from 01 on until the first missing one.
std::vector<std::string> slides(const std::string& prefix) {
  std::vector<std::string> names;
  for (int n = 1; n < 100; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "%s%02d.tga", prefix.c_str(), n);
    if (!std::ifstream(data(name))) break;
    names.push_back(name);
  }
  return names;
}

// A pack of N mazes (N from 1 to 8) is told with the pictures of Data/packs/N/ in place of the
// shipped ones of the same names: those whose words name the count of halls.
constexpr int smallest_pack = 1, largest_told_pack = 8;
constexpr int slide_footer_top = 420;   // the footer band of the slides and the mode menu
const std::vector<std::string> pack_picture_names = {"hardcore03.tga", "presentation.tga"};

std::string pack_picture(int halls, const std::string& name) { return "packs/" + std::to_string(halls) + "/" + name; }

std::vector<std::string> all_pictures() {
  std::vector<std::string> names;
  for (const ImageFile& file : image_files) names.push_back(std::string(file.path).substr(std::strlen("Data/")));
  for (const std::string& s : slides("hardcore")) names.push_back(s);
  for (const std::string& s : slides("end")) names.push_back(s);
  for (int halls = smallest_pack; halls <= largest_told_pack; ++halls) {
    for (const std::string& name : pack_picture_names) names.push_back(pack_picture(halls, name));
  }
  return names;
}

std::string base_name(const std::string& name) { return name.substr(name.rfind('/') + 1); }

int near_magenta(Rgb c) { return (255 - c.r) + c.g + (255 - c.b) < magenta_reach; }

double brightness(const Picture& p, int x0, int y0, int w, int h) {
  double sum = 0;
  for (int y = y0; y < y0 + h; ++y) {
    for (int x = x0; x < x0 + w; ++x) sum += (p.at(x, y).r + p.at(x, y).g + p.at(x, y).b) / 3.0;
  }
  return sum / (w * h);
}

// How many pixels of two same-sized parts of a picture differ clearly.
int differing(const Picture& p, int x0, int y0, int x1, int y1, int w, int h) {
  int n = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      Rgb a = p.at(x0 + x, y0 + y), b = p.at(x1 + x, y1 + y);
      n += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 60;
    }
  }
  return n;
}

struct Outcome {
  int status;
  std::string output;   // standard output, with standard error unless left out
};

Outcome run_command(const std::string& command, bool with_stderr = true) {
  Outcome r{-1, ""};
  std::FILE* p = popen((command + (with_stderr ? " 2>&1" : " 2>/dev/null")).c_str(), "r");
  if (!p) return r;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) r.output.append(buffer, n);
  int status = pclose(p);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

std::string shell_quoted(const std::string& s) { return "'" + s + "'"; }

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A scratch folder for fixtures and generator runs, removed afterwards.
struct Scratch {
  Scratch() {
    char pattern[] = "/tmp/orvandel-content-XXXXXX";
    dir = mkdtemp(pattern);
  }
  ~Scratch() { std::filesystem::remove_all(dir); }
  std::string path(const std::string& name) const { return dir + "/" + name; }
  void write(const std::string& name, const std::string& text) const { std::ofstream(path(name), std::ios::binary) << text; }
  std::string dir;
};

// --- Files, sizes and sheet layouts -------------------------------------------------------

struct Expected {
  const char* name;
  int w, h;
};

void PrintTo(const Expected& e, std::ostream* os) { *os << e.name << " " << e.w << "x" << e.h; }

class ImageSize : public ::testing::TestWithParam<Expected> {};

TEST_P(ImageSize, HasItsSize) {
  Picture p = picture(GetParam().name);
  EXPECT_EQ(p.w, GetParam().w) << GetParam().name;
  EXPECT_EQ(p.h, GetParam().h) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Content, ImageSize,
    ::testing::Values(Expected{"bcMenu.bmp", screen_w, screen_h},
                      Expected{"buttonsMenu.bmp", button_width, button_sheet_height},
                      Expected{"buttonsPresent.bmp", button_width, button_sheet_height},
                      Expected{"blocks.bmp", block_frame_count * cell_size, cell_size},
                      Expected{"player.bmp", 28, 28}, Expected{"presentation.tga", screen_w, screen_h},
                      Expected{"lifes.bmp", lives_width, lives_frame_count * lives_height},
                      Expected{"sound.bmp", sound_icon_width, sound_icon_frame_count * sound_icon_height},
                      Expected{"editorLettering.bmp", glyph_count * glyph_width, ink_count * glyph_height},
                      Expected{"editorPanel.bmp", panel_width, panel_height},
                      Expected{"editorButtons.bmp", button_sheet_width, 2 * panel_button_height},
                      Expected{"editorMarks.bmp", mark_count * cell_size, cell_size}),
    [](const ::testing::TestParamInfo<Expected>& param) {
      std::string n = param.param.name;
      return n.substr(0, n.find('.')) + "_" + n.substr(n.find('.') + 1);
    });

TEST(Content, TitleFitsAboveTheButtons) {
  Picture t = picture("title.tga");
  // Inside the window and clear of the buttons below it.
  EXPECT_GT(t.w, 200);
  EXPECT_LE(title_left + t.w, screen_w);
  EXPECT_LE(title_top + t.h, play_button_top);
  // Transparent around the lettering: the corners and most of the picture are the key.
  for (auto [x, y] : {std::pair{0, 0}, {t.w - 1, 0}, {0, t.h - 1}, {t.w - 1, t.h - 1}}) EXPECT_TRUE(t.keyed(x, y));
  int keyed = 0;
  for (const Rgb& c : t.px) keyed += c.packed() == key_rgb;
  EXPECT_GT(keyed, static_cast<int>(t.px.size()) / 3);
  EXPECT_LT(keyed, static_cast<int>(t.px.size()) * 19 / 20);
}

// Every visible pixel of the title is copied every frame of the title menu; what is never
// drawn over (its subtitle and ornament) lies in bcMenu instead. So the title is cut to its
// lettering from the right and the bottom (the game draws it at title_left, title_top), and none of its
// visible pixels is within 3 units of bcMenu beneath it: those are keyed.
TEST(Content, TitleHoldsOnlyWhatDiffersFromTheBackground) {
  Picture t = picture("title.tga"), bg = picture("bcMenu.bmp");
  ASSERT_EQ(bg.w, screen_w);
  ASSERT_LE(title_left + t.w, screen_w);
  ASSERT_LE(title_top + t.h, screen_h);
  bool last_row = false, last_column = false;
  int alike = 0;
  for (int y = 0; y < t.h; ++y) {
    for (int x = 0; x < t.w; ++x) {
      if (t.keyed(x, y)) continue;
      last_row = last_row || y == t.h - 1;
      last_column = last_column || x == t.w - 1;
      const Rgb a = t.at(x, y), b = bg.at(title_left + x, title_top + y);
      alike += std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}) <= 3;
    }
  }
  EXPECT_TRUE(last_row) << "the title's bottom row is all keyed";
  EXPECT_TRUE(last_column) << "the title's right column is all keyed";
  EXPECT_EQ(alike, 0) << "visible title pixels that look like bcMenu beneath";
}

TEST(Content, AnnouncementStaysInTheWindow) {
  Picture a = picture("ann.bmp");
  EXPECT_GT(a.w, 200);
  EXPECT_GT(a.h, 30);
  EXPECT_LE(ann_left + a.w, screen_w);
  EXPECT_LE(ann_top + a.h, screen_h);
  // the page puts the "Tap" notice in its place on a touch screen: the same box, other words
  Picture tap = picture("ann-tap.bmp");
  EXPECT_EQ(tap.w, a.w);
  EXPECT_EQ(tap.h, a.h);
  bool differ = false;
  for (std::size_t i = 0; i < a.px.size() && i < tap.px.size(); ++i) differ = differ || a.px[i].packed() != tap.px[i].packed();
  EXPECT_TRUE(differ) << "ann-tap.bmp shows the same words as ann.bmp";
}

// The notice lies over rows 5 and 6 of every maze while the player plans the way: each cell
// under it must still show most of itself, so that wall and floor can be told apart.
TEST(Content, AnnouncementLeavesEveryCellUnderItReadable) {
  Picture a = picture("ann.bmp");
  ASSERT_LE(ann_left + a.w, screen_w);
  ASSERT_LE(ann_top + a.h, screen_h);
  int covered_total = 0;
  for (int row = ann_top / cell_size; row * cell_size < ann_top + a.h; ++row) {
    for (int column = ann_left / cell_size; column * cell_size < ann_left + a.w; ++column) {
      int covered = 0;
      for (int y = row * cell_size; y < row * cell_size + cell_size; ++y) {
        for (int x = column * cell_size; x < column * cell_size + cell_size; ++x) {
          const int ax = x - ann_left, ay = y - ann_top;
          covered += ax >= 0 && ay >= 0 && ax < a.w && ay < a.h && !a.keyed(ax, ay);
        }
      }
      EXPECT_LT(covered, cell_size * cell_size / 2) << "cell column " << column << " row " << row << " is mostly hidden";
      covered_total += covered;
    }
  }
  EXPECT_GT(covered_total, 2000) << "the notice has hardly anything to read";
}

TEST(Content, SlideShowsHaveTheirSlides) {
  std::vector<std::string> opening = slides("hardcore"), ending = slides("end");
  EXPECT_GE(opening.size(), 3u);
  EXPECT_LE(opening.size(), 6u);
  EXPECT_GE(ending.size(), 2u);
  EXPECT_LE(ending.size(), 4u);
  for (const std::string& name : opening) {
    Picture p = picture(name);
    EXPECT_EQ(p.w, screen_w) << name;
    EXPECT_EQ(p.h, screen_h) << name;
  }
  for (const std::string& name : ending) {
    Picture p = picture(name);
    EXPECT_EQ(p.w, screen_w) << name;
    EXPECT_EQ(p.h, screen_h) << name;
  }
}

// --- The pictures of a smaller pack --------------------------------------------------------

// Where words or pictures may differ between two pictures of one name: every clearly differing
// pixel lies in one of the boxes (left, top, right, bottom; inclusive), and some differ.
struct Box {
  int x0, y0, x1, y1;
  bool holds(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

struct Difference {
  int inside = 0, outside = 0;
  int first_x = -1, first_y = -1;   // the first pixel outside every box
};

Difference difference_in(const Picture& a, const Picture& b, const std::vector<Box>& boxes) {
  Difference d;
  for (int y = 0; y < a.h && y < b.h; ++y) {
    for (int x = 0; x < a.w && x < b.w; ++x) {
      const Rgb p = a.at(x, y), q = b.at(x, y);
      if (p.packed() == q.packed()) continue;
      if (std::any_of(boxes.begin(), boxes.end(), [&](const Box& box) { return box.holds(x, y); })) {
        ++d.inside;
      } else if (d.outside++ == 0) {
        d.first_x = x;
        d.first_y = y;
      }
    }
  }
  return d;
}

// Only the pictures whose words name the count have pack variants, one folder a count from one
// to eight (nine is the shipped story), each the shipped picture but for the count: on the mode
// menu the caption of the way straight in and the map's caption (and, for a single maze, the
// gate's line of the rules); on the gate slide the story and the picture of the halls. The
// footer, the buttons' places and the sky stay the shipped ones, and no two counts look alike.
TEST(Content, SmallerPacksHaveTheirCountInWordsAndNothingElseChanged) {
  const Box straight_caption{180, 308, 425, 338}, map_caption{476, 368, 624, 394}, gate_rule{120, 210, 600, 242};
  const Box gate_picture{36, 20, 604, 268}, gate_story{36, 278, 604, slide_footer_top - 1};
  EXPECT_FALSE(std::filesystem::exists(data("packs/" + std::to_string(largest_told_pack + 1))));
  for (int halls = smallest_pack; halls <= largest_told_pack; ++halls) {
    std::vector<std::string> held;
    for (const auto& entry : std::filesystem::directory_iterator(data("packs/" + std::to_string(halls)))) {
      held.push_back(entry.path().filename().string());
    }
    std::sort(held.begin(), held.end());
    EXPECT_EQ(held, pack_picture_names) << "packs/" << halls;

    const Picture menu = picture(pack_picture(halls, "presentation.tga")), shipped_menu = picture("presentation.tga");
    ASSERT_EQ(menu.w, screen_w);
    ASSERT_EQ(menu.h, screen_h);
    std::vector<Box> menu_boxes = {straight_caption, map_caption};
    if (halls == 1) menu_boxes.push_back(gate_rule);
    Difference d = difference_in(menu, shipped_menu, menu_boxes);
    EXPECT_EQ(d.outside, 0) << "packs/" << halls << "/presentation.tga differs at " << d.first_x << "," << d.first_y;
    for (const Box& box : menu_boxes) {
      EXPECT_GT(difference_in(menu, shipped_menu, {box}).inside, 30)
          << "packs/" << halls << "/presentation.tga names no other count in " << box.x0 << "," << box.y0;
    }
    const Picture gate = picture(pack_picture(halls, "hardcore03.tga")), shipped_gate = picture("hardcore03.tga");
    ASSERT_EQ(gate.w, screen_w);
    ASSERT_EQ(gate.h, screen_h);
    d = difference_in(gate, shipped_gate, {gate_picture, gate_story});
    EXPECT_EQ(d.outside, 0) << "packs/" << halls << "/hardcore03.tga differs at " << d.first_x << "," << d.first_y;
    EXPECT_GT(difference_in(gate, shipped_gate, {gate_story}).inside, 100) << "packs/" << halls << ": the same story";
    EXPECT_GT(difference_in(gate, shipped_gate, {gate_picture}).inside, 100) << "packs/" << halls << ": the same halls";

    if (halls > smallest_pack) {
      for (const std::string& name : pack_picture_names) {
        const Picture fewer = picture(pack_picture(halls - 1, name)), here = picture(pack_picture(halls, name));
        EXPECT_GT(difference_in(fewer, here, {Box{0, 0, screen_w - 1, screen_h - 1}}).inside, 30)
            << pack_picture(halls - 1, name) << " looks like " << pack_picture(halls, name);
      }
    }
  }
}

TEST(Content, ButtonSheetsHaveFourDistinctPictures) {
  for (const char* name : {"buttonsMenu.bmp", "buttonsPresent.bmp"}) {
    Picture p = picture(name);
    ASSERT_EQ(p.w, button_width);
    ASSERT_EQ(p.h, button_sheet_height);
    // The rows between the pictures are never shown: left transparent.
    for (int row = button_height; row < p.h; row += button_pitch) {
      for (int x = 0; x < p.w; ++x) EXPECT_TRUE(p.keyed(x, row)) << name << " row " << row << " x " << x;
    }
    // Every picture is an opaque button with a label; a pressed one looks clearly different.
    for (int frame = 0; frame < 4; ++frame) {
      const int top = 30 * frame;
      EXPECT_FALSE(p.keyed(51, top + 14)) << name << " frame " << frame;
      EXPECT_FALSE(p.keyed(8, top + 2)) << name << " frame " << frame;
      EXPECT_GT(differing(p, 0, top, 0, top + 1, 103, 28), 50) << name << " frame " << frame << " has no label";
    }
    EXPECT_GT(differing(p, 0, 0, 0, 30, 103, 29), 800) << name << ": pressed A looks like A";
    EXPECT_GT(differing(p, 0, 60, 0, 90, 103, 29), 800) << name << ": pressed B looks like B";
    EXPECT_GT(differing(p, 0, 0, 0, 60, 103, 29), 100) << name << ": A and B look alike";
    EXPECT_LT(brightness(p, 4, 34, 95, 21), brightness(p, 4, 4, 95, 21)) << name << ": pressed A is not sunk";
    EXPECT_LT(brightness(p, 4, 94, 95, 21), brightness(p, 4, 64, 95, 21)) << name << ": pressed B is not sunk";
  }
}

TEST(Content, PlayerBodyIsExactlyTheCollisionSquare) {
  Picture p = picture("player.bmp");
  ASSERT_EQ(p.w, 28);
  ASSERT_EQ(p.h, 28);
  // Drawn 14 px up and left of the pointer; the probe tests 11 px around it: pixels 3..25.
  for (int y = 0; y < 28; ++y) {
    for (int x = 0; x < 28; ++x) {
      const bool body = x >= 3 && x <= 25 && y >= 3 && y <= 25;
      EXPECT_EQ(p.keyed(x, y), !body) << "pixel " << x << "," << y;
    }
  }
}

TEST(Content, BlocksAreTellableApart) {
  Picture p = picture("blocks.bmp");
  ASSERT_EQ(p.w, 120);
  ASSERT_EQ(p.h, 40);
  const double floor = brightness(p, 0, 0, 40, 40), wall = brightness(p, 40, 0, 40, 40);
  EXPECT_GT(wall - floor, 40) << "walls must stand out from the floor";
  // The goal glows: its middle is far brighter than the floor, and green-blue, unlike the rest.
  EXPECT_GT(brightness(p, 90, 10, 20, 20), wall + 40);
  Rgb middle = p.at(100, 20);
  EXPECT_GT(middle.g, middle.r);
  for (int i = 0; i < 3; ++i) {
    for (int y = 0; y < 40; ++y) {
      for (int x = 0; x < 40; ++x) EXPECT_FALSE(p.keyed(40 * i + x, y)) << "block " << i << " has a hole";
    }
  }
}

TEST(Content, LivesStripShowsThreeTwoOneLights) {
  Picture p = picture("lifes.bmp");
  ASSERT_EQ(p.w, 100);
  ASSERT_EQ(p.h, 90);
  auto lit = [&](int frame) {
    int n = 0;
    for (int y = 30 * frame; y < 30 * frame + 30; ++y) {
      for (int x = 0; x < 100; ++x) {
        Rgb c = p.at(x, y);
        n += !p.keyed(x, y) && c.r > 200 && c.g > 120 && c.b < 200;   // warm light
      }
    }
    return n;
  };
  const int three = lit(0), two = lit(1), one = lit(2);
  EXPECT_GT(one, 50);
  EXPECT_NEAR(two, 2 * one, one / 4);
  EXPECT_NEAR(three, 3 * one, one / 4);
  // A spent life is still drawn, as a cold icon of the same size, not left out: frame 2 shows
  // as many visible pixels as frame 0.
  auto visible = [&](int frame) {
    int n = 0;
    for (int y = 30 * frame; y < 30 * frame + 30; ++y) {
      for (int x = 0; x < 100; ++x) n += !p.keyed(x, y);
    }
    return n;
  };
  EXPECT_EQ(visible(2), visible(0));
  // The icons keep to the strip's left end: from x 70 (80 on the screen) it is keyed, so the
  // player stays in sight when it passes the third column under the strip.
  for (int y = 0; y < 90; ++y) {
    for (int x = 70; x < 100; ++x) EXPECT_TRUE(p.keyed(x, y)) << "pixel " << x << "," << y;
  }
}

TEST(Content, SoundIconsShowOnAndOff) {
  Picture p = picture("sound.bmp");
  ASSERT_EQ(p.w, 16);
  ASSERT_EQ(p.h, 34);
  EXPECT_GT(differing(p, 0, 0, 0, 17, 16, 17), 15);
  int visible0 = 0, visible1 = 0;
  for (int y = 0; y < 17; ++y) {
    for (int x = 0; x < 16; ++x) {
      visible0 += !p.keyed(x, y);
      visible1 += !p.keyed(x, y + 17);
    }
  }
  EXPECT_GT(visible0, 30);
  EXPECT_GT(visible1, 30);
  // Both frames stand out from the menu background beneath the icon: a solid cap, not a
  // thin glyph lost on the dark sky.
  Picture bg = picture("bcMenu.bmp");
  ASSERT_EQ(bg.w, screen_w);
  for (int frame = 0; frame < 2; ++frame) {
    int standing_out = 0;
    for (int y = 0; y < 17; ++y) {
      for (int x = 0; x < 16; ++x) {
        if (p.keyed(x, 17 * frame + y)) continue;
        Rgb a = p.at(x, 17 * frame + y), b = bg.at(sound_icon_left + x, sound_icon_top + y);
        standing_out += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 60;
      }
    }
    EXPECT_GT(standing_out, 16 * 17 / 2) << "frame " << frame;
  }
}

TEST(Content, NoVisiblePixelLooksLikeTheKey) {
  for (const std::string& name : all_pictures()) {
    Picture p = picture(name);
    int bad = 0;
    for (const Rgb& c : p.px) bad += c.packed() != key_rgb && near_magenta(c);
    EXPECT_EQ(bad, 0) << name << " has visible pixels close to magenta";
  }
}

TEST(Content, OpaqueBackgroundsHaveNoKey) {
  for (const std::string& name : all_pictures()) {
    Picture p = picture(name);
    if (p.w != screen_w) continue;
    int keyed = 0;
    for (const Rgb& c : p.px) keyed += c.packed() == key_rgb;
    EXPECT_EQ(keyed, 0) << name << " is a background and must be opaque";
  }
}

// The buttons of the mode menu and the slides sit on a plain strip: nothing of the picture is
// drawn there, and a TGA read upside down would put the strip at the top.
TEST(Content, ButtonStripsAreClearAndAtTheBottom) {
  std::vector<std::string> backgrounds;
  for (const std::string& name : all_pictures()) {
    if (name.find("presentation") != std::string::npos || name.find(".tga") != std::string::npos) backgrounds.push_back(name);
  }
  backgrounds.erase(std::remove(backgrounds.begin(), backgrounds.end(), "title.tga"), backgrounds.end());
  for (const std::string& name : backgrounds) {
    Picture p = picture(name);
    ASSERT_EQ(p.h, screen_h) << name;
    const Rgb strip = p.at(next_button_left, next_button_top);
    constexpr int margin = 10;
    // the next button (where the mode menu's button A sits too), with a margin
    std::vector<std::pair<int, int>> clear = {{next_button_left - margin, next_button_left + button_width + margin}};
    if (base_name(name) == "presentation.tga") {
      clear.push_back({story_button_left - margin, story_button_left + button_width + margin});   // the story button too
    }
    for (auto [x0, x1] : clear) {
      for (int y = 422; y < screen_h; ++y) {
        for (int x = x0; x < x1; ++x) {
          ASSERT_EQ(p.at(x, y).packed(), strip.packed()) << name << ": something drawn at " << x << "," << y;
        }
      }
    }
    EXPECT_NE(p.at(next_button_left, 10).packed(), strip.packed()) << name << ": the strip is at the top";
  }
}

// --- The game loads it all -----------------------------------------------------------------

TEST(Content, GameLoadsEveryImageAndSlide) {
  harness::start_game_display();
  for (const ImageFile& file : image_files) EXPECT_NE(*file.slot, nullptr) << file.path << " did not load";
  EXPECT_EQ(bcMenu ? bcMenu->w : 0, screen_w);
  std::vector<std::string> backgrounds = slides("hardcore");
  for (const std::string& name : slides("end")) backgrounds.push_back(name);
  for (int halls = smallest_pack; halls <= largest_told_pack; ++halls) {
    for (const std::string& name : pack_picture_names) backgrounds.push_back(pack_picture(halls, name));
  }
  for (const std::string& name : backgrounds) {
    SDL_Surface* s = load_image(data(name).c_str());
    EXPECT_NE(s, nullptr) << name;
    if (s) {
      EXPECT_EQ(s->w, screen_w);
      EXPECT_EQ(s->h, screen_h);
    }
    SDL_FreeSurface(s);
  }
}

// --- Sounds --------------------------------------------------------------------------------

class Effect : public ::testing::TestWithParam<const char*> {};

TEST_P(Effect, IsShortLoudAndNeverClips) {
  SDL_AudioSpec audio;
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  ASSERT_NE(SDL_LoadWAV(data(GetParam()).c_str(), &audio, &buffer, &length), nullptr) << GetParam() << ": " << SDL_GetError();
  EXPECT_EQ(audio.format, AUDIO_S16LSB);
  const double seconds = static_cast<double>(length) / (2 * audio.channels) / audio.freq;
  EXPECT_GT(seconds, 0.02);
  EXPECT_LT(seconds, 1.0);
  int peak = 0;
  const Sint16* samples = reinterpret_cast<const Sint16*>(buffer);
  for (Uint32 i = 0; i < length / 2; ++i) peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
  SDL_FreeWAV(buffer);
  EXPECT_LT(peak, 32767 * 6 / 10) << "leaves no headroom for the theme under it";
  EXPECT_GT(peak, 32767 * 4 / 10) << "too quiet to be heard over the theme";
}

INSTANTIATE_TEST_SUITE_P(Content, Effect, ::testing::Values("click.wav", "nextStage.wav", "crash.wav", "win.wav"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                           std::string n = param.param;
                           return n.substr(0, n.find('.'));
                         });

TEST(Content, ThemeIsALongLoopWithHeadroom) {
  const std::string mp3 = read_file(data("theme.mp3"));
  ASSERT_GT(mp3.size(), 4u);
  // An MPEG audio frame (no ID3 tag in front).
  EXPECT_EQ(static_cast<unsigned char>(mp3[0]), 0xFF);
  EXPECT_EQ(static_cast<unsigned char>(mp3[1]) & 0xE0, 0xE0);

  // Decoded by lame (which drops the encoder's delay and padding, as a gapless player does).
  Scratch scratch;
  const std::string wav = scratch.path("theme.wav");
  Outcome decode = run_command(shell_quoted(ORVANDEL_LAME) + " --quiet --decode " + shell_quoted(data("theme.mp3")) + " " + shell_quoted(wav));
  ASSERT_EQ(decode.status, 0) << decode.output;
  SDL_AudioSpec audio;
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  ASSERT_NE(SDL_LoadWAV(wav.c_str(), &audio, &buffer, &length), nullptr) << SDL_GetError();
  const Sint16* samples = reinterpret_cast<const Sint16*>(buffer);
  const std::size_t count = length / 2, frames = count / audio.channels;
  const double seconds = static_cast<double>(frames) / audio.freq;
  EXPECT_GE(seconds, 30.0);
  int peak = 0;
  for (std::size_t i = 0; i < count; ++i) peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
  const double peak_db = 20 * std::log10(peak / 32768.0);
  SDL_FreeWAV(buffer);
  // Quiet enough that every effect fits over it below full scale (sound_content_test.cpp).
  EXPECT_GT(peak_db, -12.0);
  EXPECT_LT(peak_db, -7.0);
}

// --- Levels --------------------------------------------------------------------------------

struct Verdict {
  bool solvable = false;
  int path = 0;
  int clearance = 0;
  int turns = -1, junctions = -1, dead_ends = -1;
};

Verdict check_level(const std::string& file, std::string* output = nullptr) {
  Outcome r = run_command(shell_quoted(ORVANDEL_CHECK_LEVEL) + " " + shell_quoted(file));
  if (output) *output = r.output;
  Verdict v;
  std::smatch m;
  static const std::regex summary(
      R"(: solvable, path (\d+) px, clearance (\d+) px, turns (\d+), junctions (\d+), dead ends (\d+))");
  if (r.status == 0 && std::regex_search(r.output, m, summary)) {
    v.solvable = true;
    v.path = std::stoi(m[1]);
    v.clearance = std::stoi(m[2]);
    v.turns = std::stoi(m[3]);
    v.junctions = std::stoi(m[4]);
    v.dead_ends = std::stoi(m[5]);
  }
  return v;
}

TEST(Content, LevelFilesAreTwelveLinesOfSixteenCells) {
  for (int n = 1; n <= 9; ++n) {
    const std::string text = read_file(data("level" + std::to_string(n) + ".txt"));
    ASSERT_EQ(text.size(), 12u * 17u) << "level " << n;
    for (int row = 0; row < 12; ++row) {
      EXPECT_EQ(text[row * 17 + 16], '\n') << "level " << n << " row " << row;
      for (int c = 0; c < 16; ++c) EXPECT_NE(std::string("obsx").find(text[row * 17 + c]), std::string::npos);
    }
  }
}

TEST(Content, EveryLevelIsSolvableWithRoomAndHarderThanTheLast) {
  int previous_path = 0;
  for (int n = 1; n <= 9; ++n) {
    std::string output;
    Verdict v = check_level(data("level" + std::to_string(n) + ".txt"), &output);
    EXPECT_TRUE(v.solvable) << "level " << n << ": " << output;
    EXPECT_GE(v.clearance, 8) << "level " << n << ": " << output;
    EXPECT_GT(v.path, previous_path) << "level " << n << " is no longer than level " << n - 1;
    // No level is far longer than the one before it: the climb stays even.
    if (n > 1) {
      EXPECT_LT(v.path - previous_path, 450) << "level " << n << ": " << output;
    }
    previous_path = v.path;
    // The last four are mazes: the way passes places to choose, and blind alleys lead off it.
    if (n >= 6) {
      EXPECT_GE(v.junctions, 1) << "level " << n << ": " << output;
      EXPECT_GE(v.dead_ends, 1) << "level " << n << ": " << output;
      EXPECT_GE(v.turns, 8) << "level " << n << ": " << output;
    }
  }
}

// A corridor with one side alley: the fewest-turn way goes right, down, right (two turns),
// passes the alley's mouth (one junction) and leaves the alley's end (one dead end); the
// start and the goal, with one neighbour each, are no dead ends. A 2 × 2 hall holds no
// junction however many ways cross it.
TEST(Content, CheckerCountsTurnsJunctionsAndDeadEnds) {
  Scratch s;
  const std::string walls = "xxxxxxxxxxxxxxxx\n";
  const std::string corridor = walls + "xsoooooooxxxxxxx\n" + "xxxxoxxxoxxxxxxx\n" + "xxxxxxxxoxxxxxxx\n" +
                               "xxxxxxxxoooooobx\n";
  std::string text = corridor;
  for (int r = 5; r < 12; ++r) text += walls;
  s.write("alley.txt", text);
  Verdict v = check_level(s.path("alley.txt"));
  ASSERT_TRUE(v.solvable);
  EXPECT_EQ(v.turns, 2);
  EXPECT_EQ(v.junctions, 1);
  EXPECT_EQ(v.dead_ends, 1);

  const std::string hall = walls + "xsoooxxxxxxxxxxx\n" + "xxoooxxxxxxxxxxx\n" + "xxoooooobxxxxxxx\n";
  text = hall;
  for (int r = 4; r < 12; ++r) text += walls;
  s.write("hall.txt", text);
  v = check_level(s.path("hall.txt"));
  ASSERT_TRUE(v.solvable);
  EXPECT_EQ(v.junctions, 0);
  EXPECT_EQ(v.dead_ends, 0);
  EXPECT_EQ(v.turns, 2);
}

TEST(Content, CheckerPathLeadsThroughTheMazeIntoTheGoal) {
  const std::string file = data("level3.txt");
  Outcome r = run_command(shell_quoted(ORVANDEL_CHECK_LEVEL) + " --path --step 3 " + shell_quoted(file), false);
  ASSERT_EQ(r.status, 0) << r.output;
  std::istringstream lines(r.output);
  std::vector<std::pair<int, int>> way;
  int x, y;
  while (lines >> x >> y) way.emplace_back(x, y);
  ASSERT_GT(way.size(), 10u);
  ASSERT_TRUE(load_level(file.c_str()));
  SDL_FreeSurface(level_picture);
  level_picture = nullptr;
  EXPECT_EQ(way.front(), std::make_pair(start_column * 40 + 20, start_row * 40 + 20));
  for (std::size_t i = 0; i + 1 < way.size(); ++i) {
    EXPECT_EQ(probe_position(way[i].first, way[i].second), 0) << "step " << i << " at " << way[i].first << "," << way[i].second;
    EXPECT_LE(std::abs(way[i + 1].first - way[i].first) + std::abs(way[i + 1].second - way[i].second), 3);
  }
  EXPECT_EQ(probe_position(way.back().first, way.back().second), 1);
}

TEST(Content, CheckerRejectsUnsolvableAndMalformedLevels) {
  Scratch s;
  const std::string walled_off =
      "xxxxxxxxxxxxxxxx\nxsooooooooooooox\nxoooooooooooooox\nxxxxxxxxxxxxxxxx\nxoooooooooooooox\nxoooooooooooooox\n"
      "xoooooooooooooox\nxoooooooooooooox\nxoooooooooooooox\nxoooooooooooooox\nxooooooooooooobx\nxxxxxxxxxxxxxxxx\n";
  s.write("unsolvable.txt", walled_off);
  Outcome r = run_command(shell_quoted(ORVANDEL_CHECK_LEVEL) + " " + shell_quoted(s.path("unsolvable.txt")));
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.output.find("unsolvable"), std::string::npos) << r.output;

  struct Bad {
    std::string name, text, says;
  } bad[] = {
      {"short.txt", walled_off.substr(0, 17 * 11), "lines"},
      {"long_line.txt", "x" + walled_off, "characters"},
      {"two_starts.txt", std::string(walled_off).replace(17 + 2, 1, "s"), "start"},
      {"no_goal.txt", std::string(walled_off).replace(17 * 10 + 14, 1, "o"), "goal"},
      {"open_border.txt", std::string(walled_off).replace(17 * 4, 1, "o"), "border"},
      {"stray.txt", std::string(walled_off).replace(17 * 5 + 3, 1, "X"), "no cell"},
  };
  for (const Bad& b : bad) {
    s.write(b.name, b.text);
    r = run_command(shell_quoted(ORVANDEL_CHECK_LEVEL) + " " + shell_quoted(s.path(b.name)));
    EXPECT_NE(r.status, 0) << b.name;
    EXPECT_NE(r.output.find("malformed"), std::string::npos) << b.name << ": " << r.output;
    EXPECT_NE(r.output.find(b.says), std::string::npos) << b.name << ": " << r.output;
  }
  // Nothing that is no regular file is read, nor more than 64 KiB: a pipe without a writer
  // would never end, a huge file would fill the memory.
  ASSERT_EQ(mkfifo(s.path("pipe.txt").c_str(), 0600), 0);
  s.write("huge.txt", std::string(70000, 'x'));
  const struct {
    std::string path;
    const char* says;
  } unread[] = {{s.path("missing.txt"), "cannot be opened"},
                {s.path("pipe.txt"), "cannot be opened"},
                {s.dir, "cannot be opened"},
                {s.path("huge.txt"), "is longer than 65536 bytes"}};
  for (const auto& u : unread) {
    r = run_command("timeout 10 " + shell_quoted(ORVANDEL_CHECK_LEVEL) + " " + shell_quoted(u.path));
    EXPECT_EQ(r.status, 2) << u.path << ": " << r.output;
    EXPECT_NE(r.output.find(u.says), std::string::npos) << u.path << ": " << r.output;
  }

  // One bad file among good ones fails the whole run.
  r = run_command(shell_quoted(ORVANDEL_CHECK_LEVEL) + " " + shell_quoted(data("level1.txt")) + " " + shell_quoted(s.path("unsolvable.txt")));
  EXPECT_NE(r.status, 0);
}

// The checker reads a file as the game does: CR LF line ends and a final Ctrl-Z (a file
// from an old Windows editor) pass; a byte-order mark is named; a junk file gets a few lines,
// the rest counted; --step takes a whole number that fits, nothing else.
TEST(Content, CheckerReadsAsTheGameDoesAndTellsAFewProblems) {
  Scratch s;
  const std::string checker = shell_quoted(ORVANDEL_CHECK_LEVEL);
  std::string level = read_file(data("level1.txt"));
  std::string crlf;
  for (char c : level) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  s.write("dos.txt", crlf + "\x1a");
  std::string said;
  EXPECT_TRUE(check_level(s.path("dos.txt"), &said).solvable) << said;
  s.write("after_ctrl_z.txt", level + "\x1a" + "junk after the end\n");
  EXPECT_TRUE(check_level(s.path("after_ctrl_z.txt"), &said).solvable) << said;

  s.write("bom.txt", "\xEF\xBB\xBF" + level);
  Outcome r = run_command(checker + " " + shell_quoted(s.path("bom.txt")));
  EXPECT_EQ(r.status, 2) << r.output;
  EXPECT_EQ(r.output, s.path("bom.txt") + ": malformed: starts with a UTF-8 byte-order mark: save without it\n");

  std::string junk(64 * 1024, '?');
  for (std::size_t i = 0; i < junk.size(); i += 40) junk[i] = '\n';
  s.write("junk.txt", junk);
  r = run_command(checker + " " + shell_quoted(s.path("junk.txt")));
  EXPECT_EQ(r.status, 2) << r.output;
  const long lines = std::count(r.output.begin(), r.output.end(), '\n');
  EXPECT_EQ(lines, 6) << r.output;
  EXPECT_NE(r.output.find(": malformed: has 1640 lines, not 12\n"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find(" more problems\n"), std::string::npos) << r.output;

  for (const char* step : {"99999999999", "2147483648", "0", "-1", "4x", "", " 4", "+4", "0x10"}) {
    r = run_command(checker + " --path --step '" + step + "' " + shell_quoted(data("level1.txt")));
    EXPECT_EQ(r.status, 3) << step << ": " << r.output;
    EXPECT_NE(r.output.find("usage"), std::string::npos) << step << ": " << r.output;
  }
  r = run_command(checker + " --path --step 2147483647 " + shell_quoted(data("level1.txt")), false);
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 2) << "the first and the last position";
}

// --generate prints a level file that the checker passes; the same difficulty and seed give
// the same bytes, another seed another maze; a wrong command line is a usage error.
TEST(Content, CheckerGeneratesLevelFilesItPasses) {
  Scratch s;
  const std::string checker = shell_quoted(ORVANDEL_CHECK_LEVEL);
  const struct {
    int difficulty;
    const char* seed;
  } cases[] = {{1, "0"}, {5, "7"}, {9, "18446744073709551615"}};
  for (const auto& c : cases) {
    const std::string args = " --generate " + std::to_string(c.difficulty) + " --seed " + c.seed;
    Outcome r = run_command(checker + args, false);
    ASSERT_EQ(r.status, 0) << args << ": " << r.output;
    EXPECT_EQ(r.output.size(), 12u * 17u) << args << ": " << r.output;
    const std::string file = "generated" + std::to_string(c.difficulty) + ".txt";
    s.write(file, r.output);
    std::string said;
    EXPECT_TRUE(check_level(s.path(file), &said).solvable) << args << ": " << said;
    EXPECT_EQ(run_command(checker + args, false).output, r.output) << args;
    EXPECT_NE(run_command(checker + args + "1", false).output, r.output) << args;
    Outcome summary = run_command("(" + checker + args + " 2>&1 >/dev/null)");   // standard error alone
    EXPECT_NE(summary.output.find("generated: difficulty " + std::to_string(c.difficulty) + ", seed " + c.seed),
              std::string::npos)
        << summary.output;
  }
  for (const char* wrong : {"--generate 0 --seed 1", "--generate 10 --seed 1", "--generate 5", "--seed 5",
                            "--generate 5 --seed -1", "--generate 5 --seed 18446744073709551616",
                            "--generate 5 --seed 1x", "--generate 5 --seed 1 --path", "--generate 5 --seed 1 FILE"}) {
    Outcome r = run_command(checker + " " + wrong);
    EXPECT_EQ(r.status, 3) << wrong << ": " << r.output;
    EXPECT_NE(r.output.find("usage"), std::string::npos) << wrong << ": " << r.output;
  }
}

// --- The generator -------------------------------------------------------------------------

TEST(Content, GeneratorWritesTheSameBytesAgain) {
  Scratch s;
  Outcome r = run_command(shell_quoted(ORVANDEL_MAKE_CONTENT) + " --out " + shell_quoted(s.dir) + " --levels " +
              shell_quoted(ORVANDEL_SOURCE_DIR "/content/levels") + " --font-sans " + shell_quoted(ORVANDEL_FONT_SANS) +
              " --font-sans-bold " + shell_quoted(ORVANDEL_FONT_SANS_BOLD) + " --font-serif " + shell_quoted(ORVANDEL_FONT_SERIF) +
              " --font-serif-bold " + shell_quoted(ORVANDEL_FONT_SERIF_BOLD) + " --lame " + shell_quoted(ORVANDEL_LAME));
  ASSERT_EQ(r.status, 0) << r.output;
  int compared = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(s.dir)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = std::filesystem::relative(entry.path(), s.dir).string();
    EXPECT_EQ(harness::bytes_difference(read_file(s.path(name)), read_file(data(name))), "")
        << name << " differs from the build's copy";
    ++compared;
  }
  // the ten images, the page's touch notice and title background, five sounds, nine levels, the
  // editor's pictures, the slides and the pictures of the smaller packs
  const int pack_pictures = (largest_told_pack - smallest_pack + 1) * static_cast<int>(pack_picture_names.size());
  EXPECT_EQ(compared, 10 + 2 + 5 + 9 + editor_picture_count + static_cast<int>(slides("hardcore").size() + slides("end").size()) +
                          pack_pictures);
}

}  // namespace
