// Opening and saving a maze as a level file: 12 lines of 16 cells ("x" wall, "o" floor, "s" start, "b" goal).
#pragma once

#include <cstdint>
#include <string>

#include "maze/maze.h"

// The file a path named when the editor read or wrote it (a link followed to its target): a
// save replaces without asking only the very file it last read or wrote.
struct FileIdentity {
  bool exists = false;   // false: the path named nothing at all (not even a link)
  std::uint64_t device = 0, inode = 0;
};
bool same_file(const FileIdentity& a, const FileIdentity& b);

// Reads a level file into `maze`. False, with `message` saying why and `maze` unchanged, when
// the file cannot be opened as a regular file (a folder, a pipe or a device is not read, and
// a pipe is never waited for), is longer than longest_level_file, or is not 12 lines of 16
// cell characters as the game reads them (maze/level_verdict.h). An unfinished maze (no
// start, several, no goal, an open border) opens as it is, and the live check says what keeps
// it from being a level; `message` is then empty. `opened`, when given,
// receives the file read, or what the path names when it was refused (exists false when
// there is no such file).
bool open_maze_file(const std::string& path, Maze& maze, std::string& message, FileIdentity* opened = nullptr);

enum class SaveOutcome {
  Saved,
  Exists,   // another file is there and may not be replaced unasked: nothing written
  Failed,   // `error` says why: nothing written
};

// Writes the maze as a level file in one step: into a new file beside the file written (a
// short hidden name, so any name the folder takes can be saved), flushed to the disk, then
// renamed over it, so that the file holds the old maze or the new one, never a part.
//
// A link is followed: its target is written, with the target's permissions, and the link
// stays. A file is replaced only when it is a regular file and either `replace_any` is set
// (the player confirmed that name) or it is `replaceable` (the file the editor read or wrote
// there); any other file there gives Exists. A folder, a pipe, a device and a link to nothing
// are never replaced (Failed). A file put in place of none does not replace one that appears
// meanwhile. `written` receives the file saved.
SaveOutcome save_level_file(const std::string& path, const Maze& maze, const FileIdentity& replaceable, bool replace_any,
                            FileIdentity& written, std::string& error);

// save_level_file of a name the caller owns (a folder of its own): any regular file there is
// replaced. False, with `error` saying why, when nothing was saved.
bool save_maze_file(const std::string& path, const Maze& maze, std::string& error);

// The maze of level file text, by the same rules as open_maze_file.
bool maze_from_level_text(const std::string& text, Maze& maze, std::string& message);
