// The collision probe: four corner points of the player square, and the same test along a path.
#include "maze/probe.h"

#include <algorithm>
#include <cstdlib>

#include "maze/level.h"

namespace {

struct Offset {
  std::int64_t dx, dy;
};

// Tested in this order; the first that lies in a wall or goal decides.
constexpr Offset probe_points[] = {
    {-probe_reach, -probe_reach},   // top-left
    {probe_reach, -probe_reach},    // top-right
    {-probe_reach, probe_reach},    // bottom-left
    {probe_reach, probe_reach},     // bottom-right
};

// Truncating division puts points up to 39 px beyond the left or top edge into the edge
// cell; the clamp does the same for every point beyond any edge, so no read leaves the grid.
std::int64_t cell_index(std::int64_t position, std::int64_t count) {
  const std::int64_t index = position / cell_size;
  if (index < 0) return 0;
  if (index >= count) return count - 1;
  return index;
}

CellKind cell_at(const CellKind* grid, std::int64_t x, std::int64_t y) {
  return grid[cell_index(y, level_rows) * level_columns + cell_index(x, level_columns)];
}

// Steps of one pixel in the direction `step` (+1 or -1) until a probe point at v enters
// another column or row of cells. Within one cell_size span the edge clamp and the
// truncating division give the same cell, so this also holds beyond the grid's edges.
std::int64_t steps_to_next_cell(std::int64_t v, std::int64_t step) {
  const std::int64_t place = (v % cell_size + cell_size) % cell_size;   // v's place in its span
  return step > 0 ? cell_size - place : place + 1;
}

// The same for the two probe points on one axis, either side of the pointer.
std::int64_t steps_to_new_cells(std::int64_t centre, std::int64_t step) {
  return std::min(steps_to_next_cell(centre - probe_reach, step), steps_to_next_cell(centre + probe_reach, step));
}

}  // namespace

std::int32_t probe_position(std::int32_t x, std::int32_t y) { return probe_grid(level_grid, x, y); }

std::int32_t probe_grid(const CellKind* grid, std::int32_t x, std::int32_t y) {
  // Widened so that the offsets cannot overflow at the ends of the 32-bit range.
  for (const Offset& point : probe_points) {
    const CellKind kind = cell_at(grid, std::int64_t{x} + point.dx, std::int64_t{y} + point.dy);
    if (kind == Wall) return Wall;
    if (kind == Goal) return Goal;
  }
  return 0;
}

std::int32_t probe_path(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
  // Bresenham's walk: the longer axis advances one pixel a step, the shorter one follows the
  // nearest pixel of the straight line. 64-bit terms stay exact over the whole 32-bit range.
  const std::int64_t dx = std::llabs(std::int64_t{x1} - x0);
  const std::int64_t dy = -std::llabs(std::int64_t{y1} - y0);
  const std::int64_t step_x = x0 < x1 ? 1 : -1;
  const std::int64_t step_y = y0 < y1 ? 1 : -1;
  std::int64_t error = dx + dy;
  std::int64_t x = x0;
  std::int64_t y = y0;
  // A position whose four points lie in the same cells as the last probed one gives the
  // same answer, 0, so only the positions where a point enters a new cell are probed: one
  // in up to 40 along each axis, which keeps a long flick far below a frame's cost.
  std::int64_t x_steps_left = steps_to_new_cells(x, step_x);
  std::int64_t y_steps_left = steps_to_new_cells(y, step_y);
  std::int32_t r = probe_position(x0, y0);
  for (;;) {
    if (r != 0 || (x == x1 && y == y1)) return r;
    const std::int64_t doubled = 2 * error;
    bool entered = false;
    if (doubled >= dy) {
      error += dy;
      x += step_x;
      if (--x_steps_left == 0) {
        entered = true;
        x_steps_left = steps_to_new_cells(x, step_x);
      }
    }
    if (doubled <= dx) {
      error += dx;
      y += step_y;
      if (--y_steps_left == 0) {
        entered = true;
        y_steps_left = steps_to_new_cells(y, step_y);
      }
    }
    if (entered) {
      r = probe_position(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
    }
  }
}
