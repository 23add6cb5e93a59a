// Level links: a maze, or a pack of up to nine, as a short URL-safe text for a link's fragment.
//
// The text is base64url (A-Z a-z 0-9 - _, no padding) of these bytes:
//   byte 0            the version (1) in the high four bits, the number of mazes (1 to 9) in the low
//   49 bytes a maze   the 192 cells row by row, four to a byte from the high bits down, two bits
//                     each: 0 wall, 1 floor, 2 goal (3 is no cell); then the start cell's index
//                     (row × 16 + column, 0 to 191), which the cells hold as floor
//   4 bytes           CRC-32 (the one of zlib and PNG) of every byte before it, high byte first
// One maze makes 54 bytes, 72 characters. The page reads links through this same decoder
// (maze/level_link_web.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "maze/maze.h"

constexpr int level_link_version = 1;
constexpr std::size_t max_pack_mazes = 9;

// The link text of 1 to max_pack_mazes mazes; empty for none or too many. Each maze's start
// is its start_column and start_row; any other Start cell goes as floor, as the game plays it.
std::string encode_level_link(const std::vector<Maze>& mazes);

// The link text of bytes laid out as above but for the checksum, which is added: what
// encode_level_link writes last, and how tests and fuzzers seal bytes of their own making.
std::string sealed_level_link(std::vector<std::uint8_t> bytes);

struct LevelLink {
  bool ok = false;
  std::vector<Maze> mazes;   // when ok: 1 to 9 playable mazes, each with exactly one Start cell
  std::string reason;        // when not ok: why, in a sentence for the player ("the link ...")
};

// The mazes of a link text (a leading '#' is allowed). Refuses, with the reason, anything that
// is not exactly such a text: a character outside base64url, a cut or lengthened text, another
// version or number of mazes, a checksum that does not match (a changed character), a cell with
// no kind, a start outside the maze or on a wall or goal, and a maze that judge_maze
// (maze/level_verdict.h) does not find playable, with its words: "the link's maze 2 is
// unsolvable: no goal can be reached from the start at (60, 60)".
LevelLink decode_level_link(const std::string& text);
