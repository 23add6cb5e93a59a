// A pack saved as a folder of level files, level1.txt to levelN.txt, as the game and the
// launcher play a folder.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "editor/level_files.h"
#include "maze/level_link.h"
#include "maze/maze.h"

// The folder a pack was last saved to, and the level files written there: those are replaced
// (or removed, for a pack grown shorter) without asking.
struct PackFolder {
  std::string folder;
  std::array<FileIdentity, max_pack_mazes> written{};
};

enum class PackSaveOutcome {
  Saved,
  Ask,      // the folder holds files this editor did not write there: nothing written
  Failed,   // `message` says why; some level files may be written
};

// Saves the pack into `folder` (made when missing; its parent must exist). A folder that holds
// anything but the level files of `ours` gives Ask until `confirmed`; confirmed, those files
// are replaced as the player asked, and any other file is left as it is. Level files of `ours`
// past the pack's end are removed; any other past its end is left, and `message` names it
// (the game would play it after the pack). `ours` becomes what was written.
PackSaveOutcome save_pack_folder(const std::string& folder, const std::vector<Maze>& mazes, PackFolder& ours,
                                 bool confirmed, std::string& message);

// "level3.txt": the file of the pack's maze `index` (from 0).
std::string pack_level_name(int index);
