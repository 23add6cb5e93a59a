// Fuzzes the one reading of level text and the one verdict: the problems stay few, a grid
// reads as the game's own loader reads the file, and a playable maze travels in a link and
// comes back the same.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_display.h"
#include "maze/level.h"
#include "maze/level_link.h"
#include "maze/level_verdict.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "level verdict fuzzer: %s\n", what);
  std::abort();
}

int start_cells(const Maze& maze) {
  int starts = 0;
  for (CellKind cell : maze.cells) starts += cell == Start;
  return starts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const LevelText text = read_level_text(bytes);
  if (text.grid != text.problems.empty()) fail("a grid with problems, or no grid without one");
  if (text.problems.size() > most_problems_told + 1) fail("more problems told than the few");

  const LevelVerdict verdict = judge_level_text(bytes);
  if ((verdict.standing == LevelStanding::Playable) != verdict.problems.empty()) fail("a verdict without its reasons");
  if ((verdict.fault == LevelFault::None) != (verdict.standing == LevelStanding::Playable)) fail("a fault and playable");
  if (!text.grid && verdict.standing != LevelStanding::Malformed) fail("a text that is no grid was not malformed");

  if (text.grid) {
    // The game's loader on the same bytes, from a fresh program's grid.
    const std::string path = fuzz::write_input("level.txt", data, size);
    for (CellKind& cell : level_grid) cell = Floor;
    start_column = 0;
    start_row = 0;
    if (!read_level(path.c_str())) fail("a regular file did not load");
    for (int i = 0; i < level_cell_count; ++i) {
      if (level_grid[i] != text.maze.cells[i]) fail("the grid differs from what the game reads");
    }
    if (start_cells(text.maze) > 0 && (start_column != text.maze.start_column || start_row != text.maze.start_row)) {
      fail("the start differs from the game's");
    }
  }

  if (verdict.standing == LevelStanding::Playable) {
    if (start_cells(verdict.maze) != 1) fail("a playable maze without exactly one start");
    const LevelLink link = decode_level_link(encode_level_link({verdict.maze}));
    if (!link.ok || link.mazes.size() != 1) fail("a playable maze's link was refused");
    const Maze& back = link.mazes[0];
    if (back.cells != verdict.maze.cells || back.start_column != verdict.maze.start_column ||
        back.start_row != verdict.maze.start_row) {
      fail("a playable maze's link gave another maze");
    }
  } else if (text.grid && start_cells(verdict.maze) == 1) {
    if (decode_level_link(encode_level_link({verdict.maze})).ok) fail("a link carried a maze the verdict refuses");
  }
  return 0;
}
