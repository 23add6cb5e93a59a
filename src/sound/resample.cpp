// Rate conversion of decoded effects through libsyn123's resampler, then written out as a WAV.
#include "sound/resample.h"

#include <syn123.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

// Appends the low `bytes` bytes of `value`, lowest first, the order WAV fields use whatever the
// host's own: 44100 in 4 bytes goes out as 44 AC 00 00.
void put(std::vector<unsigned char>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>((value >> (8 * i)) & 0xFF));
}

// `frames` holds interleaved samples, so its size already counts every channel and needs only the
// 2 bytes per sample.
std::vector<unsigned char> wav_of(const std::vector<float>& frames, int channels, int rate) {
  const std::uint32_t data_bytes = static_cast<std::uint32_t>(frames.size() * 2);
  std::vector<unsigned char> out;
  out.reserve(44 + data_bytes);
  for (char c : std::string("RIFF")) out.push_back(static_cast<unsigned char>(c));
  // The RIFF size leaves out the 8 bytes of the tag and of this field, hence 36 and not 44.
  put(out, 36 + data_bytes, 4);
  for (char c : std::string("WAVEfmt ")) out.push_back(static_cast<unsigned char>(c));
  put(out, 16, 4);
  put(out, 1, 2);   // PCM
  put(out, channels, 2);
  put(out, rate, 4);
  put(out, rate * channels * 2, 4);
  put(out, channels * 2, 2);
  put(out, 16, 2);
  for (char c : std::string("data")) out.push_back(static_cast<unsigned char>(c));
  put(out, data_bytes, 4);
  for (float v : frames) {
    // Clamped before scaling: 1.2 would become 39320, which wraps to -26216 in 16 bits and is
    // heard as a click.
    const long s = std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f);
    put(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(s)), 2);
  }
  return out;
}

}  // namespace

// Empty on any failure, which load_effect turns into a silent effect. `samples` is only read and
// stays the caller's to free.
std::vector<unsigned char> resampled_wav(const Uint8* samples, Uint32 bytes, const SDL_AudioSpec& wav_format, int to_rate) {
  const int channels = wav_format.channels;
  const long from_rate = wav_format.freq;
  const int sample_bytes = wav_format.format == AUDIO_U8 ? 1 : wav_format.format == AUDIO_S16LSB ? 2 : 0;
  if (sample_bytes == 0 || channels < 1 || channels > 2 || from_rate <= 0 || to_rate <= 0 ||
      from_rate > syn123_resample_maxrate() || to_rate > syn123_resample_maxrate()) {
    return {};
  }
  // The division drops an incomplete last frame: 10 bytes of 16-bit stereo give 2 frames.
  const std::size_t in_frames = bytes / (sample_bytes * channels);
  // The filter's delay, fed as silence at the end so that the effect's last samples come out.
  const std::size_t flush = syn123_resample_history(from_rate, to_rate, 0);
  std::vector<float> in((in_frames + flush) * channels, 0.0f);
  for (std::size_t i = 0; i < in_frames * channels; ++i) {
    // Unsigned 8-bit samples rest at 128, so 0 becomes -1.0; the 16-bit cast restores the sign, so
    // bytes FF FF give -1/32768.
    in[i] = sample_bytes == 1 ? (samples[i] - 128) / 128.0f
                              : static_cast<std::int16_t>(samples[2 * i] | samples[2 * i + 1] << 8) / 32768.0f;
  }
  syn123_handle* resampler = syn123_new(to_rate, channels, MPG123_ENC_FLOAT_32, 0, nullptr);
  if (resampler == nullptr || syn123_setup_resample(resampler, from_rate, to_rate, channels, 0, 0) != 0) {
    syn123_del(resampler);
    return {};
  }
  const std::size_t block = std::min<std::size_t>(syn123_resample_maxincount(from_rate, to_rate), 4096);
  std::vector<float> out;
  std::vector<float> piece;
  const std::size_t total = in_frames + flush;
  // One resampler serves all blocks, since its filter history carries over and joins them without
  // a seam.
  for (std::size_t at = 0; at < total && block > 0; at += block) {
    const std::size_t n = std::min(block, total - at);
    piece.resize(syn123_resample_count(from_rate, to_rate, n) * channels + channels);
    const std::size_t made = syn123_resample(resampler, piece.data(), in.data() + at * channels, n);
    // Only the frames actually made are kept; `piece` is sized with one to spare.
    out.insert(out.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(made * channels));
  }
  syn123_del(resampler);
  if (out.empty()) return {};
  return wav_of(out, channels, to_rate);
}
