// The look of Orvandel: its palette and the pieces of scenery that several pictures share.
#pragma once

#include <string>
#include <vector>

#include "content/canvas.h"
#include "shell/assets.h"

// Deep indigo night with warm amber light; the goal gate is the one cool, bright teal.
namespace palette {
constexpr Colour night = rgb(10, 9, 30);
constexpr Colour indigo = rgb(30, 26, 72);
constexpr Colour indigo_light = rgb(62, 54, 128);
constexpr Colour lavender = rgb(160, 152, 214);
constexpr Colour amber = rgb(255, 176, 58);
constexpr Colour amber_light = rgb(255, 220, 150);
constexpr Colour amber_deep = rgb(196, 108, 26);
constexpr Colour ember = rgb(120, 52, 10);
constexpr Colour cream = rgb(250, 240, 218);
constexpr Colour gate = rgb(96, 232, 204);
constexpr Colour gate_light = rgb(214, 255, 244);
constexpr Colour stone = rgb(86, 80, 132);
constexpr Colour stone_light = rgb(132, 126, 184);
constexpr Colour stone_dark = rgb(40, 36, 70);
constexpr Colour floor = rgb(28, 24, 66);
constexpr Colour footer = rgb(14, 12, 38);   // the band under slides and the mode menu, y 420 and down
constexpr Colour shadow = rgb(6, 5, 16);
constexpr Colour warning = rgb(236, 96, 64);
}  // namespace palette

// The band at the bottom of the mode menu and the slides that carries their buttons.
constexpr int footer_top = 420;

enum class Block { Floor = 0, Wall = 1, Goal = 2 };   // in cell_size steps along the sheet

// Draws one 40 × 40 maze block with its top-left corner at (x, y).
void draw_block(Canvas& canvas, int x, int y, Block block);
// Draws the small light, the player, as a size × size square with its top-left at (x, y):
// opaque to its edges, so what a player sees is what touches the walls.
void draw_light(Canvas& canvas, int x, int y, int size);
// A night sky over the whole canvas: a gradient from top to bottom and stars above max_star_y.
void draw_sky(Canvas& canvas, Colour top, Colour bottom, unsigned seed, int star_count, int max_star_y);
// A range of hills: its ridge runs around base_y with waves of the given height.
void draw_hills(Canvas& canvas, int base_y, float wave, float phase, Colour colour);
// A maze seen from above and in front, as it lies on a hill: rows of 'x' (wall) and 'o'
// (floor), the far row first, on a trapezoid from width w_far at y_far to w_near at y_near
// around centre x cx; walls stand wall_far to wall_near pixels high. 's' marks a floor cell
// with the small light glowing in it.
struct MazeView {
  float cx, y_far, y_near, w_far, w_near, wall_far, wall_near;
};
void draw_maze_in_perspective(Canvas& canvas, const std::vector<std::string>& rows, const MazeView& view,
                              float darkness);
// A crescent moon with a soft halo.
void draw_moon(Canvas& canvas, float cx, float cy, float r);
// The footer band of the slides and the mode menu, with a thin amber line on top.
void draw_footer(Canvas& canvas);
// A translucent dark panel with a thin amber border (rounded, antialiased).
void draw_panel(Canvas& canvas, int x, int y, int w, int h);
