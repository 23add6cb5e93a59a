// The collision probe: does the player square around a pointer position touch a wall or a goal?
#pragma once

#include <cstdint>

#include "maze/level.h"

constexpr std::int32_t probe_reach = 11;   // the probe points lie 11 px from the pointer on each axis

// -1 when one of the four corner points of the 22 × 22 square around (x, y) lies in a wall,
// 1 when one lies in a goal, 0 otherwise; the points are tested top-left, top-right,
// bottom-left, bottom-right and the first that meets a wall or goal decides. Points beyond
// any edge of the grid count as the edge cell of their row or column.
std::int32_t probe_position(std::int32_t x, std::int32_t y);

// The same probe on any grid of level_cell_count cells laid out as level_grid: the level
// checker, the generator and the editor test mazes that are not loaded with it.
std::int32_t probe_grid(const CellKind* grid, std::int32_t x, std::int32_t y);

// Probes every position along the straight segment from (x0, y0) to (x1, y1), one pixel
// apart along the longer axis, in order, start and end included; the first position that
// meets a wall or a goal decides, as a single probe would. 0 when the whole path is clear.
// The game run tests the way of the pointer between two frames with it, so a fast flick
// cannot cross a wall. No allocation; the cost grows with the length of the path.
std::int32_t probe_path(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1);
