// Mazes from elsewhere for the editor: the maze model's generator and its level links.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "maze/maze.h"

// A fresh solvable maze of a difficulty (1 to 9) and a seed; false, with `message`, when none can be made.
bool generated_maze(int difficulty, std::uint64_t seed, Maze& maze, std::string& message);

// The level link of a maze (a URL fragment without "#"); empty, with `message` saying why, when
// the maze cannot travel as one (it must be a well-formed level: one start, a goal, the border walled). The maze of a
// link, the first of a pack, with `message` saying when it was a pack; a bad or tampered link
// gives false with `message` saying why.
std::string maze_link(const Maze& maze, std::string& message);
bool maze_of_link(const std::string& fragment, Maze& maze, std::string& message);
// Every maze of a link (one, or a pack's in order); false with `message` as maze_of_link.
bool mazes_of_link(const std::string& fragment, std::vector<Maze>& mazes, std::string& message);
// The level link of a pack of 1 to 9 mazes; empty, with `message`, as maze_link.
std::string pack_link(const std::vector<Maze>& mazes, std::string& message);

// Whether `given` (a command line's word, a name typed into Open) is a level link: the page's
// full address or its `#` part, anything with a '#' and text after it. `fragment` receives the
// text after the last '#'.
bool link_fragment_of(const std::string& given, std::string& fragment);
