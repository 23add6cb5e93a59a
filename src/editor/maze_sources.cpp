// The generator and the level links, as the maze model provides them.
#include "editor/maze_sources.h"

#include "maze/level_link.h"
#include "maze/maze_generator.h"

bool generated_maze(int difficulty, std::uint64_t seed, Maze& maze, std::string& message) {
  // A refused difficulty leaves `maze` as it was.
  if (difficulty < easiest_difficulty || difficulty > hardest_difficulty) {
    message = "the difficulty is 1 to 9";
    return false;
  }
  maze = generate_maze(difficulty, seed).maze;
  message.clear();
  return true;
}

// A single maze travels as a pack of one, so it passes the same decoding test as a longer pack.
std::string maze_link(const Maze& maze, std::string& message) { return pack_link({maze}, message); }

bool mazes_of_link(const std::string& fragment, std::vector<Maze>& mazes, std::string& message) {
  const LevelLink link = decode_level_link(fragment);
  message = link.ok ? "" : link.reason;
  if (link.ok) mazes = link.mazes;
  return link.ok;
}

std::string pack_link(const std::vector<Maze>& mazes, std::string& message) {
  if (mazes.empty()) {
    message = "the pack holds no maze";
    return "";
  }
  // The encoder takes any maze; what the decoder refuses, no one could open.
  const std::string link = encode_level_link(mazes);
  // Decoding the fresh link puts it to the test that maze_of_link and mazes_of_link make when it
  // is opened. The decoded mazes are not used further; only the encoder's text is returned.
  const LevelLink check = decode_level_link(link);
  if (!check.ok) {
    message = check.reason;
    return "";
  }
  message.clear();
  return link;
}

bool maze_of_link(const std::string& fragment, Maze& maze, std::string& message) {
  const LevelLink link = decode_level_link(fragment);
  if (!link.ok) {
    message = link.reason;
    return false;
  }
  maze = link.mazes.front();   // a pack opens at its first maze
  // Success can come with a message, "the first of a pack of 3" for three mazes, so callers must
  // judge by the return value and not by an empty message.
  message = link.mazes.size() > 1 ? "the first of a pack of " + std::to_string(link.mazes.size()) : "";
  return true;
}

bool link_fragment_of(const std::string& given, std::string& fragment) {
  const std::size_t hash = given.rfind('#');
  // An address that ends in '#' carries no link. What follows the '#' is not decoded here, so true
  // does not yet mean that the link opens.
  if (hash == std::string::npos || hash + 1 == given.size()) return false;
  fragment = given.substr(hash + 1);
  return true;
}
