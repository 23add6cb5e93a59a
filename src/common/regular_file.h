// Opening only regular files: every picture, level and sound the game reads is opened through here.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
