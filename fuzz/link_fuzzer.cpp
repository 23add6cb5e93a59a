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

// CRC-32 as zlib and PNG have it, as the link's last four bytes carry it.
std::uint32_t crc32(const std::vector<std::uint8_t>& bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::uint8_t b : bytes) {
    crc ^= b;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc ^ 0xFFFFFFFFu;
}

std::string base64url(const std::vector<std::uint8_t>& bytes) {
  static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string text;
  std::uint32_t bits = 0;
  int held = 0;
  for (std::uint8_t b : bytes) {
    bits = (bits << 8) | b;
    held += 8;
    while (held >= 6) {
      held -= 6;
      text += digits[(bits >> held) & 0x3F];
    }
  }
  if (held > 0) text += digits[(bits << (6 - held)) & 0x3F];
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text;
  if (size > 0 && (data[0] & 1) != 0) {
    text.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
  } else {
    std::vector<std::uint8_t> bytes(data + (size > 0 ? 1 : 0), data + size);
    const std::uint32_t crc = crc32(bytes);
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<std::uint8_t>(crc >> shift));
    text = base64url(bytes);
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
