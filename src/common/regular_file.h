// Opening only regular files, and reading them: every picture, level and sound the game reads is opened through here.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

// Opens path for reading when it is a regular file; -1 otherwise, and the caller closes what
// it gets. A folder, a pipe or a device counts as a file that cannot be opened, and the open
// does not wait for a pipe's writer. The kind is checked on the open file, so nothing swapped
// in after the check is read. When size is not null it receives the file's size at the open.
// Header only, with no other part of the game behind it, so that every subsystem may use it.
inline int open_regular(const char* path, std::uint64_t* size = nullptr) {
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    return -1;
  }
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return -1;
  }
  if (size != nullptr) {
    *size = static_cast<std::uint64_t>(info.st_size);
  }
  return fd;
}

// Reads up to `limit` bytes into buffer and gives how many came; a read error ends the data
// there, as the end of the file would. A read cut short by a signal is taken up again.
inline std::size_t read_up_to(int fd, void* buffer, std::size_t limit) {
  std::size_t got = 0;
  while (got < limit) {
    const ssize_t n = read(fd, static_cast<char*>(buffer) + got, limit - got);
    if (n > 0) {
      got += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  return got;
}
