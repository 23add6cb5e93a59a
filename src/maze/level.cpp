// Reads level files into the grid by the reading rule, finds the start cell and draws the level picture.
#include "maze/level.h"

#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "common/regular_file.h"
#include "shell/assets.h"
#include "shell/startup.h"

CellKind level_grid[level_cell_count] = {};
std::int32_t start_column = 0;
std::int32_t start_row = 0;
SDL_Surface* level_picture = nullptr;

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

// Without a display the picture takes the usual 32-bit layout: 0x00RRGGBB.
constexpr Uint32 default_red_mask = 0x00FF0000;
constexpr Uint32 default_green_mask = 0x0000FF00;
constexpr Uint32 default_blue_mask = 0x000000FF;
constexpr Uint32 default_alpha_mask = 0;
constexpr int picture_depth = 32;

constexpr int floor_frame = 0;
constexpr int wall_frame = 1;
constexpr int goal_frame = 2;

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

int block_frame_of(CellKind kind) {
  switch (kind) {
    case Wall: return wall_frame;
    case Goal: return goal_frame;
    case Floor:
    case Start: break;
  }
  return floor_frame;
}

// Reads up to `limit` bytes; a read error ends the data there, as the end of the file would.
std::size_t read_up_to(int fd, char* buffer, std::size_t limit) {
  std::size_t got = 0;
  while (got < limit) {
    const ssize_t n = read(fd, buffer + got, limit - got);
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

std::size_t text_length(const char* bytes, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    if (bytes[i] == end_of_file_mark) {
      return i;
    }
  }
  return size;
}

void read_cells(TextReader& in) {
  for (CellKind& cell : level_grid) {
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

SDL_Surface* create_picture() {
  const SDL_PixelFormat* format = screen != nullptr ? screen->format : nullptr;
  return SDL_CreateRGBSurface(SDL_ANYFORMAT, level_columns * cell_size, level_rows * cell_size, picture_depth,
                              format != nullptr ? format->Rmask : default_red_mask,
                              format != nullptr ? format->Gmask : default_green_mask,
                              format != nullptr ? format->Bmask : default_blue_mask,
                              format != nullptr ? format->Amask : default_alpha_mask);
}

// Keys the finished picture on magenta with run-length acceleration. Everything drawn into
// it is keyed on magenta and it starts out black, so it never holds that colour and every
// pixel still shows; but SDL then copies each row of it with memcpy (encoding the runs once,
// at the first copy), where an unkeyed 640 × 480 surface goes through a copy loop about four
// times slower: that copy is most of every frame of the game run.
void key_picture(SDL_Surface* picture) {
  if (picture != nullptr) {
    SDL_SetColorKey(picture, SDL_SRCCOLORKEY | SDL_RLEACCEL,
                    SDL_MapRGB(picture->format, colour_key_red, colour_key_green, colour_key_blue));
  }
}

// Draws every cell's block and takes the last Start cell in row order as the start.
void draw_cells(SDL_Surface* picture) {
  for (int row = 0; row < level_rows; ++row) {
    for (int column = 0; column < level_columns; ++column) {
      const CellKind kind = level_grid[row * level_columns + column];
      if (kind == Start) {
        start_column = column;
        start_row = row;
      }
      draw_image(cell_size * column, cell_size * row, blocks, picture, &block_frames[block_frame_of(kind)]);
    }
  }
}

}  // namespace

bool load_level(const char* file_name) {
  const int fd = open_regular(file_name);
  if (fd < 0) {
    return false;
  }
  char bytes[read_limit];
  const std::size_t got = read_up_to(fd, bytes, read_limit);
  close(fd);

  TextReader in{bytes, text_length(bytes, got), 0, '\0'};
  read_cells(in);
  // The creation is not tested: a missing picture simply draws nothing, in or out.
  level_picture = create_picture();
  draw_cells(level_picture);
  key_picture(level_picture);
  return true;
}
