// WAV files built field by field, for the tests of good and bad effects.
#pragma once

#include <cstdint>
#include <string>

namespace wav {

inline std::string le(std::uint32_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  return out;
}

struct Format {
  std::uint16_t tag = 1;   // 1 PCM, 2 MS ADPCM, 0x11 IMA ADPCM
  std::uint16_t channels = 1;
  std::uint32_t rate = 22050;
  std::uint16_t block_align = 2;
  std::uint16_t bits = 16;
  std::string extra;       // fmt bytes after the first 16 (ADPCM: extra size, samples per block, ...)
};

inline std::string chunk(const std::string& id, const std::string& body) { return id + le(body.size(), 4) + body; }

inline std::string fmt_chunk(const Format& f) {
  return chunk("fmt ", le(f.tag, 2) + le(f.channels, 2) + le(f.rate, 4) + le(f.rate * f.block_align, 4) +
                           le(f.block_align, 2) + le(f.bits, 2) + f.extra);
}

// "RIFF" and "WAVE" around the chunks given.
inline std::string riff(const std::string& chunks) { return "RIFF" + le(4 + chunks.size(), 4) + "WAVE" + chunks; }

// A whole file: the format, then a data chunk of `data`.
inline std::string file(const Format& f, const std::string& data) { return riff(fmt_chunk(f) + chunk("data", data)); }

// The header of a file whose data chunk says `data_bytes`, the data itself left out.
inline std::string header(const Format& f, std::uint32_t data_bytes) {
  return "RIFF" + le(4 + 24 + f.extra.size() + 8 + data_bytes, 4) + "WAVE" + fmt_chunk(f) + "data" + le(data_bytes, 4);
}

// PCM: the block align follows from the channels and the bit depth.
inline Format pcm(std::uint32_t rate, std::uint16_t channels, std::uint16_t bits) {
  return Format{1, channels, rate, static_cast<std::uint16_t>(channels * bits / 8), bits, ""};
}

// IMA ADPCM with consistent blocks: 4 header bytes and (block_align - 4) × 2 samples per channel.
inline Format ima_adpcm(std::uint32_t rate, std::uint16_t channels, std::uint16_t block_align) {
  const int per_block = block_align >= 4 * channels ? (block_align - 4 * channels) * 2 / channels + 1 : 0;
  return Format{0x11, channels, rate, block_align, 4, le(2, 2) + le(per_block, 2)};
}

}  // namespace wav
