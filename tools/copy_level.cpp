// orvandel-copy-level: copies one level file, read once as a regular file, to a new file; the launcher's safe copy.
//
//   orvandel-copy-level FILE COPY
//
// Reads FILE from one open, only when it is a regular file (a folder, a pipe or a device is
// refused, and a pipe nobody writes to is not waited for) of at most 64 KiB, and writes its
// bytes to COPY, which must not exist yet: it is made new (mode 0600), and a symbolic link
// in its place is not followed. The launcher copies each level into its private folder
// with it and then checks and plays the copy, so a file swapped after the copy never reaches
// the game. FILE is taken as it stands, even when it starts with "-": there are no options.
//
// Exit status: 0 when copied; 2 when FILE cannot be read as a level (message on standard
// error, naming FILE as given); 1 when COPY cannot be written (nothing is left of it); 3 on
// a usage error.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/regular_file.h"

namespace {

enum Status { copied = 0, not_written = 1, unreadable = 2, usage_error = 3 };

// The longest level file taken, as the checker does: far more than a well-formed level (12
// lines of 16 cells and CR LF: 216 bytes), and a bound on what a device or a huge file costs.
constexpr std::size_t longest_level_file = 64 * 1024;

// Why file_name could not be opened as a regular file, looked up after the failed open (for
// the message only: nothing is read from what this finds).
std::string why_unopened(const char* file_name) {
  struct stat info;
  if (stat(file_name, &info) != 0) {
    return errno == ENOENT ? "does not exist" : std::string("cannot be opened: ") + std::strerror(errno);
  }
  if (S_ISDIR(info.st_mode)) return "is a folder, not a level file";
  if (!S_ISREG(info.st_mode)) return "is not a regular file (a pipe, a device or a socket)";
  return "cannot be opened: permission denied or changed meanwhile";
}

bool write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

int copy_level(const char* file_name, const char* copy_name) {
  const int in = open_regular(file_name);
  if (in < 0) {
    std::fprintf(stderr, "%s: %s\n", file_name, why_unopened(file_name).c_str());
    return unreadable;
  }
  std::string text(longest_level_file + 1, '\0');
  const std::size_t got = read_up_to(in, text.data(), text.size());
  close_regular(in);
  if (got > longest_level_file) {
    std::fprintf(stderr, "%s: is longer than %zu bytes, far more than a level\n", file_name, longest_level_file);
    return unreadable;
  }
  const int out = open(copy_name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (out < 0) {
    std::fprintf(stderr, "%s: cannot be made: %s\n", copy_name, std::strerror(errno));
    return not_written;
  }
  bool written = write_all(out, text.data(), got);
  written = close(out) == 0 && written;
  if (!written) {
    std::fprintf(stderr, "%s: cannot be written: %s\n", copy_name, std::strerror(errno));
    unlink(copy_name);
    return not_written;
  }
  return copied;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || argv[1][0] == '\0' || argv[2][0] == '\0') {
    std::fprintf(stderr, "usage: orvandel-copy-level FILE COPY\n");
    return usage_error;
  }
  return copy_level(argv[1], argv[2]);
}
