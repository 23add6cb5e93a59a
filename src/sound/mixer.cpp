// The desktop's sound engine: effects on SDL_mixer, checked (and resampled) before it decodes
// them; the theme (sound/theme_stream.h) streamed through the mixer's music hook.
#include "sound/mixer.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <mpg123.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/regular_file.h"
#include "sound/audio.h"
#include "sound/resample.h"
#include "sound/theme_stream.h"
#include "sound/wav_check.h"

bool sound_engine = false;

namespace {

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

int effect_decodes = 0;   // the mixer's decodes of an effect, and the theme's starts, since start-up
int theme_starts = 0;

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
  if (source == nullptr) return nullptr;
  ++effect_decodes;
  return Mix_LoadWAV_RW(source, 1);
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

// The theme that plays (sound/theme_stream.h decodes it), and the device's sample format
// the hook writes it in.
struct Theme {
  ThemeStream* stream = nullptr;
  int channels = 0;
  Uint16 format = 0;
  std::vector<float> samples;   // the hook's float samples, before they are written out
};
// Set by play_theme and stop_theme, read by the music hook on the mixer's thread, so every
// change of it holds the audio lock. Null when no theme plays.
Theme* theme_sound = nullptr;

bool writable_format(Uint16 format) {
  return format == AUDIO_S16SYS || format == AUDIO_U16SYS || format == AUDIO_S8 || format == AUDIO_U8;
}

void close_theme(Theme* theme) {
  if (theme == nullptr) return;
  close_theme_stream(theme->stream);
  delete theme;
}

// The theme file opened for the device. Null when the device's format is not one the hook
// writes, or the file is missing. Nothing of the file's audio is decoded yet.
Theme* open_theme() {
  int rate = 0;
  Uint16 format = 0;
  int channels = 0;
  if (!device_format(rate, format, channels) || channels < 1 || channels > 2 || !writable_format(format)) return nullptr;
  ThemeStream* stream = open_theme_stream(theme_file, rate, channels);
  if (stream == nullptr) return nullptr;
  ++theme_starts;
  return new Theme{stream, channels, format, {}};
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
// the theme. The mixer has filled the stream with silence, which stays where the theme
// gives fewer samples.
void mix_theme_locked(Uint8* stream, int length) {
  Theme* theme = theme_sound;
  if (theme == nullptr || length <= 0) return;
  const std::size_t sample_bytes = (theme->format & 0xFF) / 8;
  const std::size_t wanted = static_cast<std::size_t>(length) / sample_bytes / theme->channels;
  theme->samples.resize(wanted * theme->channels);
  const std::size_t got = read_theme_stream(*theme->stream, theme->samples.data(), wanted);
  write_samples(theme->samples.data(), got * theme->channels, theme->format, stream);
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

void mixer_open_device(int frequency, int channels) {
  if (sound_engine || Mix_OpenAudio(frequency, MIX_DEFAULT_FORMAT, channels, mixer_chunk_bytes) == -1) {
    return;   // no device: the game runs silent
  }
  Mix_AllocateChannels(effect_voices);
  mpg123_init();   // needed by libmpg123 before 1.27, a no-op since
  Mix_HookMusic(theme_hook, nullptr);
  std::atexit(close_sound_device_at_exit);
  sound_engine = true;
}

void mixer_play_theme() {
  if (!sound_engine) {
    return;
  }
  // A fresh decoder on the file opened anew: the theme begins at its start, and a file
  // replaced or removed since the last start is read as it is now.
  replace_theme(open_theme());
}

void mixer_play_effect(const char* file) {
  if (!sound_engine) {
    return;
  }
  Mix_Chunk* chunk = find_effect(file);
  if (chunk != nullptr) {
    Mix_PlayChannel(any_voice, chunk, play_once);   // a busy mixer drops the effect, on purpose
  }
}

void mixer_stop_theme() {
  if (!sound_engine) {
    return;
  }
  replace_theme(nullptr);
}

void mixer_mix_theme(Uint8* stream, int length) {
  if (!sound_engine) return;
  SDL_LockAudio();
  mix_theme_locked(stream, length);
  SDL_UnlockAudio();
}

void mixer_forget_effects() {
  if (!sound_engine) return;
  Mix_HaltChannel(all_voices);
  for (int i = 0; i < effect_count; ++i) {
    Mix_FreeChunk(effects[i].chunk);
    delete[] effects[i].file;
  }
  effect_count = 0;
}

int mixer_effect_decodes() { return effect_decodes; }
int mixer_theme_starts() { return theme_starts; }
