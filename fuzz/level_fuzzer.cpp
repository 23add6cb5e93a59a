// Fuzzes the level reader: any file content loads, and the grid holds only the four cell values.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "fuzz_display.h"
#include "maze/level.h"
#include "maze/level_picture.h"
#include "shell/assets.h"

namespace {

constexpr int sheet_width = cell_size * block_frame_count;

bool is_cell_kind(CellKind cell) { return cell == Floor || cell == Goal || cell == Start || cell == Wall; }

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "level fuzzer: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::open_display();
  // A block sheet of the game's layout, so that every load draws its 192 blocks for real.
  SDL_Surface* sheet = SDL_CreateRGBSurface(SDL_SWSURFACE, sheet_width, cell_size, 32, 0xFF0000, 0xFF00, 0xFF, 0);
  blocks = SDL_DisplayFormat(sheet);
  SDL_FreeSurface(sheet);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = fuzz::write_input("level.txt", data, size);
  // Each input starts from the grid of a fresh program, so that a finding replays alone.
  for (CellKind& cell : level_grid) cell = Floor;
  start_column = 0;
  start_row = 0;
  if (!load_level(path.c_str())) fail("a regular file did not load");
  for (CellKind cell : level_grid) {
    if (!is_cell_kind(cell)) fail("a cell holds none of the four values");
  }
  if (start_column < 0 || start_column >= level_columns || start_row < 0 || start_row >= level_rows) {
    fail("the start cell lies outside the grid");
  }
  if (level_picture == nullptr) fail("no level picture");
  SDL_FreeSurface(level_picture);
  level_picture = nullptr;
  return 0;
}
