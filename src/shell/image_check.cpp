// The header checks of BMP and TGA files, made on the open file before the image library sees it.
#include "shell/image_check.h"

#include <strings.h>

#include <cstring>
#include <vector>

#include "common/regular_file.h"

namespace {

constexpr std::uint64_t bmp_file_header = 14;
constexpr std::uint32_t os2_info_header = 12;      // 16-bit width and height
constexpr std::uint64_t windows_info_header = 40;  // what the library reads of every other form
constexpr std::uint32_t bmp_uncompressed = 0;
constexpr std::uint32_t bmp_run_length_8 = 1;
constexpr std::uint32_t bmp_run_length_4 = 2;
constexpr std::uint32_t bmp_bitfields = 3;         // compression whose colour masks follow those 40 bytes
constexpr std::uint64_t bmp_mask_bytes = 12;
constexpr std::uint64_t bmp_alpha_mask_bytes = 4;  // a fourth mask the library reads for 32 bits
constexpr std::uint64_t bmp_palette_entry_bytes = 4;   // blue, green, red and a spare byte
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

// Walks the run-length packets of a TGA's pixels, which start at offset of a file of size
// bytes, until they have given all of its pixels. True when every packet header and every
// value the picture uses lies within the file. The image library reads a cut file's missing
// pixels from memory it never set, so a file whose packets run past its end is unreadable.
// A last packet may claim more pixels than the picture has left: the library reads none of
// the surplus, and neither does this walk. At most one step a pixel.
bool run_length_pixels_fit(const unsigned char* file, std::uint64_t offset, std::uint64_t size,
                           std::uint64_t pixels, std::uint64_t pixel_bytes) {
  while (pixels > 0) {
    if (offset >= size) {
      return false;
    }
    const unsigned header = file[offset];
    ++offset;
    std::uint64_t count = (header & tga_packet_count) + 1u;
    count = count < pixels ? count : pixels;
    const std::uint64_t values = (header & tga_run_flag) != 0 ? 1 : count;
    offset += values * pixel_bytes;
    if (offset > size) {
      return false;
    }
    pixels -= count;
  }
  return true;
}

// A run-length TGA's pixels, to be walked once the whole file is in memory.
struct PixelWalk {
  bool needed = false;
  std::uint64_t offset = 0, pixels = 0, pixel_bytes = 0;
};

constexpr std::size_t header_bytes = 50;   // up to the end of a BMP's count of colours used

// The checks of image_header_fits that the first bytes of a file (`got` of them in head) and
// its size decide, for a regular file of `size` bytes. A run-length TGA's packets lie further
// on: `walk` says where, for read_checked_image to walk them in the bytes it read.
bool header_fits(const unsigned char (&head)[header_bytes], std::size_t got, const char* path, std::uint64_t size,
                 PixelWalk& walk) {
  if (got != (size < header_bytes ? size : header_bytes)) {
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
      if (!sized) {
        return false;
      }
      walk = PixelWalk{true, pixels_start, pixels, pixel_bytes};
    }
  } else {
    if (size < bmp_file_header + os2_info_header || head[0] != 'B' || head[1] != 'M') {
      return false;
    }
    const std::uint64_t pixel_offset = little_endian(head + 10, 4);
    const std::uint32_t info_size = little_endian(head + 14, 4);
    const bool os2 = info_size == os2_info_header;
    std::uint32_t bits = 0;
    std::uint32_t compression = bmp_uncompressed;
    std::uint64_t colours_used = 0;   // an OS/2 header does not tell
    if (os2) {
      width = little_endian(head + 18, 2);
      height = little_endian(head + 20, 2);
      bits = little_endian(head + 24, 2);
      if (!is_bmp_depth(bits)) {
        return false;
      }
    } else {
      width = static_cast<std::int32_t>(little_endian(head + 18, 4));
      height = static_cast<std::int32_t>(little_endian(head + 22, 4));
      height = height < 0 ? -height : height;   // a negative height stores the rows top first
      bits = little_endian(head + 28, 2);
      compression = little_endian(head + 30, 4);
      colours_used = little_endian(head + 46, 4);
      if (!is_bmp_depth(bits) || !is_bmp_compression(compression, bits)) {
        return false;
      }
    }
    // The library reads the fixed part of the header (12 or 40 bytes), then colour masks when
    // the compression says so, or for 16 and 32 bits when the pixels do not follow the header
    // at once; for 32 bits it reads a fourth, which may be the first pixel.
    const std::uint64_t fixed_part = os2 ? os2_info_header : windows_info_header;
    const bool masks_read = compression == bmp_bitfields ||
                            ((bits == 16 || bits == 32) && pixel_offset != bmp_file_header + info_size);
    const std::uint64_t info_read =
        fixed_part + (masks_read ? bmp_mask_bytes + (bits == 32 ? bmp_alpha_mask_bytes : 0) : 0);
    if (size < bmp_file_header + (info_size > info_read ? info_size : info_read)) {
      return false;
    }
    if (!(width >= 1 && width <= max_image_side && height >= 1 && height <= max_image_side)) {
      return false;
    }
    // The pixels come after the header, its bit-field masks and its palette (as many entries
    // as the header counts, all that the depth allows when it counts none or too many), and
    // lie within the file. The library seeks to the offset without looking: from memory, an
    // offset of 2 GiB or more came back to the start, and the header was drawn as pixels.
    std::uint64_t header_end = bmp_file_header + info_size;
    if (compression == bmp_bitfields && header_end < bmp_file_header + fixed_part + bmp_mask_bytes) {
      header_end = bmp_file_header + fixed_part + bmp_mask_bytes;
    }
    if (bits <= 8) {
      const std::uint64_t most_colours = std::uint64_t{1} << bits;
      const bool counted = colours_used >= 1 && colours_used <= most_colours;
      const std::uint64_t entries = os2 ? 0 : (counted ? colours_used : most_colours);
      header_end += entries * bmp_palette_entry_bytes;
    }
    if (pixel_offset < header_end || pixel_offset >= size) {
      return false;
    }
    if (compression == bmp_run_length_8 || compression == bmp_run_length_4) {
      return true;   // the runs tell their length only as they are read; the library stops at the file's end
    }
    const std::uint64_t row_bytes = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
    return row_bytes * static_cast<std::uint64_t>(height) <= size - pixel_offset;
  }
  return width >= 1 && width <= max_image_side && height >= 1 && height <= max_image_side;
}

}  // namespace

bool read_checked_image(const char* path, std::vector<unsigned char>& bytes) {
  bytes.clear();
  std::uint64_t size = 0;
  const int fd = open_regular(path, &size);
  if (fd < 0) {
    return false;
  }
  // The header is read and judged first, so a file it refuses is never read further; then the
  // rest of the file follows it into memory. What the image library decodes is exactly what
  // was judged here, whatever is written into the folder meanwhile.
  unsigned char head[header_bytes] = {};
  const std::size_t got = read_up_to(fd, head, sizeof head);
  PixelWalk walk;
  bool fits = header_fits(head, got, path, size, walk) && size <= max_image_file_bytes;
  if (fits) {
    bytes.resize(static_cast<std::size_t>(size));
    std::memcpy(bytes.data(), head, got);
    const std::size_t rest = bytes.size() - got;
    fits = read_up_to(fd, bytes.data() + got, rest) == rest;   // cut short meanwhile: refused
  }
  close_regular(fd);
  if (fits && walk.needed) {
    fits = run_length_pixels_fit(bytes.data(), walk.offset, size, walk.pixels, walk.pixel_bytes);
  }
  if (!fits) {
    bytes.clear();
  }
  return fits;
}

bool image_header_fits(const char* path) {
  std::vector<unsigned char> bytes;
  return read_checked_image(path, bytes);
}

