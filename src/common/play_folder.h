// A private folder to run the game in on levels of its own (Windows): the game reads its Data
// relative to the working directory, so the folder's Data holds the levels to play and, beside
// them, the game's own content. The editor's play and the pack launcher make one each run.
#pragma once

#include <string>
#include <vector>

// Makes a new folder under the user's temporary folder, with a Data folder inside, readable
// by its maker's account as the temporary folder is. Data gets each file of `shipped_data`
// (the game's Data folder) except its level files level1.txt to level9.txt, or only those
// named in `only` when it is not empty: as a hard link where the file system makes one, else
// as a copy; folders and links there are left out, and a file that cannot be taken is only
// missing in the run (a silent sound, a picture not drawn). False, with `error` saying why
// and nothing left behind, when the folder cannot be made.
bool make_play_folder(const std::wstring& shipped_data, const std::vector<std::wstring>& only, std::wstring& folder,
                      std::string& error);

// Writes `bytes` as the new file Data\level<number>.txt of the play folder (never over one).
bool put_play_level(const std::wstring& folder, int number, const std::string& bytes, std::string& error);

// The path of Data\level<number>.txt in the play folder.
std::wstring play_level_path(const std::wstring& folder, int number);

// Removes the play folder: the files of its Data (links removed, not their targets), Data and
// the folder. Anything else found in it stays, and with it the folder.
void remove_play_folder(const std::wstring& folder);

// The folder of the running program (its .exe), with a final "\"; empty when unknown.
std::wstring program_folder();
