// Level links: mazes and packs there and back, the length of a link, and the shared table of
// good and spoiled links, refused with their reasons.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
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

// The table of links that the page's decoder reads too (level_links.tsv): what each gives,
// mazes or the reason it is refused, word for word; the good ones are also written back the same.
TEST(LevelLink, TheSharedTableDecodesAsWritten) {
  std::ifstream in(ORVANDEL_SOURCE_DIR "/tests/maze/level_links.tsv");
  ASSERT_TRUE(in) << "level_links.tsv";
  std::string line;
  int cases = 0, good = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    std::istringstream split(line);
    for (std::string f; std::getline(split, f, '\t');) fields.push_back(f);
    ASSERT_EQ(fields.size(), 4u) << line;
    const std::string& name = fields[0];
    const LevelLink link = decode_level_link(fields[1]);
    ++cases;
    if (fields[2] == "refused") {
      EXPECT_FALSE(link.ok) << name;
      EXPECT_TRUE(link.mazes.empty()) << name;
      EXPECT_EQ(link.reason, fields[3]) << name;
      continue;
    }
    ASSERT_EQ(fields[2], "ok") << name;
    ASSERT_TRUE(link.ok) << name << ": " << link.reason;
    ++good;
    std::string cells;
    for (const Maze& maze : link.mazes) {
      if (!cells.empty()) cells += ',';
      for (char c : maze_text(maze)) {
        if (c != '\n') cells += c;
      }
    }
    EXPECT_EQ(cells, fields[3]) << name;
    const std::string written = fields[1][0] == '#' ? fields[1].substr(1) : fields[1];
    EXPECT_EQ(encode_level_link(link.mazes), written) << name;
  }
  EXPECT_GE(good, 3);
  EXPECT_GE(cases, 20);
}
