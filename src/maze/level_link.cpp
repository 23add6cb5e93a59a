// Level links: mazes packed two bits a cell, checked by CRC-32, written in base64url.
#include "maze/level_link.h"

#include <cstdint>
#include <utility>

#include "maze/level_verdict.h"

namespace {

// Four 2-bit cells fill a byte, so a maze takes 48 bytes plus one for its start index. The encoder
// and the decoder both take their offsets from these sizes.
constexpr int cells_per_byte = 4;
constexpr std::size_t cell_bytes = level_cell_count / cells_per_byte;   // 48
constexpr std::size_t maze_bytes = cell_bytes + 1;                       // and the start
constexpr std::size_t header_bytes = 1;
constexpr std::size_t checksum_bytes = 4;

// These differ from the CellKind values (Wall is -1 there, Floor 0), so kinds are translated both
// ways, never cast.
enum CellCode : std::uint8_t { WallCode = 0, FloorCode = 1, GoalCode = 2 };

const char base64url[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Bit by bit, low bit first: 0u - (crc & 1u) is all ones when the low bit is set and zero
// otherwise, so the polynomial is applied without a branch.
std::uint32_t crc32(const std::vector<std::uint8_t>& bytes, std::size_t count) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < count; ++i) {
    crc ^= bytes[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc ^ 0xFFFFFFFFu;
}

// Only the low `held` bits of `bits` are still to be written; older ones shift out of the top
// harmlessly. Two mazes make 103 bytes, 824 bits: 137 full characters, then one holding the last 2
// bits above four zeros.
std::string to_base64url(const std::vector<std::uint8_t>& bytes) {
  std::string text;
  std::uint32_t bits = 0;
  int held = 0;
  for (std::uint8_t b : bytes) {
    bits = (bits << 8) | b;
    held += 8;
    while (held >= 6) {
      held -= 6;
      text += base64url[(bits >> held) & 0x3F];
    }
  }
  if (held > 0) text += base64url[(bits << (6 - held)) & 0x3F];
  return text;
}

// The inverse of the base64url table, so the two must change together; -1 marks a character
// outside it.
int sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '-') return 62;
  if (c == '_') return 63;
  return -1;
}

// Builds a fresh link, so a refusal never carries mazes decoded before the fault was found.
LevelLink refused(const std::string& reason, const std::string& subject = "the link ") {
  LevelLink link;
  link.reason = subject + reason;
  return link;
}

std::string nth(std::size_t n) { return std::to_string(n); }

}  // namespace

std::string encode_level_link(const std::vector<Maze>& mazes) {
  if (mazes.empty() || mazes.size() > max_pack_mazes) return "";
  std::vector<std::uint8_t> bytes;
  bytes.push_back(static_cast<std::uint8_t>(level_link_version << 4 | mazes.size()));
  for (const Maze& maze : mazes) {
    for (std::size_t at = 0; at < cell_bytes; ++at) {
      std::uint8_t b = 0;
      for (int k = 0; k < cells_per_byte; ++k) {
        const CellKind kind = maze.cells[at * cells_per_byte + static_cast<std::size_t>(k)];
        // A Start cell packs as floor; the index byte after the cells is what keeps the start.
        const std::uint8_t code = kind == Wall ? WallCode : kind == Goal ? GoalCode : FloorCode;
        // The first cell ends up in the top two bits: wall, wall, floor, goal gives 00 00 01 10,
        // or 0x06.
        b = static_cast<std::uint8_t>(b << 2 | code);
      }
      bytes.push_back(b);
    }
    bytes.push_back(static_cast<std::uint8_t>(maze_cell(maze.start_column, maze.start_row)));
  }
  return sealed_level_link(std::move(bytes));
}

std::string sealed_level_link(std::vector<std::uint8_t> bytes) {
  // Taken before the loop appends to the same vector, so the checksum covers the payload alone.
  const std::uint32_t crc = crc32(bytes, bytes.size());
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<std::uint8_t>(crc >> shift));
  return to_base64url(bytes);
}

LevelLink decode_level_link(const std::string& text) {
  const std::size_t skip = !text.empty() && text[0] == '#' ? 1 : 0;
  const std::size_t length = text.size() - skip;
  if (length == 0) return refused("holds no maze");
  // The longest link: nine mazes. Longer text is refused before anything is decoded.
  const std::size_t longest = ((header_bytes + max_pack_mazes * maze_bytes + checksum_bytes) * 8 + 5) / 6;
  if (length > longest) return refused("is too long: " + nth(length) + " characters, a pack of nine takes " + nth(longest));
  // One character over a multiple of four adds only 6 bits, too few for a byte.
  if (length % 4 == 1) return refused("is cut: " + nth(length) + " characters make no whole bytes");

  std::vector<std::uint8_t> bytes;
  std::uint32_t bits = 0;
  int held = 0;
  for (std::size_t i = 0; i < length; ++i) {
    const char c = text[skip + i];
    const int v = sextet(c);
    if (v < 0) return refused("has a character that no link holds at place " + nth(i + 1));
    bits = (bits << 6) | static_cast<std::uint32_t>(v);
    held += 6;
    if (held >= 8) {
      held -= 8;
      bytes.push_back(static_cast<std::uint8_t>(bits >> held));
    }
  }
  // The 2 or 4 bits left over must be zero, as the encoder writes them; otherwise several texts
  // would decode to the same bytes.
  if ((bits & ((1u << held) - 1)) != 0) return refused("was changed: its last character carries bits past the end");

  // Also keeps the read of bytes[0] and the subtraction for `payload` below in range.
  if (bytes.size() < header_bytes + maze_bytes + checksum_bytes) return refused("is cut: too short for one maze");
  const int version = bytes[0] >> 4;
  const std::size_t count = bytes[0] & 0x0F;
  const std::size_t expected = header_bytes + count * maze_bytes + checksum_bytes;
  const std::size_t payload = bytes.size() - checksum_bytes;
  std::uint32_t stored = 0;
  for (std::size_t i = 0; i < checksum_bytes; ++i) stored = stored << 8 | bytes[payload + i];
  // Checked before version and count, so a damaged first byte is reported as damage and not as
  // another version.
  if (stored != crc32(bytes, payload)) return refused("was cut or changed: its checksum does not match");
  if (version != level_link_version) {
    return refused("is of version " + std::to_string(version) + "; this game reads version " +
                   std::to_string(level_link_version));
  }
  if (count < 1 || count > max_pack_mazes) return refused("names " + nth(count) + " mazes; a pack holds 1 to 9");
  // With the exact size known, every maze offset below stays inside the payload.
  if (bytes.size() != expected) {
    return refused("is " + nth(bytes.size()) + " bytes long; " + nth(count) + " mazes take " + nth(expected));
  }

  LevelLink link;
  for (std::size_t m = 0; m < count; ++m) {
    const std::string which = count == 1 ? "the link's maze " : "the link's maze " + nth(m + 1) + " ";
    const std::size_t base = header_bytes + m * maze_bytes;
    Maze maze;
    for (int i = 0; i < level_cell_count; ++i) {
      const std::uint8_t b = bytes[base + static_cast<std::size_t>(i / cells_per_byte)];
      // Undoes the packing order: cell 5 is in byte 1 at i % 4 = 1, so the shift is 2 * (4 - 1 -
      // 1) = 4.
      const int code = (b >> (2 * (cells_per_byte - 1 - i % cells_per_byte))) & 3;
      if (code > GoalCode) {
        return refused("has a cell of no kind at row " + std::to_string(i / level_columns + 1) + ", column " +
                           std::to_string(i % level_columns + 1),
                       which);
      }
      maze.cells[i] = code == WallCode ? Wall : code == GoalCode ? Goal : Floor;
    }
    const int start = bytes[base + cell_bytes];
    // A byte can hold up to 255, so this must come before `start` indexes the cells.
    if (start >= level_cell_count) return refused("puts its start outside the maze", which);
    if (maze.cells[start] != Floor) {
      return refused(std::string("puts its start on ") + (maze.cells[start] == Wall ? "a wall" : "a goal"), which);
    }
    // The cells decode only to wall, floor or goal, so this makes the one Start cell that
    // judge_maze requires.
    maze.cells[start] = Start;
    maze.start_column = start % level_columns;
    maze.start_row = start / level_columns;
    // Judged as a level file is: a link never carries what the checker would refuse.
    const LevelVerdict verdict = judge_maze(maze);
    if (verdict.standing != LevelStanding::Playable) {
      // front() has an entry here: judge_maze adds a problem on each path that does not end in
      // Playable.
      return refused(std::string("is ") + standing_words(verdict.standing) + ": " + verdict.problems.front(), which);
    }
    link.mazes.push_back(maze);
  }
  link.ok = true;
  return link;
}
