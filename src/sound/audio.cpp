// The sound engine: effects on SDL_mixer, checked (and resampled) before it decodes them; the
// theme decoded by libmpg123, resampled by libsyn123 and streamed through the mixer's music hook.
#include "sound/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <mpg123.h>
#include <syn123.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/regular_file.h"
#include "sound/resample.h"
#include "sound/wav_check.h"

bool sound_engine = false;

namespace {

constexpr int mixer_frequency = 44100;
constexpr int mixer_channels = 2;        // stereo output
constexpr int mixer_chunk_bytes = 1024;  // about 23 ms of latency
constexpr int effect_voices = 16;        // effects that may sound at once
constexpr int play_once = 0;
constexpr int any_voice = -1;
constexpr int all_voices = -1;


// Effects by file name, each decoded on its first play and kept for the life of the
// process, also when decoding failed (chunk null), so a missing file is not looked for again.
struct Effect {
  const char* file;
  Mix_Chunk* chunk;
};
constexpr int effect_capacity = 16;
Effect effects[effect_capacity];
int effect_count = 0;

// The device's format as the mixer opened it.
bool device_format(int& rate, Uint16& format, int& channels) {
  return Mix_QuerySpec(&rate, &format, &channels) != 0;
}

// The whole file, when it is a regular file no larger than `largest`; empty otherwise.
std::vector<unsigned char> read_small_file(const char* file, std::size_t largest) {
  std::vector<unsigned char> bytes;
  std::uint64_t size = 0;
  const int fd = open_regular(file, &size);
  if (fd < 0) return bytes;
  if (size > 0 && size <= largest) {
    bytes.resize(static_cast<std::size_t>(size));
    bytes.resize(read_up_to(fd, bytes.data(), bytes.size()));
  }
  close_regular(fd);
  return bytes;
}

// The effect decoded by the mixer from the bytes read once, so that what was checked is
// exactly what the mixer decodes. Null for a file that is missing or fails the checks.
Mix_Chunk* load_effect(const char* file) {
  int rate = 0;
  Uint16 format = 0;
  int channels = 0;
  if (!device_format(rate, format, channels)) return nullptr;
  const std::vector<unsigned char> bytes = read_small_file(file, largest_effect_file);
  const DeviceFormat device{rate, channels, (format & 0xFF) / 8};
  if (bytes.empty() || !wav_is_playable(bytes.data(), bytes.size(), device)) return nullptr;
  // SDL decodes the samples; when their rate is not the device's, they are resampled here
  // first, so that the mixer's own conversion never changes the rate.
  SDL_AudioSpec wav_format;
  Uint8* samples = nullptr;
  Uint32 length = 0;
  if (SDL_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1, &wav_format, &samples, &length) ==
      nullptr) {
    return nullptr;
  }
  std::vector<unsigned char> resampled;
  const bool same_rate = wav_format.freq == rate;
  if (!same_rate) resampled = resampled_wav(samples, length, wav_format, rate);
  SDL_FreeWAV(samples);
  const std::vector<unsigned char>& wav = same_rate ? bytes : resampled;
  if (wav.empty()) return nullptr;
  SDL_RWops* source = SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size()));
  return source != nullptr ? Mix_LoadWAV_RW(source, 1) : nullptr;
}

Mix_Chunk* find_effect(const char* file) {
  for (int i = 0; i < effect_count; ++i) {
    if (std::strcmp(effects[i].file, file) == 0) {
      return effects[i].chunk;
    }
  }
  if (effect_count == effect_capacity) {
    return nullptr;   // more distinct effects than the game has: the newcomer stays silent
  }
  // The game passes string literals; a copy keeps the cache safe with any caller.
  char* name = new char[std::strlen(file) + 1];
  std::strcpy(name, file);
  effects[effect_count++] = Effect{name, load_effect(file)};
  return effects[effect_count - 1].chunk;
}

// The theme that plays: libmpg123 decodes it gaplessly (the encoder's delay and padding cut,
// so the loop joins end to start) into float samples in the device's channel count at the
// file's own rate; libsyn123 resamples them to the device's rate (libmpg123's own resampler
// only repeats and drops samples, which leaves images of the tone 25 dB down), and the
// hook writes them in the device's sample format.
struct Theme {
  int fd = -1;
  mpg123_handle* decoder = nullptr;
  syn123_handle* resampler = nullptr;   // null when the file's rate is the device's
  long file_rate = 0;
  int device_rate = 0;
  int channels = 0;
  Uint16 format = 0;
  std::vector<float> decoded;           // one block from the decoder
  std::vector<float> ready;             // resampled, waiting for the device
  std::size_t ready_from = 0;           // frames of `ready` already written out
  bool over = false;                    // the stream failed or held no sound: silent until replaced
};
// Set by play_theme and stop_theme, read by the music hook on the mixer's thread, so every
// change of it holds the audio lock. Null when no theme plays.
Theme* theme_sound = nullptr;

constexpr std::size_t decode_block_frames = 1152;   // one MPEG frame's samples

bool writable_format(Uint16 format) {
  return format == AUDIO_S16SYS || format == AUDIO_U16SYS || format == AUDIO_S8 || format == AUDIO_U8;
}

void close_theme(Theme* theme) {
  if (theme == nullptr) return;
  mpg123_delete(theme->decoder);
  syn123_del(theme->resampler);
  close_regular(theme->fd);
  delete theme;
}

// The theme file opened for decoding, its first frame already found and the resampler set
// up for its rate. Null when the file is missing or holds no MPEG audio.
Theme* open_theme() {
  int rate = 0;
  Uint16 format = 0;
  int channels = 0;
  if (!device_format(rate, format, channels) || channels < 1 || channels > 2 || !writable_format(format)) return nullptr;
  const int fd = open_regular(theme_file);
  if (fd < 0) return nullptr;
  Theme* theme = new Theme;
  theme->fd = fd;
  theme->device_rate = rate;
  theme->channels = channels;
  theme->format = format;
  theme->decoder = mpg123_new(nullptr, nullptr);
  mpg123_handle* d = theme->decoder;
  bool ok = d != nullptr && mpg123_param(d, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0) == MPG123_OK &&
            mpg123_param(d, MPG123_REMOVE_FLAGS, MPG123_AUTO_RESAMPLE, 0) == MPG123_OK && mpg123_format_none(d) == MPG123_OK;
  const long* rates = nullptr;
  std::size_t rate_count = 0;
  mpg123_rates(&rates, &rate_count);
  for (std::size_t i = 0; ok && i < rate_count; ++i) {
    ok = mpg123_format(d, rates[i], channels == 1 ? MPG123_MONO : MPG123_STEREO, MPG123_ENC_FLOAT_32) == MPG123_OK;
  }
  int file_channels = 0;
  int file_encoding = 0;
  ok = ok && mpg123_open_fd(d, fd) == MPG123_OK &&
       mpg123_getformat(d, &theme->file_rate, &file_channels, &file_encoding) == MPG123_OK && file_channels == channels &&
       file_encoding == MPG123_ENC_FLOAT_32 && theme->file_rate > 0 && theme->file_rate <= syn123_resample_maxrate();
  if (ok && theme->file_rate != rate) {
    theme->resampler = syn123_new(rate, channels, MPG123_ENC_FLOAT_32, 0, nullptr);
    ok = theme->resampler != nullptr &&
         syn123_setup_resample(theme->resampler, theme->file_rate, rate, channels, 0, 0) == 0;
  }
  if (!ok) {
    close_theme(theme);
    return nullptr;
  }
  theme->decoded.resize(decode_block_frames * channels);
  return theme;
}

// Decodes the next block of the theme, from its start again at its end, and adds it to the
// frames ready for the device. False when the stream gives nothing more.
bool decode_more(Theme& theme) {
  std::size_t got = 0;
  bool rewound = false;
  int idle_reads = 0;
  while (got == 0) {
    const int result = mpg123_read(theme.decoder, theme.decoded.data(), theme.decoded.size() * sizeof(float), &got);
    if (result == MPG123_DONE && got == 0) {
      // A stream that ends twice without a sample in between holds no sound at all.
      if (rewound || mpg123_seek(theme.decoder, 0, SEEK_SET) < 0) return false;
      rewound = true;
    } else if (result == MPG123_NEW_FORMAT) {
      long rate = 0;
      int channels = 0, encoding = 0;
      // The stream changed its rate midway: the resampler was set up for the old one.
      if (mpg123_getformat(theme.decoder, &rate, &channels, &encoding) != MPG123_OK || rate != theme.file_rate ||
          channels != theme.channels || encoding != MPG123_ENC_FLOAT_32) {
        return false;
      }
    } else if ((result != MPG123_OK && result != MPG123_DONE) || (got == 0 && ++idle_reads > 8)) {
      return false;
    }
  }
  const std::size_t frames = got / sizeof(float) / theme.channels;
  if (theme.ready_from > 0) {
    theme.ready.erase(theme.ready.begin(), theme.ready.begin() + static_cast<std::ptrdiff_t>(theme.ready_from * theme.channels));
    theme.ready_from = 0;
  }
  if (theme.resampler == nullptr) {
    theme.ready.insert(theme.ready.end(), theme.decoded.begin(), theme.decoded.begin() + static_cast<std::ptrdiff_t>(frames * theme.channels));
    return true;
  }
  const std::size_t at = theme.ready.size();
  theme.ready.resize(at + (syn123_resample_count(theme.file_rate, theme.device_rate, frames) + 1) * theme.channels);
  const std::size_t made = syn123_resample(theme.resampler, theme.ready.data() + at, theme.decoded.data(), frames);
  theme.ready.resize(at + made * theme.channels);
  return true;
}

void write_samples(const float* from, std::size_t count, Uint16 format, Uint8* to) {
  for (std::size_t i = 0; i < count; ++i) {
    const float v = std::clamp(from[i], -1.0f, 1.0f);
    if (format == AUDIO_S16SYS || format == AUDIO_U16SYS) {
      Sint16 s = static_cast<Sint16>(std::lround(v * 32767.0f));
      Uint16 u = format == AUDIO_S16SYS ? static_cast<Uint16>(s) : static_cast<Uint16>(s + 32768);
      std::memcpy(to + 2 * i, &u, 2);
    } else {
      const long s = std::lround(v * 127.0f);
      to[i] = static_cast<Uint8>(format == AUDIO_S8 ? s : s + 128);
    }
  }
}

// The music hook, on the mixer's thread with the audio locked: the next `length` bytes of
// the theme. The mixer has filled the stream with silence.
void mix_theme_locked(Uint8* stream, int length) {
  Theme* theme = theme_sound;
  if (theme == nullptr || theme->over || length <= 0) return;
  const std::size_t sample_bytes = (theme->format & 0xFF) / 8;
  const std::size_t wanted = static_cast<std::size_t>(length) / sample_bytes / theme->channels;
  std::size_t written = 0;
  while (written < wanted) {
    std::size_t ready = theme->ready.size() / theme->channels - theme->ready_from;
    if (ready == 0) {
      if (!decode_more(*theme)) {
        theme->over = true;   // a broken or empty stream: the rest is silence
        return;
      }
      continue;
    }
    const std::size_t n = std::min(ready, wanted - written);
    write_samples(theme->ready.data() + theme->ready_from * theme->channels, n * theme->channels, theme->format,
                  stream + written * theme->channels * sample_bytes);
    theme->ready_from += n;
    written += n;
  }
}

void theme_hook(void*, Uint8* stream, int length) { mix_theme_locked(stream, length); }

// Puts `next` in place of the theme that plays and releases that one.
void replace_theme(Theme* next) {
  SDL_LockAudio();
  Theme* previous = theme_sound;
  theme_sound = next;
  SDL_UnlockAudio();
  close_theme(previous);
}

// At the process's exit the mixer's thread must stop before the libraries go: the SDL 1.2
// compatibility layer unloads SDL 2 in its destructor, and a thread still mixing then jumps
// into unmapped code, so that an exit with status 1 becomes a crash. Exit handlers run
// before the libraries' destructors.
void close_sound_device_at_exit() { Mix_CloseAudio(); }

}  // namespace

void create_sound_engine() { open_sound_device(mixer_frequency, mixer_channels); }

void open_sound_device(int frequency, int channels) {
  if (sound_engine || Mix_OpenAudio(frequency, MIX_DEFAULT_FORMAT, channels, mixer_chunk_bytes) == -1) {
    return;   // no device: the game runs silent
  }
  Mix_AllocateChannels(effect_voices);
  mpg123_init();   // needed by libmpg123 before 1.27, a no-op since
  Mix_HookMusic(theme_hook, nullptr);
  std::atexit(close_sound_device_at_exit);
  sound_engine = true;
}

void play_theme() {
  if (!sound_engine) {
    return;
  }
  // A fresh decoder on the file opened anew: the theme begins at its start, and a file
  // replaced or removed since the last start is read as it is now.
  replace_theme(open_theme());
}

void play_effect(const char* file) {
  if (!sound_engine) {
    return;
  }
  Mix_Chunk* chunk = find_effect(file);
  if (chunk != nullptr) {
    Mix_PlayChannel(any_voice, chunk, play_once);   // a busy mixer drops the effect, on purpose
  }
}

void stop_theme() {
  if (!sound_engine) {
    return;
  }
  replace_theme(nullptr);
}

void mix_theme(Uint8* stream, int length) {
  if (!sound_engine) return;
  SDL_LockAudio();
  mix_theme_locked(stream, length);
  SDL_UnlockAudio();
}

void forget_effects() {
  if (!sound_engine) return;
  Mix_HaltChannel(all_voices);
  for (int i = 0; i < effect_count; ++i) {
    Mix_FreeChunk(effects[i].chunk);
    delete[] effects[i].file;
  }
  effect_count = 0;
}
