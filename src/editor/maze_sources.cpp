// The generator and the level links, as the maze model provides them.
#include "editor/maze_sources.h"

bool generated_maze(int, std::uint64_t, Maze&, std::string& message) {
  message = "the generator is not in this build";
  return false;
}

std::string maze_link(const Maze&) { return ""; }

bool maze_of_link(const std::string&, Maze&, std::string& message) {
  message = "level links are not in this build";
  return false;
}
