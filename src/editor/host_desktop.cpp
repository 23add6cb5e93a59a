// The editor's host on the desktop and under the tests: no page, so no requests and no link to
// open; a level link made is printed on standard output, to copy from there; unsaved changes
// are kept in the user's state folder until they are saved.
#include "editor/host.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "common/regular_file.h"

namespace {

constexpr std::size_t kept_limit = 8192;   // a path line and a level file

// $XDG_STATE_HOME/orvandel, or ~/.local/state/orvandel; empty when neither is set.
std::string state_folder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/') return std::string(state) + "/orvandel";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/state/orvandel";
  return "";
}

// One file a level file, named by a hash of its path: editor-unsaved-HASH.txt, holding the
// path on its first line and then the maze.
std::string kept_file(const std::string& file) {
  const std::string folder = state_folder();
  if (folder.empty()) return "";
  std::uint64_t hash = 14695981039346656037ull;   // FNV-1a
  for (unsigned char c : file) hash = (hash ^ c) * 1099511628211ull;
  char name[64];
  std::snprintf(name, sizeof name, "/editor-unsaved-%016" PRIx64 ".txt", hash);
  return folder + name;
}

// Makes the folder and its parents, for the user alone.
bool make_folders(const std::string& folder) {
  for (std::size_t at = 1; at <= folder.size(); ++at) {
    if (at == folder.size() || folder[at] == '/') {
      if (mkdir(folder.substr(0, at).c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
  }
  return true;
}

}  // namespace

bool host_take_request(HostRequest&) { return false; }

// Kept without a flush to the disk: it guards against a closed window and a crash of the
// editor, not of the machine. A write that fails keeps nothing, and editing goes on.
void host_keep_maze(const std::string& file, const std::string& level_text, bool unsaved) {
  const std::string kept = kept_file(file);
  if (kept.empty()) return;
  if (!unsaved) {
    unlink(kept.c_str());
    return;
  }
  if (!make_folders(state_folder())) return;
  const std::string temporary = kept + ".new";
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  const std::string bytes = file + "\n" + level_text;
  const bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  if (close(fd) != 0 || !written || rename(temporary.c_str(), kept.c_str()) != 0) unlink(temporary.c_str());
}

bool host_kept_maze(const std::string& file, std::string& level_text, bool& unsaved) {
  const std::string kept = kept_file(file);
  if (kept.empty()) return false;
  const int fd = open_regular(kept.c_str());
  if (fd < 0) return false;
  std::string bytes(kept_limit, '\0');
  bytes.resize(read_up_to(fd, &bytes[0], bytes.size()));
  close(fd);
  const std::size_t line_end = bytes.find('\n');
  if (line_end == std::string::npos || bytes.compare(0, line_end, file) != 0 || line_end != file.size()) return false;
  level_text = bytes.substr(line_end + 1);
  unsaved = true;
  return true;
}

bool host_opened_link(std::string&) { return false; }

void host_share_link(const std::string& fragment) {
  std::printf("level link: #%s\n", fragment.c_str());
  std::fflush(stdout);
}

void host_download(const std::string&, const std::string&) {}
