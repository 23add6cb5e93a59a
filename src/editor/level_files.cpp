// Level files for the editor: a strict reader of the format and an atomic writer.
#include "editor/level_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/regular_file.h"
#include "maze/level_verdict.h"
#include "maze/maze.h"

namespace {

std::string system_error(const char* what) {
  return std::string(what) + ": " + std::strerror(errno);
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

}  // namespace

bool maze_from_level_text(const std::string& text, Maze& maze, std::string& message) {
  const LevelText read = read_level_text(text);
  if (!read.grid) {
    message = "not a level: " + read.problems.front();
    return false;
  }
  Maze opened = read.maze;
  message.clear();
  if (find_maze_start(opened)) {
    int others = 0;
    const int start = maze_cell(opened.start_column, opened.start_row);
    for (int i = 0; i < level_cell_count; ++i) {
      if (opened.cells[i] == Start && i != start) {
        opened.cells[i] = Floor;
        ++others;
      }
    }
    if (others > 0) message = std::to_string(others + 1) + " starts: the last one kept";
  }
  maze = opened;
  return true;
}

bool open_maze_file(const std::string& path, Maze& maze, std::string& message) {
  const int fd = open_regular(path.c_str());
  if (fd < 0) {
    message = "cannot open " + name_of(path);
    return false;
  }
  std::string text(longest_level_file + 1, '\0');
  text.resize(read_up_to(fd, &text[0], text.size()));
  close(fd);
  if (text.size() > longest_level_file) {
    message = "not a level: the file is too long";
    return false;
  }
  return maze_from_level_text(text, maze, message);
}

bool save_maze_file(const std::string& path, const Maze& maze, std::string& error) {
  std::string temporary = folder_of(path) + "/." + name_of(path) + ".XXXXXX";
  const int fd = mkstemp(&temporary[0]);
  if (fd < 0) {
    error = system_error("cannot write beside it");
    return false;
  }
  // Not mkstemp's private permissions: those of the file replaced, or those a new file gets.
  // The owner may always read and write it (a platform without a real umask can report one
  // that leaves nothing).
  struct stat replaced;
  mode_t mode;
  if (stat(path.c_str(), &replaced) == 0) {
    mode = replaced.st_mode & 07777;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  fchmod(fd, mode | S_IRUSR | S_IWUSR);   // best effort: the maze is saved all the same
  const bool written = write_all(fd, maze_text(maze));
  const int write_errno = errno;
  const bool synced = written && fsync(fd) == 0;
  const int sync_errno = errno;
  const bool closed = close(fd) == 0;
  if (!written || !synced || !closed) {
    errno = !written ? write_errno : !synced ? sync_errno : errno;
    error = system_error("cannot write");
    unlink(temporary.c_str());
    return false;
  }
  if (rename(temporary.c_str(), path.c_str()) != 0) {
    error = system_error("cannot put it in place");
    unlink(temporary.c_str());
    return false;
  }
  error.clear();
  return true;
}
