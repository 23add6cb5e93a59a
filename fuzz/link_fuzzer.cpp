// Fuzzes the level link decoder: the input's bytes made into a link whose checksum matches (so
// that the fuzzer gets past it to the mazes), or, when the first byte is odd, the input as the
// link's text itself. A link is taken only with playable mazes, and one taken is written back
// as the very same text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "maze/level_link.h"
#include "maze/level_verdict.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "link fuzzer: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text;
  if (size > 0 && (data[0] & 1) != 0) {
    text.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
  } else {
    text = sealed_level_link(std::vector<std::uint8_t>(data + (size > 0 ? 1 : 0), data + size));
  }
  const LevelLink link = decode_level_link(text);
  if (!link.ok) {
    if (!link.mazes.empty()) fail("a refused link gave mazes");
    if (link.reason.compare(0, 8, "the link") != 0) fail("a refusal without its reason");
    return 0;
  }
  if (link.mazes.empty() || link.mazes.size() > max_pack_mazes) fail("a link taken with no mazes or too many");
  for (const Maze& maze : link.mazes) {
    const LevelVerdict verdict = judge_maze(maze);
    if (verdict.standing != LevelStanding::Playable) fail("a link carried a maze that cannot be played");
    if (maze.cells[maze_cell(maze.start_column, maze.start_row)] != Start) fail("the start is no Start cell");
  }
  const std::string written = encode_level_link(link.mazes);
  if (written != (text[0] == '#' ? text.substr(1) : text)) fail("a link taken is not written back the same");
  return 0;
}
