// The WAV header walk: every field SDL's loader and converter trust is checked here first.
#include "sound/wav_check.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

constexpr int lowest_rate = 8000;
constexpr int highest_rate = 192000;
constexpr int most_channels = 2;
constexpr std::uint64_t largest_converted_bytes = 64ull * 1024 * 1024;

constexpr int format_pcm = 0x0001;
constexpr int format_ms_adpcm = 0x0002;
constexpr int format_ima_adpcm = 0x0011;

constexpr std::size_t riff_header_bytes = 12;   // "RIFF", size, "WAVE"
constexpr std::size_t chunk_header_bytes = 8;   // id, length
constexpr std::size_t plain_format_bytes = 16;
constexpr std::size_t ima_format_bytes = 20;    // + extra size, samples per block
constexpr std::size_t ms_format_bytes = 50;     // + extra size, samples per block, 7 coefficient pairs
constexpr int ms_coefficient_count = 7;
constexpr int ima_block_header_bytes = 4;       // per channel: first sample, step index, reserved
constexpr int ms_block_header_bytes = 7;        // per channel: predictor, delta, two samples
constexpr int ima_highest_step_index = 88;

std::uint32_t u16(const unsigned char* p) { return p[0] | p[1] << 8; }
std::uint32_t u32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
bool is(const unsigned char* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

struct Format {
  int tag, channels, rate, block_align, bits;
  const unsigned char* body;
  std::size_t length;
};

// Samples per channel in one ADPCM block as the block's size implies, or 0 when it holds none.
int adpcm_samples_per_block(const Format& f) {
  const int header = (f.tag == format_ima_adpcm ? ima_block_header_bytes : ms_block_header_bytes) * f.channels;
  if (f.block_align < header) return 0;
  const int from_nibbles = (f.block_align - header) * 2 / f.channels;
  return f.tag == format_ima_adpcm ? from_nibbles + 1 : from_nibbles + 2;
}

// The block headers hold indexes into SDL's step and coefficient tables: each must be in range.
bool adpcm_blocks_in_range(const Format& f, const unsigned char* data, std::size_t length) {
  for (std::size_t at = 0; at + f.block_align <= length; at += f.block_align) {
    for (int c = 0; c < f.channels; ++c) {
      if (f.tag == format_ima_adpcm) {
        if (data[at + c * ima_block_header_bytes + 2] > ima_highest_step_index) return false;
      } else if (data[at + c] >= ms_coefficient_count) {
        return false;
      }
    }
  }
  return true;
}

bool format_is_readable(const Format& f) {
  if (f.channels < 1 || f.channels > most_channels) return false;
  if (f.rate < lowest_rate || f.rate > highest_rate) return false;
  if (f.block_align == 0) return false;
  switch (f.tag) {
    case format_pcm:
      return (f.bits == 8 || f.bits == 16) && f.block_align == f.channels * f.bits / 8;
    case format_ima_adpcm:
      return f.bits == 4 && f.length >= ima_format_bytes && adpcm_samples_per_block(f) > 0 &&
             static_cast<int>(u16(f.body + 18)) == adpcm_samples_per_block(f);
    case format_ms_adpcm:
      return f.bits == 4 && f.length >= ms_format_bytes && adpcm_samples_per_block(f) > 0 &&
             static_cast<int>(u16(f.body + 18)) == adpcm_samples_per_block(f) &&
             u16(f.body + 16) >= ms_format_bytes - plain_format_bytes - 2 && u16(f.body + 20) == ms_coefficient_count;
    default:
      return false;
  }
}

// Sample frames the data decodes to, at most.
std::uint64_t decoded_frames(const Format& f, std::size_t data_length) {
  if (f.tag == format_pcm) return data_length / f.block_align;
  return static_cast<std::uint64_t>(data_length / f.block_align + 1) * adpcm_samples_per_block(f);
}

}  // namespace

bool wav_is_playable(const unsigned char* bytes, std::size_t size, const DeviceFormat& device) {
  if (size < riff_header_bytes || !is(bytes, "RIFF") || !is(bytes + 8, "WAVE")) return false;
  if (device.rate <= 0 || device.channels <= 0 || device.sample_bytes <= 0) return false;
  // Classic SDL reads chunks back to back and ignores the pad byte after an odd length, the
  // layer honours it: only even lengths before the data mean the same chunks to both.
  Format format{};
  bool have_format = false;
  std::size_t at = riff_header_bytes;
  while (at + chunk_header_bytes <= size) {
    const unsigned char* id = bytes + at;
    const std::uint32_t length = u32(bytes + at + 4);
    const std::size_t body = at + chunk_header_bytes;
    if (length > size - body) return false;   // a chunk that runs past the end of the file
    if (have_format && is(id, "data")) {
      if (length == 0 || !format_is_readable(format)) return false;
      if (format.tag != format_pcm && (length < static_cast<std::uint32_t>(format.block_align) ||
                                       !adpcm_blocks_in_range(format, bytes + body, length))) {
        return false;
      }
      // Conversion may double the frames once more than the rates' ratio says.
      const std::uint64_t stretch = 2 * (static_cast<std::uint64_t>(device.rate) / format.rate + 1);
      const std::uint64_t converted =
          decoded_frames(format, length) * stretch * static_cast<std::uint64_t>(device.channels * device.sample_bytes);
      return converted <= largest_converted_bytes;
    }
    if (length % 2 != 0) return false;
    if (!have_format) {
      if (is(id, "fmt ")) {
        if (length < plain_format_bytes) return false;
        const unsigned char* f = bytes + body;
        format = Format{static_cast<int>(u16(f)),      static_cast<int>(u16(f + 2)),
                        static_cast<int>(std::min<std::uint32_t>(u32(f + 4), 0x7FFFFFFF)),
                        static_cast<int>(u16(f + 12)), static_cast<int>(u16(f + 14)), f, length};
        have_format = true;
      } else if (!is(id, "LIST") && !is(id, "fact")) {
        return false;   // classic SDL takes any other first chunk for a format it does not know
      }
    }
    at = body + length;
  }
  return false;   // no data chunk
}
