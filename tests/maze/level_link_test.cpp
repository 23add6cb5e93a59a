// Level links: mazes and packs there and back, the length of a link, and every way of
// spoiling one refused with its reason.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "maze/level_link.h"
#include "maze/maze_generator.h"

namespace {

std::vector<Maze> pack_of(int count) {
  std::vector<Maze> mazes;
  for (int d = 1; d <= count; ++d) mazes.push_back(generate_maze(d, static_cast<std::uint64_t>(100 + d)).maze);
  return mazes;
}

void expect_same(const Maze& a, const Maze& b, const std::string& what) {
  EXPECT_EQ(maze_text(a), maze_text(b)) << what;
  EXPECT_EQ(a.start_column, b.start_column) << what;
  EXPECT_EQ(a.start_row, b.start_row) << what;
}

// A base64url character that stands for another value than c.
char other_char(char c) { return c == 'A' ? 'B' : 'A'; }

}  // namespace

TEST(LevelLink, MazesAndPacksComeBackAsTheyWent) {
  for (int count : {1, 2, 9}) {
    const std::vector<Maze> mazes = pack_of(count);
    const std::string text = encode_level_link(mazes);
    EXPECT_EQ(text.size(), (1 + 49u * count + 4) * 8 / 6 + ((1 + 49u * count + 4) * 8 % 6 != 0)) << count;
    EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"), std::string::npos);
    for (const std::string& given : {text, "#" + text}) {
      const LevelLink link = decode_level_link(given);
      ASSERT_TRUE(link.ok) << count << ": " << link.reason;
      ASSERT_EQ(link.mazes.size(), mazes.size());
      for (std::size_t i = 0; i < mazes.size(); ++i) expect_same(link.mazes[i], mazes[i], "maze " + std::to_string(i));
    }
  }
  EXPECT_EQ(encode_level_link(pack_of(1)).size(), 72u);   // one maze
  EXPECT_EQ(encode_level_link({}), "");
  EXPECT_EQ(encode_level_link(std::vector<Maze>(10, pack_of(1)[0])), "");
}

// A second Start cell travels as floor, which is how the game plays it; the start stays.
TEST(LevelLink, ExtraStartCellsTravelAsFloor) {
  Maze maze = pack_of(1)[0];
  const int start = maze_cell(maze.start_column, maze.start_row);
  int other = -1;
  for (int i = 0; i < level_cell_count && other < 0; ++i) {
    if (maze.cells[i] == Floor && i < start) other = i;
  }
  ASSERT_GE(other, 0);
  maze.cells[other] = Start;
  const LevelLink link = decode_level_link(encode_level_link({maze}));
  ASSERT_TRUE(link.ok) << link.reason;
  EXPECT_EQ(link.mazes[0].cells[other], Floor);
  EXPECT_EQ(link.mazes[0].start_column, maze.start_column);
  EXPECT_EQ(link.mazes[0].start_row, maze.start_row);
}

TEST(LevelLink, SpoiledLinksAreRefusedWithTheirReason) {
  const std::string good = encode_level_link(pack_of(2));
  std::string changed = good;
  changed[20] = other_char(changed[20]);
  const struct {
    const char* name;
    std::string text;
    const char* says;
  } cases[] = {
      {"empty", "", "holds no maze"},
      {"only the hash", "#", "holds no maze"},
      {"a character changed", changed, "checksum"},
      {"cut short", good.substr(0, good.size() - 8), "checksum"},
      {"one character cut", good.substr(0, good.size() - 1), "cut"},
      {"a character left over", good.substr(0, 5), "cut"},
      {"lengthened", good + "AAAA", "checksum"},
      {"a space", good.substr(0, 10) + " " + good.substr(11), "character"},
      {"standard base64's plus", good.substr(0, 10) + "+" + good.substr(11), "character"},
      {"padding", good + "==", "character"},
      {"far too long", std::string(2000, 'A'), "too long"},
  };
  for (const auto& c : cases) {
    const LevelLink link = decode_level_link(c.text);
    EXPECT_FALSE(link.ok) << c.name;
    EXPECT_TRUE(link.mazes.empty()) << c.name;
    EXPECT_NE(link.reason.find(c.says), std::string::npos) << c.name << ": " << link.reason;
    EXPECT_EQ(link.reason.rfind("the link", 0), 0u) << c.name << ": " << link.reason;
  }
}

// Links whose checksum is right but whose content is not: made here byte by byte, as a
// careless or hostile writer could.
TEST(LevelLink, WellSealedNonsenseIsRefusedToo) {
  auto seal = [](std::vector<std::uint8_t> bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::uint8_t b : bytes) {
      crc ^= b;
      for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xFFFFFFFFu;
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<std::uint8_t>(crc >> shift));
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string text;
    std::uint32_t bits = 0;
    int held = 0;
    for (std::uint8_t b : bytes) {
      bits = bits << 8 | b;
      held += 8;
      while (held >= 6) text += alphabet[(bits >> (held -= 6)) & 0x3F];
    }
    if (held > 0) text += alphabet[(bits << (6 - held)) & 0x3F];
    return text;
  };
  // A good maze's bytes: the link of one maze, decoded by hand.
  const Maze maze = pack_of(1)[0];
  std::vector<std::uint8_t> one = {0x11};
  for (int at = 0; at < level_cell_count; at += 4) {
    std::uint8_t b = 0;
    for (int k = 0; k < 4; ++k) {
      const CellKind kind = maze.cells[at + k];
      b = static_cast<std::uint8_t>(b << 2 | (kind == Wall ? 0 : kind == Goal ? 2 : 1));
    }
    one.push_back(b);
  }
  one.push_back(static_cast<std::uint8_t>(maze_cell(maze.start_column, maze.start_row)));
  ASSERT_EQ(seal(one), encode_level_link({maze}));   // the layout the header describes

  auto with = [&](std::size_t at, std::uint8_t value) {
    std::vector<std::uint8_t> bytes = one;
    bytes[at] = value;
    return bytes;
  };
  std::vector<std::uint8_t> no_goal = one, open_border = one;
  for (std::size_t i = 1; i <= 48; ++i) {
    std::uint8_t b = no_goal[i];
    for (int k = 0; k < 4; ++k) {
      if (((b >> (2 * k)) & 3) == 2) b = static_cast<std::uint8_t>((b & ~(3 << (2 * k))) | (1 << (2 * k)));
    }
    no_goal[i] = b;
  }
  open_border[1] = 0x15;   // row 1: wall, then floor, floor, floor
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* says;
  } cases[] = {
      {"version 2", with(0, 0x21), "version 2"},
      {"no mazes", with(0, 0x10), "1 to 9"},
      {"ten mazes", with(0, 0x1A), "1 to 9"},
      {"two mazes named, one there", with(0, 0x12), "bytes long"},
      {"a cell of no kind", with(1, 0xC0), "row 1, column 1"},
      {"the start past the last cell", with(49, 192), "outside"},
      {"the start on the border's wall", with(49, 0), "on a wall"},
      {"no goal", no_goal, "no goal"},
      {"an open border", open_border, "border"},
  };
  for (const auto& c : cases) {
    const LevelLink link = decode_level_link(seal(c.bytes));
    EXPECT_FALSE(link.ok) << c.name;
    EXPECT_NE(link.reason.find(c.says), std::string::npos) << c.name << ": " << link.reason;
  }
}

// Two mazes make 103 bytes, 138 characters: the last one carries 4 bits past the end, which
// must be zero, or the same bytes would have several links.
TEST(LevelLink, BitsPastTheEndMustBeZero) {
  const std::string good = encode_level_link(pack_of(2));
  ASSERT_EQ(good.size(), 138u);
  std::string spare = good;
  spare.back() = static_cast<char>(spare.back() + 1);   // a value with its low four bits zero, plus one
  const LevelLink link = decode_level_link(spare);
  EXPECT_FALSE(link.ok);
  EXPECT_NE(link.reason.find("past the end"), std::string::npos) << link.reason;
}
