// orvandel-copy-level: copies one level file, read once as a regular file, to a new file; the launcher's safe copy.
// Also writes the mazes of a level link as level files, for the launcher.
//
//   orvandel-copy-level FILE COPY
//   orvandel-copy-level --link LINK FOLDER N
//
// Reads FILE from one open, only when it is a regular file (a folder, a pipe or a device is
// refused, and a pipe nobody writes to is not waited for) of at most 64 KiB, and writes its
// bytes to COPY, which must not exist yet: it is made new (mode 0600), and a symbolic link
// in its place is not followed. The launcher copies each level into its private folder
// with it and then checks and plays the copy, so a file swapped after the copy never reaches
// the game. FILE is taken as it stands, even when it starts with "-" (a FILE named --link too:
// only the form of four arguments is the link mode).
//
// With --link, LINK is a link's fragment ("#" and the link text) or a whole address holding one
// (https://host/path/#TEXT, file:///.../index.html#TEXT): the text is what follows the first
// '#', as a browser reads the fragment, so the launcher and the page open the same mazes. The
// link is decoded by the game's one link decoder, which judges each maze as the checker does;
// its mazes are written as FOLDER/levelN.txt, levelN+1.txt, ... (each made new, mode 0600, a
// symbolic link in its place not followed), and their number is printed on standard output.
// A link the decoder refuses, or one whose mazes would go past level9.txt, is refused with
// the reason on standard error ("orvandel: the link's maze 2 is unsolvable: ...") and nothing
// is written. N is 1 to 9.
//
// Exit status: 0 when copied; 2 when FILE cannot be read as a level or LINK is refused
// (message on standard error, naming FILE as given); 1 when COPY (or a maze's file) cannot be
// written (nothing is left of it, nor of the link's other mazes); 3 on a usage error; 4 when
// the link's mazes would go past level9.txt.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/regular_file.h"
#include "maze/level_link.h"
#include "maze/maze.h"

namespace {

enum Status { Copied = 0, NotWritten = 1, Unreadable = 2, UsageError = 3, TooMany = 4 };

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

// Makes copy_name new (mode 0600, a symbolic link in its place not followed) holding text;
// false, with a message and nothing left of it, when it cannot.
bool write_new_file(const std::string& copy_name, const std::string& text) {
  const int out = open(copy_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (out < 0) {
    std::fprintf(stderr, "%s: cannot be made: %s\n", copy_name.c_str(), std::strerror(errno));
    return false;
  }
  bool written = write_all(out, text.data(), text.size());
  written = close(out) == 0 && written;
  if (!written) {
    std::fprintf(stderr, "%s: cannot be written: %s\n", copy_name.c_str(), std::strerror(errno));
    unlink(copy_name.c_str());
    return false;
  }
  return true;
}

int copy_level(const char* file_name, const char* copy_name) {
  const int in = open_regular(file_name);
  if (in < 0) {
    std::fprintf(stderr, "%s: %s\n", file_name, why_unopened(file_name).c_str());
    return Unreadable;
  }
  std::string text(longest_level_file + 1, '\0');
  const std::size_t got = read_up_to(in, text.data(), text.size());
  close_regular(in);
  if (got > longest_level_file) {
    std::fprintf(stderr, "%s: is longer than %zu bytes, far more than a level\n", file_name, longest_level_file);
    return Unreadable;
  }
  text.resize(got);
  return write_new_file(copy_name, text) ? Copied : NotWritten;
}

// The highest level number the game reads (Data/level1.txt to level9.txt).
constexpr int last_level = 9;

// The level number N as given: 1 to last_level, in plain digits; 0 for anything else.
int level_number(const char* text) {
  if (text[0] < '1' || text[0] > '9' || text[1] != '\0') return 0;
  return text[0] - '0';
}

// The link text of an argument: what follows its first '#' (the fragment of an address, or of
// "#TEXT" itself); false when it holds no '#'.
bool link_text(const std::string& given, std::string& text) {
  const std::size_t hash = given.find('#');
  if (hash == std::string::npos) return false;
  text = given.substr(hash + 1);
  return true;
}

int copy_link(const std::string& given, const std::string& folder, int first) {
  std::string text;
  if (!link_text(given, text)) {
    std::fprintf(stderr, "orvandel: the address holds no level link: a link is the part after its '#'\n");
    return Unreadable;
  }
  const LevelLink link = decode_level_link(text);
  if (!link.ok) {
    std::fprintf(stderr, "orvandel: %s\n", link.reason.c_str());
    return Unreadable;
  }
  const int count = static_cast<int>(link.mazes.size());
  const int last = first + count - 1;
  if (last > last_level) {
    std::fprintf(stderr, "orvandel: more than %d levels given: the link's %d mazes would be levels %d to %d\n",
                 last_level, count, first, last);
    return TooMany;
  }
  const auto name_of = [&](int k) { return folder + "/level" + std::to_string(first + k) + ".txt"; };
  const auto remove_first = [&](int made) {
    for (int k = 0; k < made; ++k) unlink(name_of(k).c_str());
  };
  for (int k = 0; k < count; ++k) {
    if (!write_new_file(name_of(k), maze_text(link.mazes[static_cast<std::size_t>(k)]))) {
      remove_first(k);
      return NotWritten;
    }
  }
  std::printf("%d\n", count);
  if (std::fflush(stdout) != 0) {
    std::fprintf(stderr, "orvandel-copy-level: the count of mazes cannot be written: %s\n", std::strerror(errno));
    remove_first(count);
    return NotWritten;
  }
  return Copied;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--link") == 0 && argv[3][0] != '\0' && level_number(argv[4]) != 0) {
    return copy_link(argv[2], argv[3], level_number(argv[4]));
  }
  if (argc != 3 || argv[1][0] == '\0' || argv[2][0] == '\0') {
    std::fprintf(stderr, "usage: orvandel-copy-level FILE COPY\n       orvandel-copy-level --link LINK FOLDER N (N from 1 to 9)\n");
    return UsageError;
  }
  return copy_level(argv[1], argv[2]);
}
