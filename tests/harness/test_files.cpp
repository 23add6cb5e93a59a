// The byte builders of the tests' picture and sound files.
#include "test_files.h"

#include "wav_file.h"

#include <fstream>
#include <sstream>

namespace test_files {

// Builds BMP, TGA and WAV files in memory, byte by byte, and ends with a few helpers for reading
// files and making filler bytes. The picture builders rest on put, which appends the low count
// bytes of a value, lowest first: put(out, 40, 4) adds 28 00 00 00, and count may be at most 4.
// The plain builders write 24-bit pictures from a colour function, while tga_file and bmp_file
// turn a Picture into the layout a form describes. bmp_file makes palette, masks and pixels before
// its headers, because those state the sizes.
void put(std::string& bytes, std::uint32_t value, int count) {
  for (int i = 0; i < count; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::uint32_t component(std::uint32_t rgb, int shift) { return (rgb >> shift) & 0xFF; }

// Cuts each 8-bit component to its mask's width, keeping the high bits, and moves it into place.
// Green 0xBB under mask 0x03E0 has shift 5 and 5 bits: 0xBB >> 3 is 0x17, which lands as 0x02E0. A
// mask must be non-zero, or the search for its lowest bit has no end, and its run of ones at most
// 8 long.
std::uint32_t pack(std::uint32_t rgb, std::uint32_t red_mask, std::uint32_t green_mask, std::uint32_t blue_mask) {
  auto place = [](std::uint32_t value8, std::uint32_t mask) {
    int shift = 0;
    while (((mask >> shift) & 1u) == 0) ++shift;
    int bits = 0;
    while (shift + bits < 32 && ((mask >> (shift + bits)) & 1u) != 0) ++bits;
    return ((value8 >> (8 - bits)) << shift) & mask;
  };
  return place(component(rgb, 16), red_mask) | place(component(rgb, 8), green_mask) | place(component(rgb, 0), blue_mask);
}


// ---- The plain forms ----

std::string bmp_header(std::int32_t width, std::int32_t height, int bits, std::uint32_t colours_used,
                       std::uint32_t pixel_offset) {
  // A header may claim any size: the size fields wrap at 32 bits, as a writer's would.
  const std::uint64_t rows = height < 0 ? std::uint64_t(-std::int64_t{height}) : std::uint64_t(height);
  // Rounds a row up to whole 32-bit units: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 is 3,
  // so 12 bytes. The 64-bit arithmetic keeps a huge claimed width from overflowing int.
  const std::uint64_t row_bytes = (std::uint64_t(std::int64_t{width} * bits) + 31) / 32 * 4;
  const auto image_size = static_cast<std::uint32_t>(row_bytes * rows);
  std::string out = "BM";
  put(out, pixel_offset + image_size, 4);
  put(out, 0, 4);
  put(out, pixel_offset, 4);
  // The info header's own length, counted from this field; with the 14 bytes before it the whole
  // header is 54 bytes.
  put(out, 40, 4);
  put(out, static_cast<std::uint32_t>(width), 4);
  // A negative height keeps its two's-complement bits, which BMP reads as top row first.
  put(out, static_cast<std::uint32_t>(height), 4);
  put(out, 1, 2);
  put(out, static_cast<std::uint32_t>(bits), 2);
  put(out, Rgb, 4);
  put(out, image_size, 4);
  put(out, 2835, 4);   // 72 dots an inch
  put(out, 2835, 4);
  put(out, colours_used, 4);
  put(out, 0, 4);
  return out;
}

// A positive height in the header means the bottom row is stored first, hence the falling y.
// Putting 0xRRGGBB lowest byte first gives the blue, green, red order BMP wants.
std::string bmp_bytes(int width, int height, const Colours& colour) {
  std::string out = bmp_header(width, height, 24);
  for (int y = height - 1; y >= 0; --y) {
    std::string row;
    for (int x = 0; x < width; ++x) put(row, colour(x, y), 3);
    // Each row is padded by itself to a multiple of four: one pixel takes 3 bytes and becomes 4.
    row.resize((row.size() + 3) / 4 * 4, '\0');
    out += row;
  }
  return out;
}

std::string bmp_bytes(int width, int height, std::uint32_t rgb) {
  return bmp_bytes(width, height, [rgb](int, int) { return rgb; });
}

std::string tga_header(int type, int width, int height, int bits) {
  constexpr std::uint32_t top_row_first = 0x20;
  std::string out(2, '\0');   // no ID field, no colour map
  put(out, static_cast<std::uint32_t>(type), 1);
  out.append(5, '\0');   // the colour map's first entry, length and entry size
  out.append(4, '\0');   // origin
  put(out, static_cast<std::uint32_t>(width), 2);
  put(out, static_cast<std::uint32_t>(height), 2);
  put(out, static_cast<std::uint32_t>(bits), 1);
  // The low four bits of this last of the 18 header bytes state the alpha depth, so a 32-bit
  // picture gets 0x28 and the others 0x20.
  put(out, top_row_first | (bits == 32 ? 8u : 0u), 1);
  return out;
}

// TGA rows have no padding, so a 3 by 2 picture is 18 header bytes and 18 pixel bytes.
std::string tga_bytes(int width, int height, const Colours& colour) {
  std::string out = tga_header(TrueColour, width, height, 24);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) put(out, colour(x, y), 3);   // blue, green, red
  }
  return out;
}

std::string tga_bytes(int width, int height, std::uint32_t rgb) {
  return tga_bytes(width, height, [rgb](int, int) { return rgb; });
}

std::string wav_bytes(int samples) {
  std::string data;
  for (int i = 0; i < samples; ++i) {
    // A square wave with a period of 100 samples: 0 to 49 are 4000, 50 to 99 are -4000. The cast
    // below passes -4000 on as 0xF060.
    const std::int16_t v = (i / 50) % 2 == 0 ? 4000 : -4000;
    data += wav::le(static_cast<std::uint16_t>(v), 2);
  }
  return wav::file(wav::pcm(22050, 1, 16), data);
}

// ---- Every form ----

namespace {

// Serves pixels and palette entries alike. At 16 bits the top bit is set as the attribute bit, at
// 15 it stays clear: pure red is 0xFC00 or 0x7C00. A depth other than 15, 16 or 24 is written as
// four bytes with full alpha.
std::string tga_colour(std::uint32_t rgb, int bits) {
  std::string out;
  if (bits == 15 || bits == 16) {
    put(out, pack(rgb, 0x7C00, 0x03E0, 0x001F) | (bits == 16 ? 0x8000u : 0u), 2);
  } else if (bits == 24) {
    put(out, rgb, 3);
  } else {
    put(out, rgb | 0xFF000000u, 4);
  }
  return out;
}

// Run-length packets for a sequence of pixel values: runs of two or more equal values as run
// packets, the rest as raw packets, each at most 128 pixels.
std::string run_length(const std::vector<std::string>& values) {
  std::string out;
  std::size_t i = 0;
  while (i < values.size()) {
    std::size_t run = 1;
    while (i + run < values.size() && run < 128 && values[i + run] == values[i]) ++run;
    if (run >= 2) {
      // The top bit marks a run and the rest hold its length less one: 5 equal pixels give 0x84
      // and the value once, 128 give 0xFF.
      out.push_back(static_cast<char>(0x80 | (run - 1)));
      out += values[i];
      i += run;
      continue;
    }
    std::size_t raw = 1;
    // A raw packet ends before two equal values, leaving them to a run packet. A B C C becomes 01
    // A B, then 81 C.
    while (i + raw < values.size() && raw < 128 && !(i + raw + 1 < values.size() && values[i + raw] == values[i + raw + 1])) {
      ++raw;
    }
    out.push_back(static_cast<char>(raw - 1));
    for (std::size_t k = 0; k < raw; ++k) out += values[i + k];
    i += raw;
  }
  return out;
}

}  // namespace

// The type decides whether pixels are indices, but map_bits alone decides whether a palette is
// written, so a true-colour file can carry one that a reader has to step over.
std::string tga_file(const Picture& p, const TgaForm& f) {
  const bool mapped = f.type == Mapped || f.type == RleMapped;
  const bool grey = f.type == Grey || f.type == RleGrey;
  std::string out;
  put(out, static_cast<std::uint32_t>(f.id_length), 1);
  put(out, f.map_bits != 0 ? 1 : 0, 1);
  put(out, f.type, 1);
  put(out, 0, 2);   // first map entry
  put(out, f.map_bits != 0 ? static_cast<std::uint32_t>(p.palette.size()) : 0, 2);
  put(out, static_cast<std::uint32_t>(f.map_bits), 1);
  put(out, 0, 4);   // origin
  put(out, static_cast<std::uint32_t>(p.width), 2);
  put(out, static_cast<std::uint32_t>(p.height), 2);
  put(out, static_cast<std::uint32_t>(f.bits), 1);
  // The attribute depth has to match what tga_colour writes: 8 bits at 32, one at 16, none
  // otherwise.
  put(out, (f.top_first ? 0x20u : 0u) | (f.bits == 32 ? 8u : f.bits == 16 ? 1u : 0u), 1);
  // The header keeps the length in one byte, so id_length must lie in 0 to 255 or the data after
  // it would be misplaced.
  out += std::string(static_cast<std::size_t>(f.id_length), 'i');
  if (f.map_bits != 0) {
    for (std::uint32_t c : p.palette) out += tga_colour(c, f.map_bits);
  }
  std::vector<std::vector<std::string>> rows;
  for (int r = 0; r < p.height; ++r) {
    const int y = f.top_first ? r : p.height - 1 - r;
    std::vector<std::string> row;
    for (int x = 0; x < p.width; ++x) {
      if (mapped) {
        row.push_back(std::string(1, static_cast<char>(p.index(x, y))));
      } else if (grey) {
        // Takes the lowest byte, the blue one, so the picture's colours should have three equal
        // components.
        row.push_back(std::string(1, static_cast<char>(component(p.colour(x, y), 0))));
      } else {
        row.push_back(tga_colour(p.colour(x, y), f.bits));
      }
    }
    rows.push_back(row);
  }
  // TGA numbers the uncompressed types below the run-length ones, so one comparison separates
  // them.
  if (f.type < RleMapped) {
    for (const auto& row : rows) {
      for (const std::string& v : row) out += v;
    }
  } else if (f.per_row_packets) {
    for (const auto& row : rows) out += run_length(row);
  } else {
    // Joining the rows lets a packet cross a row's end: two rows of 3 equal pixels become one
    // packet of 6 (0x85), where packing per row gives two of 3 (0x82).
    std::vector<std::string> all;
    for (const auto& row : rows) all.insert(all.end(), row.begin(), row.end());
    out += run_length(all);
  }
  return out;
}

namespace {

// One row of RLE8 or RLE4 data: encoded runs (two pixels a byte in RLE4, alternating), an
// absolute run where values differ, and the end-of-line escape.
std::string bmp_rle_row(const std::vector<int>& indices, bool four_bit) {
  std::string out;
  std::size_t i = 0;
  while (i < indices.size()) {
    std::size_t run = 1;
    while (i + run < indices.size() && run < 255 && indices[i + run] == indices[i]) ++run;
    // One or two leftover pixels are written as runs as well, because an absolute count below 3 is
    // not available: after a zero byte, 1 and 2 are the end-of-bitmap and delta escapes.
    if (run >= 3 || indices.size() - i < 3) {
      out.push_back(static_cast<char>(run));
      // In RLE4 the two halves of the byte alternate along the run, so the index goes into both: 5
      // becomes 0x55.
      out.push_back(static_cast<char>(four_bit ? (indices[i] << 4) | indices[i] : indices[i]));
      i += run;
      continue;
    }
    // Absolute mode: at least three pixels as they are, padded to a 16-bit boundary.
    std::size_t count = 3;
    // Stops where three equal values begin, since those go into a run. In RLE8, 1 2 3 4 4 4
    // becomes 00 03 01 02 03 00, then 03 04.
    while (i + count < indices.size() && count < 254 &&
           !(i + count + 2 < indices.size() && indices[i + count] == indices[i + count + 1] &&
             indices[i + count] == indices[i + count + 2])) {
      ++count;
    }
    out.push_back(0);
    out.push_back(static_cast<char>(count));
    std::string data;
    for (std::size_t k = 0; k < count; ++k) {
      if (!four_bit) {
        data.push_back(static_cast<char>(indices[i + k]));
      } else if (k % 2 == 0) {
        // The first pixel of a pair takes the high half; with an odd count the last low half stays
        // zero.
        data.push_back(static_cast<char>(indices[i + k] << 4));
      } else {
        data.back() = static_cast<char>(data.back() | indices[i + k]);
      }
    }
    if (data.size() % 2 != 0) data.push_back(0);
    out += data;
    i += count;
  }
  // The explicit length keeps the zero bytes, at which a plain C string would end.
  out += std::string("\x00\x00", 2);
  return out;
}

}  // namespace

std::string bmp_file(const Picture& p, const BmpForm& f) {
  const bool indexed = f.bits <= 8;
  std::string palette;
  if (indexed) {
    // Zero entries means the picture's whole palette. A larger number is filled up with black, a
    // smaller one cuts the palette short.
    const int entries = f.palette_entries != 0 ? f.palette_entries : static_cast<int>(p.palette.size());
    for (int i = 0; i < entries; ++i) {
      const std::uint32_t c = i < static_cast<int>(p.palette.size()) ? p.palette[i] : 0;
      put(palette, c, 3);
      // Palette entries have 3 bytes after a 12-byte info header and 4 after the longer ones.
      if (f.info_size != 12) put(palette, 0, 1);
    }
  }
  std::string masks;
  // After a 40-byte header the masks stand as 12 separate bytes; headers of 108 bytes and more
  // hold them inside, as written further down.
  if (f.compression == Bitfields && f.info_size == 40) {
    put(masks, f.red_mask, 4);
    put(masks, f.green_mask, 4);
    put(masks, f.blue_mask, 4);
  }
  std::string pixels;
  for (int r = 0; r < p.height; ++r) {
    const int y = f.top_first ? r : p.height - 1 - r;
    std::vector<int> indices;
    for (int x = 0; x < p.width; ++x) indices.push_back(p.index(x, y));
    if (f.compression == Rle8 || f.compression == Rle4) {
      pixels += bmp_rle_row(indices, f.compression == Rle4);
      continue;
    }
    std::string row;
    int bit = 0;
    for (int x = 0; x < p.width; ++x) {
      const std::uint32_t c = p.colour(x, y);
      if (indexed) {
        if (bit == 0) row.push_back(0);
        // The leftmost pixel takes the highest bits: at 4 bits, indices 3 and 5 make 0x30 and then
        // 0x35. An index must fit in f.bits, or it would spill into its neighbour.
        row.back() = static_cast<char>(row.back() | (indices[x] << (8 - f.bits - bit)));
        bit = (bit + f.bits) % 8;
      } else if (f.bits == 16) {
        put(row, f.compression == Bitfields ? pack(c, f.red_mask, f.green_mask, f.blue_mask) : pack(c, 0x7C00, 0x03E0, 0x001F), 2);
      } else if (f.bits == 24) {
        put(row, c, 3);
      } else {
        put(row, f.compression == Bitfields ? pack(c, f.red_mask, f.green_mask, f.blue_mask) : c, 4);
      }
    }
    row.resize((row.size() + 3) / 4 * 4, '\0');
    pixels += row;
  }
  // The end-of-bitmap escape closes the run-length data once, after the last row.
  if (f.compression == Rle8 || f.compression == Rle4) pixels += std::string("\x00\x01", 2);

  std::string info;
  put(info, static_cast<std::uint32_t>(f.info_size), 4);
  // This short header has no field for compression or row direction, so a form using it must be
  // uncompressed and bottom row first.
  if (f.info_size == 12) {
    put(info, static_cast<std::uint32_t>(p.width), 2);
    put(info, static_cast<std::uint32_t>(p.height), 2);
    put(info, 1, 2);
    put(info, static_cast<std::uint32_t>(f.bits), 2);
  } else {
    put(info, static_cast<std::uint32_t>(p.width), 4);
    put(info, static_cast<std::uint32_t>(f.top_first ? -p.height : p.height), 4);
    put(info, 1, 2);
    put(info, static_cast<std::uint32_t>(f.bits), 2);
    put(info, f.compression, 4);
    put(info, static_cast<std::uint32_t>(pixels.size()), 4);
    put(info, 2835, 4);
    put(info, 2835, 4);
    // Dividing by 4 is right in this branch because the 3-byte entries belong to the 12-byte
    // header.
    put(info, indexed ? static_cast<std::uint32_t>(palette.size() / 4) : 0, 4);
    put(info, 0, 4);
    if (f.info_size >= 108) {   // the masks, then the colour space and its end points and gammas
      put(info, f.red_mask, 4);
      put(info, f.green_mask, 4);
      put(info, f.blue_mask, 4);
      put(info, 0, 4);
      put(info, 0x73524742, 4);   // "sRGB"
      // 60 bytes are written by now; zeros fill the header to its stated length, 48 of them for
      // 108.
      info.resize(static_cast<std::size_t>(f.info_size), '\0');
    }
  }
  // Has to follow the order of the final concatenation. With a 40-byte header and 256 palette
  // entries it is 14 + 40 + 1024 = 1078.
  const std::uint32_t offset = static_cast<std::uint32_t>(14 + info.size() + masks.size() + palette.size());
  std::string out = "BM";
  put(out, offset + static_cast<std::uint32_t>(pixels.size()), 4);
  put(out, 0, 4);
  put(out, offset, 4);
  return out + info + masks + palette + pixels;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The remainder by 255 lies in 0 to 254, so the byte 0xFF does not occur. The fixed seed repeats
// the same bytes on each call, a shorter result being the start of a longer one. The seed must not
// be zero, since xorshift would stay there.
std::string no_frame_noise(std::size_t length) {
  std::string out(length, '\0');
  std::uint32_t x = 2463534242u;   // xorshift32, a fixed seed
  for (char& c : out) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x % 255);
  }
  return out;
}

// The count is a running total for the process, so a caller measures a piece of work by the
// difference of two calls. It is -1 where /proc/self/io cannot be read or has no such entry.
long long process_bytes_read() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long long value = 0;
  while (io >> key >> value) {
    if (key == "rchar:") return value;
  }
  return -1;
}

}  // namespace test_files
