// Opening only regular files, and reading them: every picture, level and sound the game reads is opened through here.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#include <stdio.h>   // SEEK_SET
#else
#include <unistd.h>
#endif

#include <cerrno>
#include <cstddef>
#include <cstdint>

// Opens path for reading when it is a regular file; -1 otherwise, and the caller closes what
// it gets. A folder, a pipe or a device counts as a file that cannot be opened, and the open
// does not wait for a pipe's writer. The kind is checked on the open file, so nothing swapped
// in after the check is read. When size is not null it receives the file's size at the open.
// Header only, with no other part of the game behind it, so that every subsystem may use it.
// On Windows the file is opened in binary mode (text mode would end a sound at its first
// Ctrl-Z byte and fold its CR LF pairs) and is not inherited by child processes.
inline int open_regular(const char* path, std::uint64_t* size = nullptr) {
#ifdef _WIN32
  const int fd = _open(path, _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) {
    return -1;
  }
  struct _stat64 info;
  if (_fstat64(fd, &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG) {
    _close(fd);
    return -1;
  }
#else
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    return -1;
  }
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return -1;
  }
#endif
  if (size != nullptr) {
    *size = static_cast<std::uint64_t>(info.st_size);
  }
  return fd;
}

// Closes what open_regular gave.
inline void close_regular(int fd) {
#ifdef _WIN32
  if (fd >= 0) _close(fd);   // the C runtime may treat a bad descriptor as a fatal fault
#else
  close(fd);
#endif
}

// Reads up to `limit` bytes into buffer and gives how many came; a read error ends the data
// there, as the end of the file would. A read cut short by a signal is taken up again.
inline std::size_t read_up_to(int fd, void* buffer, std::size_t limit) {
  std::size_t got = 0;
  while (got < limit) {
#ifdef _WIN32
    constexpr std::size_t largest_read = 1u << 30;   // _read counts in an unsigned int
    const std::size_t wanted = limit - got < largest_read ? limit - got : largest_read;
    const int n = _read(fd, static_cast<char*>(buffer) + got, static_cast<unsigned>(wanted));
#else
    const ssize_t n = read(fd, static_cast<char*>(buffer) + got, limit - got);
#endif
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

// Moves the file's position to `offset` bytes from its start; false when that fails.
inline bool seek_regular(int fd, std::uint64_t offset) {
#ifdef _WIN32
  return _lseeki64(fd, static_cast<long long>(offset), SEEK_SET) == static_cast<long long>(offset);
#else
  const off_t at = static_cast<off_t>(offset);
  return at >= 0 && lseek(fd, at, SEEK_SET) == at;
#endif
}
