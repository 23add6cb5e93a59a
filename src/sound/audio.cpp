// The sound engine: effects on SDL_mixer, checked before it decodes them; the theme decoded
// by libmpg123 straight into the device's format and streamed through the mixer's music hook.
#include "sound/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <fcntl.h>
#include <mpg123.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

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

// The theme that plays, or null: set by play_theme and stop_theme, read by the music hook
// on the mixer's thread, so every change of it holds the audio lock.
struct Theme {
  int fd;
  mpg123_handle* decoder;
  bool over;   // the stream failed or held no sound: silent until replaced
};
Theme* theme_sound = nullptr;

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

// Opens a file for reading only when it is a regular file: opening a pipe would wait for a
// writer for ever, and a folder holds no sound. Not blocking on the open itself, and the
// check is made on what was opened, so nothing can be swapped in between. -1 otherwise.
int open_regular_file(const char* file) {
  const int fd = open(file, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return -1;
  }
  return fd;
}

// The whole file, when it is a regular file no larger than `largest`; empty otherwise.
std::vector<unsigned char> read_small_file(const char* file, std::size_t largest) {
  std::vector<unsigned char> bytes;
  const int fd = open_regular_file(file);
  if (fd < 0) return bytes;
  struct stat info;
  if (fstat(fd, &info) == 0 && info.st_size > 0 && static_cast<std::size_t>(info.st_size) <= largest) {
    bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t got = 0;
    while (got < bytes.size()) {
      const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
  }
  close(fd);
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
  SDL_AudioSpec spec;
  Uint8* samples = nullptr;
  Uint32 length = 0;
  if (SDL_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1, &spec, &samples, &length) ==
      nullptr) {
    return nullptr;
  }
  std::vector<unsigned char> resampled;
  const bool same_rate = spec.freq == rate;
  if (!same_rate) resampled = resampled_wav(samples, length, spec, rate);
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

// libmpg123's output encoding for the device's sample format; 0 when it has none.
int decoder_encoding(Uint16 format) {
  switch (format) {
    case AUDIO_S16SYS: return MPG123_ENC_SIGNED_16;
    case AUDIO_U16SYS: return MPG123_ENC_UNSIGNED_16;
    case AUDIO_S8: return MPG123_ENC_SIGNED_8;
    case AUDIO_U8: return MPG123_ENC_UNSIGNED_8;
    default: return 0;
  }
}

void close_theme(Theme* theme) {
  if (theme == nullptr) return;
  mpg123_delete(theme->decoder);
  close(theme->fd);
  delete theme;
}

// The theme file opened for decoding in exactly the device's rate, channels and encoding
// (libmpg123 resamples and mixes the channels itself), its first frame already found.
// Null when the file is missing or holds no MPEG audio that converts to that format.
Theme* open_theme() {
  int rate = 0;
  Uint16 format = 0;
  int channels = 0;
  if (!device_format(rate, format, channels) || channels < 1 || channels > 2) return nullptr;
  const int encoding = decoder_encoding(format);
  if (encoding == 0) return nullptr;
  const int fd = open_regular_file(theme_file);
  if (fd < 0) return nullptr;
  mpg123_handle* decoder = mpg123_new(nullptr, nullptr);
  long file_rate = 0;
  int file_channels = 0;
  int file_encoding = 0;
  // Gapless: the encoder's delay and padding are cut, so the loop joins end to start.
  if (decoder == nullptr || mpg123_param(decoder, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0) != MPG123_OK ||
      mpg123_format_none(decoder) != MPG123_OK ||
      mpg123_format(decoder, rate, channels == 1 ? MPG123_MONO : MPG123_STEREO, encoding) != MPG123_OK ||
      mpg123_open_fd(decoder, fd) != MPG123_OK ||
      mpg123_getformat(decoder, &file_rate, &file_channels, &file_encoding) != MPG123_OK ||
      file_rate != rate || file_channels != channels || file_encoding != encoding) {
    mpg123_delete(decoder);
    close(fd);
    return nullptr;
  }
  return new Theme{fd, decoder, false};
}

// The music hook, on the mixer's thread with the audio locked: the next `length` bytes of
// the theme, from its start again at its end. The mixer has filled the stream with silence.
void mix_theme_locked(Uint8* stream, int length) {
  Theme* theme = theme_sound;
  if (theme == nullptr || theme->over || length <= 0) return;
  std::size_t filled = 0;
  bool rewound_without_sound = false;
  int idle_reads = 0;
  while (filled < static_cast<std::size_t>(length)) {
    std::size_t got = 0;
    const int result = mpg123_read(theme->decoder, stream + filled, static_cast<std::size_t>(length) - filled, &got);
    filled += got;
    if (got > 0) {
      rewound_without_sound = false;
      idle_reads = 0;
    }
    if (result == MPG123_DONE) {
      // A stream that ends twice without a sample in between holds no sound at all.
      if (rewound_without_sound || mpg123_seek(theme->decoder, 0, SEEK_SET) < 0) break;
      rewound_without_sound = true;
    } else if ((result != MPG123_OK && result != MPG123_NEW_FORMAT) || (got == 0 && ++idle_reads > 8)) {
      break;   // a broken stream: the rest is silence
    }
  }
  if (filled < static_cast<std::size_t>(length)) theme->over = true;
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

}  // namespace

void create_sound_engine() { open_sound_device(mixer_frequency, mixer_channels); }

void open_sound_device(int frequency, int channels) {
  if (sound_engine || Mix_OpenAudio(frequency, MIX_DEFAULT_FORMAT, channels, mixer_chunk_bytes) == -1) {
    return;   // no device: the game runs silent
  }
  Mix_AllocateChannels(effect_voices);
  mpg123_init();   // needed by libmpg123 before 1.27, a no-op since
  Mix_HookMusic(theme_hook, nullptr);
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
