// The generator and the level links, as the maze model provides them.
#include "editor/maze_sources.h"

#include "maze/maze_generator.h"

bool generated_maze(int difficulty, std::uint64_t seed, Maze& maze, std::string& message) {
  if (difficulty < easiest_difficulty || difficulty > hardest_difficulty) {
    message = "the difficulty is 1 to 9";
    return false;
  }
  maze = generate_maze(difficulty, seed).maze;
  message.clear();
  return true;
}

std::string maze_link(const Maze&) { return ""; }

bool maze_of_link(const std::string&, Maze&, std::string& message) {
  message = "level links are not in this build";
  return false;
}
