// The page's maze of the day: the generated maze of a date, as a level link the page plays.
#include <cstdint>
#include <string>
#include <vector>

#include <emscripten/emscripten.h>

#include "maze/level_link.h"
#include "maze/maze_generator.h"

namespace {

// Every day's maze is of the middle difficulty: hard enough to be a puzzle, never the
// one-cell corridors of the last levels.
constexpr int day_difficulty = 5;

}  // namespace

// The link text of the maze whose seed is the date (the number YYYYMMDD of the UTC day).
// The text stays valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* orvandel_maze_of_the_day(std::uint32_t date) {
  static std::string link;
  link = encode_level_link({generate_maze(day_difficulty, date).maze});
  return link.c_str();
}
