// Effects at another rate than the device's, resampled by libsyn123 (libmpg123's sister
// library): classic SDL 1.2's converter changes their pitch (8 kHz on a 22.05 kHz device
// plays 38 % high), so the mixer only ever converts channels and sample format.
#pragma once

#include <SDL.h>

#include <vector>

// A 16-bit PCM WAV file at `to_rate` Hz holding `bytes` of decoded samples in the format of
// `wav_format` (AUDIO_U8 or AUDIO_S16LSB, 1 or 2 channels, at wav_format.freq). Empty when it cannot be made.
std::vector<unsigned char> resampled_wav(const Uint8* samples, Uint32 bytes, const SDL_AudioSpec& wav_format, int to_rate);
