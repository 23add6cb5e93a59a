// The size of one block of the maze: a cell of the level grid and a frame of the block sheet alike.
#pragma once

constexpr int cell_size = 40;   // a cell covers 40 × 40 display pixels
