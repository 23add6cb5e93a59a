// The editor's host on the desktop and under the tests: no page, so no requests and no link to
// open; a level link made goes on the clipboard (editor/clipboard.h) and to standard output;
// unsaved changes are kept in the user's state folder until they are saved.
//
// Kept changes: every session of the editor keeps the unsaved maze of a level file in a file
// of its own, editor-unsaved-HASH-SESSION.txt (HASH names the level file's path, SESSION the
// process and the start), holding the path on its first line and then the maze. The session
// holds an exclusive lock on each of its kept files for as long as it runs, so a kept file
// that can be locked belongs to a session that has ended (a closed window, a crash). A start
// offers the newest such file of its level file and takes it over; files that another
// running editor holds, older ones and ones that cannot be read are left as they are, and the
// panel says so. Nothing is followed through a link or written over: kept files are made
// with O_EXCL | O_NOFOLLOW inside a state folder that must be the user's own real folder.
#include "editor/host.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "editor/clipboard.h"
#include "editor/kept_names.h"
#include "maze/level_verdict.h"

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

// Makes the folder and its parents, for the user alone.
bool make_folders(const std::string& folder) {
  for (std::size_t at = 1; at <= folder.size(); ++at) {
    if (at == folder.size() || folder[at] == '/') {
      if (mkdir(folder.substr(0, at).c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
  }
  return true;
}

// The state folder opened, when it is the user's own: a folder and not a link to one, owned by
// the user and writable by no one else. -1 when it is not (or is missing and `make` is false).
int open_state_folder(bool make) {
  const std::string folder = state_folder();
  if (folder.empty() || (make && !make_folders(folder))) return -1;
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid() || (info.st_mode & 022) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// A kept file of this session: open and locked for as long as the session runs.
struct Kept {
  std::string file;   // the level file it keeps the maze of
  std::string name;   // its name in the state folder
  int fd;
};
std::vector<Kept> kept_files;
unsigned session_files = 0;   // kept files made by this process, for unique names

bool write_all_at_start(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return ftruncate(fd, static_cast<off_t>(bytes.size())) == 0;
}

// Whether `name` in the folder is still the kept file open as `fd` (not removed or replaced).
bool still_there(int folder, const Kept& kept) {
  struct stat named, open_file;
  return fstatat(folder, kept.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && fstat(kept.fd, &open_file) == 0 &&
         named.st_dev == open_file.st_dev && named.st_ino == open_file.st_ino;
}

// Lets go of a kept file; `remove` removes it too, when it is still the one this session holds.
void let_go(Kept& kept, bool remove) {
  if (remove) {
    const int folder = open_state_folder(false);
    if (folder >= 0) {
      if (still_there(folder, kept)) unlinkat(folder, kept.name.c_str(), 0);
      close(folder);
    }
  }
  close(kept.fd);
  kept.fd = -1;
}

// A new kept file holding `bytes`, locked before it gets its name, so that no other editor
// ever finds it unlocked while this one runs. False when it cannot be made.
bool make_kept(const std::string& file, const std::string& bytes, Kept& made) {
  const int folder = open_state_folder(true);
  if (folder < 0) return false;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  char session[64];
  std::snprintf(session, sizeof session, "%ld-%u-%lx", static_cast<long>(getpid()), ++session_files,
                static_cast<unsigned long>(now.tv_nsec));
  const std::string temporary = std::string(".") + kept_prefix + session;
  const std::string name = kept_prefix + path_hash(file) + "-" + session + kept_suffix;
  const int fd = openat(folder, temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  bool kept = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 && write_all_at_start(fd, bytes);
  // The name is new (this process, this start); a file already there would not be replaced.
  struct stat there;
  kept = kept && fstatat(folder, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT &&
         renameat(folder, temporary.c_str(), folder, name.c_str()) == 0;
  if (!kept && fd >= 0) {
    unlinkat(folder, temporary.c_str(), 0);
    close(fd);
  }
  close(folder);
  if (kept) made = Kept{file, name, fd};
  return kept;
}

Kept* kept_for(const std::string& file) {
  for (Kept& kept : kept_files) {
    if (kept.file == file) return &kept;
  }
  return nullptr;
}

void forget(const Kept* gone) {
  for (std::size_t i = 0; i < kept_files.size(); ++i) {
    if (&kept_files[i] == gone) {
      kept_files.erase(kept_files.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
  }
}

// Whether the text after a kept file's path line is a level file's grid (12 lines of 16
// cells), finished or not: what the editor can open.
bool is_grid(const std::string& text) { return read_level_text(text).grid; }

std::string count_words(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

// Called once a frame: the clipboard answers the programs that paste from it.
bool host_take_request(HostRequest&) {
  clipboard_serve();
  return false;
}

void host_begin_session() {
  for (Kept& kept : kept_files) let_go(kept, false);
  kept_files.clear();
}

// Kept without a flush to the disk: it guards against a closed window and a crash of the
// editor, not of the machine. A write that fails keeps nothing, and editing goes on.
void host_keep_maze(const std::string& file, const std::string& level_text, bool unsaved) {
  Kept* kept = kept_for(file);
  if (!unsaved || file.empty()) {
    if (kept != nullptr) {
      let_go(*kept, true);
      forget(kept);
    }
    return;
  }
  const std::string bytes = file + "\n" + level_text;
  if (kept != nullptr) {
    // Written in place, in one call: a crash of the editor leaves the old maze or the new one.
    struct stat open_file;
    if (fstat(kept->fd, &open_file) == 0 && open_file.st_nlink > 0 && write_all_at_start(kept->fd, bytes)) return;
    let_go(*kept, false);   // removed from under us, or full: made again below
    forget(kept);
  }
  Kept made;
  if (make_kept(file, bytes, made)) kept_files.push_back(made);
}

bool host_kept_maze(const std::string& file, std::string& level_text, bool& unsaved, std::string& note) {
  note.clear();
  const int folder = open_state_folder(false);
  if (folder < 0) {
    struct stat there;
    const std::string name = state_folder();
    if (!name.empty() && lstat(name.c_str(), &there) == 0) {
      note = "Nothing kept is read: the state folder is not yours alone";
    }
    return false;
  }
  const int listed = dup(folder);
  DIR* listing = listed >= 0 ? fdopendir(listed) : nullptr;
  if (listing == nullptr) {
    if (listed >= 0) close(listed);
    close(folder);
    return false;
  }
  const std::string hash = path_hash(file);
  int unreadable = 0, running = 0, older = 0;
  Kept newest{file, "", -1};
  timespec newest_time{};
  std::string newest_text;
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (!kept_name_of(name, hash)) continue;
    const int fd = openat(folder, name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat info;
    if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid()) {
      if (fd >= 0) close(fd);
      ++unreadable;
      continue;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      close(fd);
      ++running;
      continue;
    }
    std::string bytes(kept_limit, '\0');
    const ssize_t got = pread(fd, &bytes[0], bytes.size(), 0);
    bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    const std::size_t line_end = bytes.find('\n');
    if (line_end != std::string::npos && bytes.compare(0, line_end, file) != 0) {
      close(fd);   // another level file's, of the same hash
      continue;
    }
    if (line_end == std::string::npos || !is_grid(bytes.substr(line_end + 1))) {
      close(fd);
      ++unreadable;
      continue;
    }
    const timespec changed = info.st_mtim;
    const bool newer = newest.fd < 0 || changed.tv_sec > newest_time.tv_sec ||
                       (changed.tv_sec == newest_time.tv_sec && changed.tv_nsec > newest_time.tv_nsec);
    if (newest.fd >= 0) ++older;
    if (newer) {
      if (newest.fd >= 0) close(newest.fd);
      newest = Kept{file, name, fd};
      newest_time = changed;
      newest_text = bytes.substr(line_end + 1);
    } else {
      close(fd);
    }
  }
  closedir(listing);
  close(folder);
  std::vector<std::string> notes;
  if (unreadable > 0) notes.push_back(count_words(unreadable, "kept maze", "kept mazes") + " of this file cannot be read: left in the state folder");
  if (running > 0) notes.push_back("another editor has unsaved changes to this file");
  if (older > 0) notes.push_back(count_words(older, "older kept maze", "older kept mazes") + " left in the state folder");
  for (const std::string& line : notes) note += (note.empty() ? "" : "; ") + line;
  if (!note.empty()) note[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(note[0])));
  if (newest.fd < 0) return false;
  Kept* earlier = kept_for(file);   // a session takes over only what no one holds, so none
  if (earlier != nullptr) {
    let_go(*earlier, false);
    forget(earlier);
  }
  kept_files.push_back(newest);
  level_text = newest_text;
  unsaved = true;
  return true;
}

bool host_opened_link(std::string&) { return false; }

bool host_share_link(const std::string& fragment) {
  std::printf("level link: #%s\n", fragment.c_str());
  std::fflush(stdout);
  return clipboard_offer("#" + fragment);
}

bool host_clipboard_text(std::string& text) { return clipboard_text(text); }

void host_download(const std::string&, const std::string&) {}
