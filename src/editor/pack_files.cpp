// Saving a pack as a folder: every file there is either one this editor wrote or is asked about.
#include "editor/pack_files.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "editor/file_access.h"

namespace {

// The index of a pack's level file name ("level1.txt" -> 0), or -1.
int pack_index(const std::string& name) {
  for (int i = 0; i < static_cast<int>(max_pack_mazes); ++i) {
    // Names are compared with the ones pack_level_name builds, so only an exact match counts:
    // "level01.txt" gives -1.
    if (name == pack_level_name(i)) return i;
  }
  return -1;
}

FileIdentity named(const std::string& path) { return file_identity(path); }

bool is_ours(const PackFolder& ours, const std::string& folder, int index) {
  // The index test comes first because -1 must not reach `written`. The folder is compared as
  // text, so another spelling of the same path counts as a different folder. A file put under the
  // same name by someone else has another identity and is not ours; nor is a slot never written,
  // whose `exists` is false.
  return index >= 0 && ours.folder == folder && same_file(named(folder + "/" + pack_level_name(index)), ours.written[index]);
}

}  // namespace

std::string pack_level_name(int index) { return "level" + std::to_string(index + 1) + ".txt"; }

PackSaveOutcome save_pack_folder(const std::string& folder, const std::vector<Maze>& mazes, PackFolder& ours,
                                 bool confirmed, std::string& message) {
  message.clear();
  if (mazes.empty() || mazes.size() > max_pack_mazes) {
    message = "the pack holds no maze";
    return PackSaveOutcome::Failed;
  }
  struct stat info;
  if (stat(folder.c_str(), &info) != 0) {
    // Only a missing folder is made; any other failure of stat is reported as it is.
    if (errno != ENOENT || !make_folder(folder)) {
      message = "cannot make the folder: " + std::string(std::strerror(errno));
      return PackSaveOutcome::Failed;
    }
  } else if (!S_ISDIR(info.st_mode)) {
    message = "it is no folder";
    return PackSaveOutcome::Failed;
  }
  DIR* listing = opendir(folder.c_str());
  if (listing == nullptr) {
    message = "cannot read the folder: " + std::string(std::strerror(errno));
    return PackSaveOutcome::Failed;
  }
  int others = 0;
  std::vector<int> left;   // level files past the pack's end that are not ours
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const int index = pack_index(name);
    if (is_ours(ours, folder, index)) continue;
    ++others;
    // The cast keeps this a signed comparison, so that -1, a name that is no level file, stays out
    // of `left`. For a pack of three, a foreign level5.txt (index 4) is listed, while a foreign
    // level2.txt (index 1) only counts towards the question, since a confirmed save replaces it.
    if (index >= static_cast<int>(mazes.size())) left.push_back(index);
  }
  closedir(listing);
  if (others > 0 && !confirmed) {
    message = std::to_string(others) + (others == 1 ? " file" : " files") + " this editor did not write";
    return PackSaveOutcome::Ask;
  }
  // The new identities are gathered apart from `ours`, because is_ours must go on comparing with
  // the previous save until the removal below is done.
  PackFolder written;
  written.folder = folder;
  for (std::size_t i = 0; i < mazes.size(); ++i) {
    const int index = static_cast<int>(i);
    const std::string path = folder + "/" + pack_level_name(index);
    const FileIdentity replaceable = is_ours(ours, folder, index) ? ours.written[i] : FileIdentity{};
    std::string error;
    const SaveOutcome saved = save_level_file(path, mazes[i], replaceable, confirmed, written.written[i], error);
    if (saved == SaveOutcome::Exists) {
      message = pack_level_name(index) + " appeared meanwhile";
      return PackSaveOutcome::Ask;
    }
    if (saved == SaveOutcome::Failed) {
      message = pack_level_name(index) + ": " + error;
      // The levels saved before the failure are on record, so a new try knows them as its own.
      ours = written;
      return PackSaveOutcome::Failed;
    }
  }
  // What this editor wrote past the pack's end goes: the game would play it after the pack.
  for (int index = static_cast<int>(mazes.size()); index < static_cast<int>(max_pack_mazes); ++index) {
    // `ours` still describes the previous save here: a pack that shrank from five mazes to three
    // loses level4.txt and level5.txt, each only if it is still the very file written then.
    if (is_ours(ours, folder, index)) unlink((folder + "/" + pack_level_name(index)).c_str());
  }
  for (int index : left) {
    // The names come in the order the folder listed them, which need not be by number. The outcome
    // is still Saved, with the message as a notice.
    message += (message.empty() ? "" : ", ") + pack_level_name(index);
  }
  if (!left.empty()) message += " left as it was: the game plays it after the pack";
  ours = written;
  return PackSaveOutcome::Saved;
}
