// Reads level files into the grid by the reading rule and finds the start cell.
#include "maze/level.h"

#include <cstddef>

#include "common/regular_file.h"

CellKind level_grid[level_cell_count] = {};
std::int32_t start_column = 0;
std::int32_t start_row = 0;

namespace {

constexpr char line_feed = '\n';
constexpr char carriage_return = '\r';
constexpr char end_of_file_mark = 0x1A;   // Ctrl-Z: text mode ends the file here

// A cell takes at most two characters (one skipped LF, then its own), and a character takes
// at most two bytes (a CR LF pair), so the first 768 bytes hold everything the rule ever
// reads, the look-ahead after a CR included. Nothing past them is read, however long the file.
constexpr std::size_t chars_per_cell = 2;
constexpr std::size_t bytes_per_char = 2;
constexpr std::size_t read_limit = level_cell_count * chars_per_cell * bytes_per_char;

// The bytes of a level file as Windows text mode delivers them: CR LF reads as LF, Ctrl-Z
// ends the file, and past the end every read repeats the last character read. Before the
// first character that is a NUL, which is no cell character: an empty file changes nothing.
struct TextReader {
  const char* bytes;
  std::size_t size;   // up to the first Ctrl-Z
  std::size_t at;
  char last;
};

char read_char(TextReader& in) {
  if (in.at < in.size) {
    char c = in.bytes[in.at++];
    if (c == carriage_return && in.at < in.size && in.bytes[in.at] == line_feed) {
      c = line_feed;
      ++in.at;
    }
    in.last = c;
  }
  return in.last;
}

// The kind a cell character stands for; false for any other character, which leaves the cell.
bool cell_kind_of(char c, CellKind& kind) {
  switch (c) {
    case 'o': kind = Floor; return true;
    case 'b': kind = Goal; return true;
    case 's': kind = Start; return true;
    case 'x': kind = Wall; return true;
    default: return false;
  }
}

std::size_t text_length(const char* bytes, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    if (bytes[i] == end_of_file_mark) {
      return i;
    }
  }
  return size;
}

}  // namespace

std::string level_file_chars(const char* bytes, std::size_t size) {
  TextReader in{bytes, text_length(bytes, size), 0, '\0'};
  std::string chars;
  while (in.at < in.size) chars += read_char(in);
  return chars;
}

void read_level_cells(const char* bytes, std::size_t size, CellKind* cells) {
  TextReader in{bytes, text_length(bytes, size), 0, '\0'};
  for (int i = 0; i < level_cell_count; ++i) {
    CellKind& cell = cells[i];
    char c = read_char(in);
    if (c == line_feed) {
      c = read_char(in);   // one LF before a cell is skipped; a second one is the cell's
    }
    CellKind kind;
    if (cell_kind_of(c, kind)) {
      cell = kind;
    }
  }
}

namespace {

// The last Start cell in row order is the start; without one the start stays where it was.
void find_start() {
  for (int row = 0; row < level_rows; ++row) {
    for (int column = 0; column < level_columns; ++column) {
      if (level_grid[row * level_columns + column] == Start) {
        start_column = column;
        start_row = row;
      }
    }
  }
}

}  // namespace

bool read_level(const char* file_name) {
  const int fd = open_regular(file_name);
  if (fd < 0) {
    return false;
  }
  char bytes[read_limit];
  const std::size_t got = read_up_to(fd, bytes, read_limit);
  close_regular(fd);

  read_level_cells(bytes, got, level_grid);
  find_start();
  return true;
}

