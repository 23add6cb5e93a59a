// The header checks of BMP and TGA files, made on the open file before the image library sees it.
#include "shell/image_check.h"

#include <strings.h>
#include <unistd.h>

#include <cstring>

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
      const ssize_t got = pread(fd_, block_, sizeof block_, static_cast<off_t>(offset));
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

}  // namespace

bool image_header_fits(const char* path) {
  std::uint64_t size = 0;
  const int fd = open_regular(path, &size);
  if (fd < 0) {
    return false;
  }
  const bool fits = file_fits(fd, path, size);
  close(fd);
  return fits;
}

