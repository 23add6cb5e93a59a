// The level picture: the maze of the grid drawn once from the block images, on top of the level reader.
#include "maze/level_picture.h"

#include "maze/level.h"
#include "shell/assets.h"
#include "shell/platform.h"
#include "shell/startup.h"

SDL_Surface* level_picture = nullptr;

namespace {

// Without a display the picture takes the usual 32-bit layout: 0x00RRGGBB.
constexpr Uint32 default_red_mask = 0x00FF0000;
constexpr Uint32 default_green_mask = 0x0000FF00;
constexpr Uint32 default_blue_mask = 0x000000FF;
constexpr Uint32 default_alpha_mask = 0;
constexpr int picture_depth = 32;

constexpr int floor_frame = 0;
constexpr int wall_frame = 1;
constexpr int goal_frame = 2;

int block_frame_of(CellKind kind) {
  switch (kind) {
    case Wall: return wall_frame;
    case Goal: return goal_frame;
    case Floor:
    case Start: break;
  }
  return floor_frame;
}

SDL_Surface* create_picture() {
  const SDL_PixelFormat* format = screen != nullptr ? screen->format : nullptr;
  return SDL_CreateRGBSurface(SDL_ANYFORMAT, level_columns * cell_size, level_rows * cell_size, picture_depth,
                              format != nullptr ? format->Rmask : default_red_mask,
                              format != nullptr ? format->Gmask : default_green_mask,
                              format != nullptr ? format->Bmask : default_blue_mask,
                              format != nullptr ? format->Amask : default_alpha_mask);
}

// Keys the finished picture on magenta with run-length acceleration. Everything drawn into
// it is keyed on magenta and it starts out black, so it never holds that colour and every
// pixel still shows; but SDL then copies each row of it with memcpy (encoding the runs once,
// at the first copy), where an unkeyed 640 × 480 surface goes through a copy loop about four
// times slower: that copy is most of every frame of the game run.
void key_picture(SDL_Surface* picture) {
  platform_key_picture(picture, colour_key_rgb);
}

// Draws every cell's block.
void draw_cells(SDL_Surface* picture) {
  for (int row = 0; row < level_rows; ++row) {
    for (int column = 0; column < level_columns; ++column) {
      const CellKind kind = level_grid[row * level_columns + column];
      draw_image(cell_size * column, cell_size * row, blocks, picture, &block_frames[block_frame_of(kind)]);
    }
  }
}

}  // namespace

bool load_level(const char* file_name) {
  if (!read_level(file_name)) {
    return false;
  }
  // The creation is not tested: a missing picture simply draws nothing, in or out.
  level_picture = create_picture();
  draw_cells(level_picture);
  key_picture(level_picture);
  return true;
}
