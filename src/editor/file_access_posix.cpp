// Level files on the desktop: a reader of regular files only and an atomic writer that replaces only what it may.
#include "editor/file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/regular_file.h"
#include "maze/level_verdict.h"
#include "maze/maze.h"

namespace {

std::string system_error(const std::string& what, int error_number) {
  return what + ": " + std::strerror(error_number);
}

bool write_all(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The folder part of a path ("." for a bare name) and the name part.
std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

FileIdentity identity_of(const struct stat& info) {
  return FileIdentity{true, static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

// What a file that is not a regular one is, in a few words.
const char* kind_words(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a pipe";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "no regular file";
}

// Why open_regular refused `path` (its errno in `open_errno`), and what the path names.
std::string refusal(const std::string& path, int open_errno, FileIdentity& named) {
  const std::string name = name_of(path);
  struct stat link;
  if (lstat(path.c_str(), &link) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return "no file " + name;
    named.exists = true;   // something may be there: better not treated as missing
    return system_error("cannot read " + name, errno);
  }
  named = identity_of(link);
  struct stat target;
  if (stat(path.c_str(), &target) != 0) return name + " is a link to no file";
  if (!S_ISREG(target.st_mode)) return name + " is " + kind_words(target.st_mode) + ", not a level file";
  return system_error("cannot read " + name, open_errno);
}

// Puts `from` in place as `to` when nothing is there: false with errno EEXIST when something
// is, whatever appeared since it was looked at.
bool place_new(const std::string& from, const std::string& to) {
#if defined(__linux__) && defined(RENAME_NOREPLACE)
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
#endif
  if (link(from.c_str(), to.c_str()) == 0) {
    unlink(from.c_str());
    return true;
  }
  if (errno == EEXIST) return false;
  // A file system without hard links: look, then rename; only a file made in between is lost.
  struct stat there;
  if (lstat(to.c_str(), &there) == 0) {
    errno = EEXIST;
    return false;
  }
  return rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace

bool read_level_file(const std::string& path, std::string& text, std::string& message, FileIdentity& opened) {
  opened = FileIdentity{};
  errno = 0;
  const int fd = open_regular(path.c_str());
  if (fd < 0) {
    message = refusal(path, errno, opened);
    return false;
  }
  struct stat info;
  if (fstat(fd, &info) == 0) opened = identity_of(info);
  text.assign(longest_level_file + 1, '\0');
  text.resize(read_up_to(fd, &text[0], text.size()));
  close(fd);
  if (text.size() > longest_level_file) {
    message = "not a level: the file is too long";
    return false;
  }
  return true;
}

bool is_full_path(const std::string& name) { return !name.empty() && name[0] == '/'; }

SaveOutcome save_level_file(const std::string& path, const Maze& maze, const FileIdentity& replaceable, bool replace_any,
                            FileIdentity& written, std::string& error) {
  const std::string name = name_of(path);
  // The file written: the path's own, or the target of the link it is.
  std::string target = path;
  struct stat there;
  bool exists = true;
  if (lstat(path.c_str(), &there) != 0) {
    if (errno != ENOENT) {
      error = system_error("cannot look at " + name, errno);
      return SaveOutcome::Failed;
    }
    exists = false;
  } else if (S_ISLNK(there.st_mode)) {
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr) {
      error = name + " is a link to no file: not saved through it";
      return SaveOutcome::Failed;
    }
    target = resolved;
    std::free(resolved);
    if (stat(target.c_str(), &there) != 0) {
      error = system_error("cannot look at " + name, errno);
      return SaveOutcome::Failed;
    }
  }
  if (exists) {
    if (!S_ISREG(there.st_mode)) {
      error = name + " is " + kind_words(there.st_mode) + ", not a level file: not replaced";
      return SaveOutcome::Failed;
    }
    if (!replace_any && !same_file(identity_of(there), replaceable)) return SaveOutcome::Exists;
  }

  // A short name, so that a name as long as the folder takes still leaves room for it.
  std::string temporary = folder_of(target) + "/.orvXXXXXX";
  const int fd = mkstemp(&temporary[0]);
  if (fd < 0) {
    error = system_error("cannot write beside " + name, errno);
    return SaveOutcome::Failed;
  }
  // Not mkstemp's private permissions: those of the file replaced, or those a new file gets.
  // The owner may always read and write it (a platform without a real umask can report one
  // that leaves nothing).
  mode_t mode;
  if (exists) {
    mode = there.st_mode & 07777;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  fchmod(fd, mode | S_IRUSR | S_IWUSR);   // best effort: the maze is saved all the same
  const bool wrote = write_all(fd, maze_text(maze));
  const int write_errno = errno;
  const bool synced = wrote && fsync(fd) == 0;
  const int sync_errno = errno;
  const bool closed = close(fd) == 0;
  if (!wrote || !synced || !closed) {
    error = system_error("cannot write " + name, !wrote ? write_errno : !synced ? sync_errno : errno);
    unlink(temporary.c_str());
    return SaveOutcome::Failed;
  }
  const bool placed = exists ? rename(temporary.c_str(), target.c_str()) == 0 : place_new(temporary, target);
  if (!placed) {
    const int place_errno = errno;
    unlink(temporary.c_str());
    if (!exists && place_errno == EEXIST) return SaveOutcome::Exists;
    error = system_error("cannot put " + name + " in place", place_errno);
    return SaveOutcome::Failed;
  }
  struct stat saved;
  written = stat(target.c_str(), &saved) == 0 ? identity_of(saved) : FileIdentity{};
  error.clear();
  return SaveOutcome::Saved;
}

std::string editor_path(const std::string& given) { return given; }

std::string working_folder() {
  char here[4096];
  return getcwd(here, sizeof here) != nullptr ? here : "";
}

bool names_anything(const std::string& path) {
  struct stat there;
  return lstat(path.c_str(), &there) == 0;
}

FileIdentity file_identity(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? identity_of(info) : FileIdentity{};
}

bool make_folder(const std::string& path) { return mkdir(path.c_str(), 0755) == 0; }
