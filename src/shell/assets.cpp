// Loads the ten images and their frame tables, and draws pictures through the clipping blit.
#include "shell/assets.h"

#include <SDL_image.h>
#include <strings.h>

#include <cstdint>
#include <cstring>

#include "common/data_folder.h"
#include "common/regular_file.h"

SDL_Surface* bcMenu = nullptr;
SDL_Surface* buttonsMenu = nullptr;
SDL_Surface* title = nullptr;
SDL_Surface* buttonsPresent = nullptr;
SDL_Surface* blocks = nullptr;
SDL_Surface* player = nullptr;
SDL_Surface* presentation = nullptr;
SDL_Surface* lifes = nullptr;
SDL_Surface* ann = nullptr;
SDL_Surface* sound = nullptr;

SDL_Rect button_frames[button_frame_count];
SDL_Rect sound_icon_frames[sound_icon_frame_count];
SDL_Rect block_frames[block_frame_count];
SDL_Rect lives_frames[lives_frame_count];

const ImageFile image_files[image_count] = {
    {&bcMenu, DATA_FOLDER "bcMenu.bmp"},
    {&buttonsMenu, DATA_FOLDER "buttonsMenu.bmp"},
    {&title, DATA_FOLDER "title.tga"},
    {&buttonsPresent, DATA_FOLDER "buttonsPresent.bmp"},
    {&blocks, DATA_FOLDER "blocks.bmp"},
    {&player, DATA_FOLDER "player.bmp"},
    {&presentation, DATA_FOLDER "presentation.tga"},
    {&lifes, DATA_FOLDER "lifes.bmp"},
    {&ann, DATA_FOLDER "ann.bmp"},
    {&sound, DATA_FOLDER "sound.bmp"},
};

namespace {

SDL_Rect frame_rect(int x, int y, int width, int height) {
  SDL_Rect rect;
  rect.x = static_cast<Sint16>(x);
  rect.y = static_cast<Sint16>(y);
  rect.w = static_cast<Uint16>(width);
  rect.h = static_cast<Uint16>(height);
  return rect;
}

// The largest picture accepted on either axis; the game's own are at most 640 × 480. A few
// header bytes can claim a picture of gigabytes, which the image library would allocate and
// convert (seconds of work, and a 300-byte file holding the memory of a whole machine).
constexpr std::int64_t max_image_side = 4096;

constexpr std::uint64_t bmp_file_header = 14;
constexpr std::uint32_t os2_info_header = 12;      // 16-bit width and height
constexpr std::uint64_t windows_info_header = 40;  // what the library reads of every other form
constexpr std::uint32_t bmp_uncompressed = 0;
constexpr std::uint32_t bmp_run_length_8 = 1;
constexpr std::uint32_t bmp_run_length_4 = 2;
constexpr std::uint32_t bmp_bitfields = 3;         // compression whose colour masks follow those 40 bytes
constexpr std::uint64_t bmp_mask_bytes = 12;
constexpr std::uint64_t bmp_alpha_mask_bytes = 4;  // a fourth mask the library reads for 32 bits
constexpr std::uint64_t tga_header = 18;
constexpr unsigned tga_colour_mapped = 1;   // the uncompressed kinds, whose size follows from the header
constexpr unsigned tga_true_colour = 2;
constexpr unsigned tga_grey = 3;
constexpr unsigned tga_run_length_mapped = 9;   // the run-length kinds, whose size shows only in their packets
constexpr unsigned tga_run_length_true_colour = 10;
constexpr unsigned tga_run_length_grey = 11;
constexpr unsigned tga_run_flag = 0x80;         // a packet header: a run of one value, else that many raw values
constexpr unsigned tga_packet_count = 0x7F;     // pixels in the packet, less one

// The bit depths a BMP may have. The image library takes any other at its word: a depth of
// 257 gave a 1-bit picture without a palette, whose conversion read from address 0.
bool is_bmp_depth(std::uint32_t bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// The compressions the image library reads, each with the depths it is made for. With any
// other pair the library builds its picture from colour masks it never set.
bool is_bmp_compression(std::uint32_t compression, std::uint32_t bits) {
  switch (compression) {
    case bmp_uncompressed: return true;
    case bmp_run_length_8: return bits == 8;
    case bmp_run_length_4: return bits == 4;
    case bmp_bitfields: return bits == 16 || bits == 32;
    default: return false;
  }
}

std::uint32_t little_endian(const unsigned char* bytes, int count) {
  std::uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = (value << 8) | bytes[i];
  return value;
}

// Reads a file's bytes one at a time from an offset onwards, a block at a time, for a walk
// through it that mostly skips.
class ByteReader {
 public:
  explicit ByteReader(int fd) : fd_(fd) {}

  // The byte at offset, or -1 when the file has none there (it ends, or reading fails).
  int at(std::uint64_t offset) {
    if (offset < start_ || offset >= start_ + filled_) {
      const long long got = read_at(fd_, block_, sizeof block_, offset);
      if (got <= 0) {
        return -1;
      }
      start_ = offset;
      filled_ = static_cast<std::uint64_t>(got);
    }
    return block_[offset - start_];
  }

 private:
  int fd_;
  unsigned char block_[4096];
  std::uint64_t start_ = 0;
  std::uint64_t filled_ = 0;
};

// Walks the run-length packets of a TGA's pixels, which start at offset of a file of size
// bytes, until they have given all of its pixels. True when every packet header and every
// value the picture uses lies within the file. The image library reads a cut file's missing
// pixels from memory it never set, so a file whose packets run past its end is unreadable.
// A last packet may claim more pixels than the picture has left: the library reads none of
// the surplus, and neither does this walk. At most one step a pixel.
bool run_length_pixels_fit(int fd, std::uint64_t offset, std::uint64_t size, std::uint64_t pixels,
                           std::uint64_t pixel_bytes) {
  ByteReader reader(fd);
  while (pixels > 0) {
    const int header = offset < size ? reader.at(offset) : -1;
    if (header < 0) {
      return false;
    }
    ++offset;
    std::uint64_t count = (static_cast<unsigned>(header) & tga_packet_count) + 1u;
    count = count < pixels ? count : pixels;
    const std::uint64_t values = (static_cast<unsigned>(header) & tga_run_flag) != 0 ? 1 : count;
    offset += values * pixel_bytes;
    if (offset > size) {
      return false;
    }
    pixels -= count;
  }
  return true;
}

// The checks of header_fits on the open regular file of `size` bytes.
bool file_fits(int fd, const char* path, std::uint64_t size) {
  unsigned char head[34] = {};   // up to the end of a BMP's compression field
  const std::size_t got = read_up_to(fd, head, sizeof head);
  if (got != (size < sizeof head ? size : sizeof head)) {
    return false;   // it changed under us: head must be its first bytes
  }
  std::int64_t width = 0;
  std::int64_t height = 0;
  const char* dot = std::strrchr(path, '.');
  if (dot != nullptr && strcasecmp(dot, ".tga") == 0) {
    if (size < tga_header) {
      return false;
    }
    width = little_endian(head + 12, 2);
    height = little_endian(head + 14, 2);
    // A TGA cut short in its pixels would load as a picture half black, or for a run-length
    // one half from memory never set: a half-written file counts as unreadable, as a BMP cut
    // short does in the library itself. The ID field and the colour map come first.
    const unsigned type = head[2];
    const std::uint64_t map_bytes = head[1] != 0 ? little_endian(head + 5, 2) * ((head[7] + 7u) / 8) : 0;
    const std::uint64_t pixels_start = tga_header + head[0] + map_bytes;
    const std::uint64_t pixel_bytes = (head[16] + 7u) / 8;
    const std::uint64_t pixels = static_cast<std::uint64_t>(width * height);
    if (size < pixels_start) {
      return false;
    }
    if (type == tga_colour_mapped || type == tga_true_colour || type == tga_grey) {
      if (size < pixels_start + pixels * pixel_bytes) {
        return false;
      }
    } else if (type == tga_run_length_mapped || type == tga_run_length_true_colour || type == tga_run_length_grey) {
      // Only a picture of an accepted size is walked, which bounds the walk.
      const bool sized = width >= 1 && width <= max_image_side && height >= 1 && height <= max_image_side;
      if (!sized || !run_length_pixels_fit(fd, pixels_start, size, pixels, pixel_bytes)) {
        return false;
      }
    }
  } else {
    if (size < bmp_file_header + os2_info_header || head[0] != 'B' || head[1] != 'M') {
      return false;
    }
    const std::uint32_t info_size = little_endian(head + 14, 4);
    std::uint64_t info_read = os2_info_header;
    if (info_size == os2_info_header) {
      width = little_endian(head + 18, 2);
      height = little_endian(head + 20, 2);
      if (!is_bmp_depth(little_endian(head + 24, 2))) {
        return false;
      }
    } else {
      width = static_cast<std::int32_t>(little_endian(head + 18, 4));
      height = static_cast<std::int32_t>(little_endian(head + 22, 4));
      height = height < 0 ? -height : height;   // a negative height stores the rows top first
      const std::uint32_t bits = little_endian(head + 28, 2);
      const std::uint32_t compression = little_endian(head + 30, 4);
      if (!is_bmp_depth(bits) || !is_bmp_compression(compression, bits)) {
        return false;
      }
      if (compression == bmp_bitfields) {
        info_read = windows_info_header + bmp_mask_bytes + (bits == 32 ? bmp_alpha_mask_bytes : 0);
      } else {
        info_read = windows_info_header;
      }
    }
    if (size < bmp_file_header + (info_size > info_read ? info_size : info_read)) {
      return false;
    }
  }
  return width >= 1 && width <= max_image_side && height >= 1 && height <= max_image_side;
}

// Checks a file before the image library reads it, the way the library will read it: as TGA
// when its name ends in ".tga" (TGA has no signature), else as BMP when it starts with "BM".
// True when its header is whole, claims a size of 1 to max_image_side on each axis and, for a
// BMP, a bit depth and a compression that go together; for a TGA, its ID field, colour map
// and pixels (walked packet by packet when run-length encoded) within the file. Only a
// regular file passes (a pipe would keep the open waiting), and no other format: the game's
// pictures are BMP and TGA, and only their headers and a TGA's extent are checked here. A
// whole file also keeps the library from reading past a short file's end into values it
// never set.
bool header_fits(const char* path) {
  std::uint64_t size = 0;
  const int fd = open_regular(path, &size);
  if (fd < 0) {
    return false;
  }
  const bool fits = file_fits(fd, path, size);
  close_regular(fd);
  return fits;
}

}  // namespace

SDL_Surface* load_image(const char* path) {
  if (!header_fits(path)) {
    return nullptr;
  }
  SDL_Surface* loaded = IMG_Load(path);
  if (loaded == nullptr) {
    return nullptr;
  }
  SDL_Surface* converted = SDL_DisplayFormat(loaded);
  SDL_FreeSurface(loaded);
  if (converted == nullptr) {
    return nullptr;
  }
  // The key's result is not tested: an image without it still draws, only opaquely.
  SDL_SetColorKey(converted, SDL_SRCCOLORKEY | SDL_RLEACCEL,
                  SDL_MapRGB(converted->format, colour_key_red, colour_key_green, colour_key_blue));
  return converted;
}

void load_assets() {
  for (const ImageFile& file : image_files) {
    *file.slot = load_image(file.path);
  }
  for (int i = 0; i < button_frame_count; ++i) {
    button_frames[i] = frame_rect(0, button_pitch * i, button_width, button_height);
  }
  for (int i = 0; i < sound_icon_frame_count; ++i) {
    sound_icon_frames[i] = frame_rect(0, sound_icon_height * i, sound_icon_width, sound_icon_height);
  }
  for (int i = 0; i < block_frame_count; ++i) {
    block_frames[i] = frame_rect(block_size * i, 0, block_size, block_size);
  }
  for (int i = 0; i < lives_frame_count; ++i) {
    lives_frames[i] = frame_rect(0, lives_height * i, lives_width, lives_height);
  }
}

void draw_image(int x, int y, SDL_Surface* image, SDL_Surface* target, const SDL_Rect* frame) {
  if (image == nullptr || target == nullptr) {
    return;
  }
  SDL_Rect destination;
  destination.x = static_cast<Sint16>(x);
  destination.y = static_cast<Sint16>(y);
  destination.w = 0;
  destination.h = 0;
  // The blit takes a mutable source rectangle; a copy keeps the frame table untouched.
  SDL_Rect source;
  if (frame != nullptr) {
    source = *frame;
  }
  SDL_UpperBlit(image, frame != nullptr ? &source : nullptr, target, &destination);
}

bool numbered_file_name(char* name, std::size_t size, const char* prefix, int n, int digits, const char* suffix) {
  if (size == 0) {
    return false;
  }
  name[0] = '\0';
  const std::size_t prefix_length = std::strlen(prefix);
  const std::size_t suffix_length = std::strlen(suffix);
  if (n < 0 || digits < 1 || prefix_length + static_cast<std::size_t>(digits) + suffix_length >= size) {
    return false;
  }
  std::memcpy(name, prefix, prefix_length);
  char* digit = name + prefix_length + digits;
  for (int i = 0; i < digits; ++i) {
    *--digit = digit_chars[n % 10];
    n /= 10;
  }
  std::memcpy(name + prefix_length + digits, suffix, suffix_length + 1);
  return true;
}
