// Level files for the editor: a strict reader of the format; the platform's file calls are file_access.h's.
#include "editor/level_files.h"

#include "editor/file_access.h"
#include "maze/level_verdict.h"
#include "maze/maze.h"

bool same_file(const FileIdentity& a, const FileIdentity& b) {
  return a.exists && b.exists && a.device == b.device && a.inode == b.inode;
}

bool maze_from_level_text(const std::string& text, Maze& maze, std::string& message) {
  const LevelText read = read_level_text(text);
  if (!read.grid) {
    message = "not a level: " + read.problems.front();
    return false;
  }
  // Several starts open as they stand: the live check says what the checker says of them, and
  // painting a start keeps only the one painted.
  Maze opened = read.maze;
  message.clear();
  maze = opened;
  return true;
}

bool open_maze_file(const std::string& path, Maze& maze, std::string& message, FileIdentity* opened) {
  FileIdentity read;
  std::string text;
  const bool got = read_level_file(path, text, message, read);
  if (opened != nullptr) *opened = read;
  return got && maze_from_level_text(text, maze, message);
}

bool save_maze_file(const std::string& path, const Maze& maze, std::string& error) {
  FileIdentity written;
  return save_level_file(path, maze, FileIdentity{}, true, written, error) == SaveOutcome::Saved;
}
