// orvandel-preview-content DATA_DIR OUT_DIR: composes the screens as the game shows them, from the
// content files alone, and writes each as a 640 × 480 BMP, so that the art can be looked at
// whole: the title menu, the mode menu, each slide, and each level waiting and in play.
//
// The pictures are loaded with SDL_image and keyed on magenta exactly as the game does, and
// drawn at the game's places; a missing file is reported and left out.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "maze/game_run.h"
#include "maze/level.h"
#include "screens/main_menu.h"
#include "screens/mode_menu.h"
#include "screens/slide_show.h"
#include "shell/assets.h"
#include "shell/startup.h"

namespace {

// Draws a fixed set of game screens on off-screen surfaces and saves each one, with no window or
// event loop. main stores the two folders, then runs menus and levels, which load their sheets
// once, stack pictures back to front on a fresh screen and hand it to save. Failures in load and
// save are counted rather than stopping the run, and the count decides the exit status.
constexpr int width = window_width, height = window_height, cell = cell_size;

std::string data_dir, out_dir;
int failures = 0;

// Returns a surface the caller must free, or null after counting the failure. Callers needn't test
// for null, since draw skips a null image and SDL_FreeSurface ignores one.
SDL_Surface* load(const std::string& name) {
  SDL_Surface* s = IMG_Load((data_dir + "/" + name).c_str());
  if (!s) {
    std::fprintf(stderr, "cannot load %s: %s\n", name.c_str(), IMG_GetError());
    ++failures;
    return nullptr;
  }
  SDL_SetColorKey(s, SDL_SRCCOLORKEY, SDL_MapRGB(s->format, colour_key_red, colour_key_green, colour_key_blue));
  return s;
}

// fx, fy, fw and fh pick a frame of the image; a width or height of 0 means the image's full width
// or height. SDL reads only the position from the target rectangle, so its size stays 0, and it
// clips whatever falls outside the target.
void draw(SDL_Surface* target, SDL_Surface* image, int x, int y, int fx = 0, int fy = 0, int fw = 0, int fh = 0) {
  if (!image) return;
  SDL_Rect frame = {static_cast<Sint16>(fx), static_cast<Sint16>(fy), static_cast<Uint16>(fw ? fw : image->w),
                    static_cast<Uint16>(fh ? fh : image->h)};
  SDL_Rect at = {static_cast<Sint16>(x), static_cast<Sint16>(y), 0, 0};
  SDL_BlitSurface(image, &frame, target, &at);
}

SDL_Surface* new_screen() {
  SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 32, 0xFF0000, 0x00FF00, 0x0000FF, 0);
  SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
  return s;
}

// Takes ownership of s and frees it even when writing fails, so callers must not use the surface
// afterwards.
void save(SDL_Surface* s, const std::string& name) {
  if (SDL_SaveBMP(s, (out_dir + "/" + name).c_str()) != 0) {
    std::fprintf(stderr, "cannot write %s\n", name.c_str());
    ++failures;
  }
  SDL_FreeSurface(s);
}

// Frames are stacked downwards, button_pitch apart, so frame 3 starts at y = 3 * button_pitch.
void button(SDL_Surface* target, SDL_Surface* sheet, int frame, int x, int y) { draw(target, sheet, x, y, 0, button_pitch * frame, button_width, button_height);
}

void menus() {
  SDL_Surface* bc = load("bcMenu.bmp");
  SDL_Surface* buttons = load("buttonsMenu.bmp");
  SDL_Surface* title = load("title.tga");
  SDL_Surface* sound = load("sound.bmp");
  SDL_Surface* presentation = load("presentation.tga");
  SDL_Surface* present = load("buttonsPresent.bmp");
  // Each button has two successive frames, normal then pressed: the first uses 0 and 1, the second
  // 2 and 3. The pass with pressed = 1 therefore draws frames 1 and 3, and the second sound icon.
  for (int pressed = 0; pressed < 2; ++pressed) {
    SDL_Surface* s = new_screen();
    draw(s, bc, 0, 0);
    button(s, buttons, pressed, play_button_left, play_button_top);
    button(s, buttons, 2 + pressed, exit_button_left, exit_button_top);
    draw(s, title, title_left, title_top);
    draw(s, sound, sound_icon_left, sound_icon_top, 0, sound_icon_height * pressed, sound_icon_width, sound_icon_height);
    save(s, pressed ? "menu-pressed.bmp" : "menu.bmp");

    s = new_screen();
    draw(s, presentation, 0, 0);
    button(s, present, pressed, go_button_left, go_button_top);
    button(s, present, 2 + pressed, story_button_left, story_button_top);
    save(s, pressed ? "mode-pressed.bmp" : "mode.bmp");
  }
  for (const char* show : {"hardcore", "end"}) {
    for (int n = first_slide; n < slide_limit; ++n) {
      char name[32];
      std::snprintf(name, sizeof name, "%s%02d.tga", show, n);
      SDL_Surface* slide = IMG_Load((data_dir + "/" + name).c_str());
      // The first number that doesn't load ends this show without counting as a failure, so a show
      // may have fewer slides than slide_limit allows.
      if (!slide) break;
      SDL_Surface* s = new_screen();
      draw(s, slide, 0, 0);
      button(s, present, 0, next_button_left, next_button_top);
      SDL_FreeSurface(slide);
      // Drops the four characters of ".tga", so "hardcore03.tga" is saved as
      // "slide-hardcore03.bmp".
      save(s, std::string("slide-") + std::string(name, std::string(name).size() - 4) + ".bmp");
    }
  }
  for (SDL_Surface* p : {bc, buttons, title, sound, presentation, present}) SDL_FreeSurface(p);
}

void levels() {
  SDL_Surface* blocks = load("blocks.bmp");
  SDL_Surface* player = load("player.bmp");
  SDL_Surface* lives = load("lifes.bmp");
  SDL_Surface* ann = load("ann.bmp");
  for (int n = first_level; n <= last_level; ++n) {
    std::ifstream in(data_dir + "/level" + std::to_string(n) + ".txt");
    if (!in) continue;
    SDL_Surface* maze = new_screen();
    constexpr int centre = cell / 2;
    // Without an 's' or 'b' in the text, the position stays at the centre of the top left cell. If
    // a letter occurs twice, the last one read wins.
    int start_x = centre, start_y = centre, goal_x = centre, goal_y = centre;
    std::string line;
    // Rows or columns beyond the grid are ignored, and cells missing from a short file or line
    // stay black.
    for (int r = 0; r < level_rows && std::getline(in, line); ++r) {
      for (int c = 0; c < level_columns && c < static_cast<int>(line.size()); ++c) {
        char ch = line[c];
        // Blocks lie side by side in the sheet. Every character other than 'x' and 'b', the start
        // 's' included, gets frame 0.
        int frame = ch == 'x' ? 1 : (ch == 'b' ? 2 : 0);
        if (ch == 's') start_x = c * cell + centre, start_y = r * cell + centre;
        if (ch == 'b') goal_x = c * cell + centre, goal_y = r * cell + centre;
        draw(maze, blocks, c * cell, r * cell, frame * cell, 0, cell, cell);
      }
    }
    // Waiting for the click on the start cell, with all three lives.
    SDL_Surface* s = new_screen();
    draw(s, maze, 0, 0);
    // start_x and start_y are the centre of a cell; subtracting player_offset gives the sprite's
    // top left corner.
    draw(s, player, start_x - player_offset, start_y - player_offset);
    draw(s, lives, lives_left, lives_top, 0, 0, lives_width, lives_height);
    draw(s, ann, ann_left, ann_top);
    save(s, "level" + std::to_string(n) + "-waiting.bmp");
    // In play, on the goal's doorstep, after one crash.
    s = new_screen();
    draw(s, maze, 0, 0);
    draw(s, player, goal_x - player_offset, goal_y - player_offset);
    // One lives_height down the sheet is the second frame, the one after a lost life.
    draw(s, lives, lives_left, lives_top, 0, lives_height, lives_width, lives_height);
    save(s, "level" + std::to_string(n) + "-play.bmp");
    // The maze is drawn once and copied into both pictures, so it can be freed only after the
    // second.
    SDL_FreeSurface(maze);
  }
  for (SDL_Surface* p : {blocks, player, lives, ann}) SDL_FreeSurface(p);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: orvandel-preview-content DATA_DIR OUT_DIR\n");
    return 2;
  }
  data_dir = argv[1];
  out_dir = argv[2];
  menus();
  levels();
  return failures ? 1 : 0;
}
