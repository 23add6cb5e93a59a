// Decides whether a WAV file is one that SDL decodes and converts safely, before the mixer sees it.
#pragma once

#include <cstddef>

// The device the effect will be converted for: its rate, channel count and bytes per sample.
struct DeviceFormat {
  int rate;
  int channels;
  int sample_bytes;
};

// The largest effect file that is read at all; a bigger one is silent without being read.
constexpr std::size_t largest_effect_file = 32 * 1024 * 1024;

// True when bytes[0, size) is a RIFF WAVE file laid out so that classic SDL and the
// compatibility layer read the same chunks (LIST or fact chunks, then "fmt ", then chunks up
// to "data", all within the file), with 1 or 2 channels, a rate of 8 kHz to 192 kHz,
// 8- or 16-bit PCM or 4-bit IMA or MS ADPCM with consistent blocks, some samples, and a
// size converted for the device that fits comfortably in memory. Anything else would reach
// code in SDL that divides by zero, loops for ever or overflows its buffers.
bool wav_is_playable(const unsigned char* bytes, std::size_t size, const DeviceFormat& device);
