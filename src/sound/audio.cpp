// The sound engine on SDL_mixer: one looped theme, effects decoded once and kept.
#include "sound/audio.h"

#include <SDL_mixer.h>
#include <sys/stat.h>

#include <cstring>

bool sound_engine = false;

namespace {

constexpr int mixer_frequency = 44100;
constexpr int mixer_channels = 2;        // stereo output
constexpr int mixer_chunk_bytes = 1024;  // about 23 ms of latency
constexpr int effect_voices = 16;        // effects that may sound at once
constexpr int play_once = 0;
constexpr int loop_forever = -1;
constexpr int any_voice = -1;

// The theme that plays or played last, opened anew at every start; null when it could not be opened.
Mix_Music* theme_sound = nullptr;

// Effects by file name, each decoded on its first play and kept for the life of the
// process, also when decoding failed (chunk null), so a missing file is not looked for again.
struct Effect {
  const char* file;
  Mix_Chunk* chunk;
};
constexpr int effect_capacity = 16;
Effect effects[effect_capacity];
int effect_count = 0;

// Only a regular file is handed to the mixer: opening a pipe would wait for a writer for
// ever, and a folder holds no sound. Anything else is a file that cannot be read: silence.
bool is_regular_file(const char* file) {
  struct stat info;
  return stat(file, &info) == 0 && S_ISREG(info.st_mode);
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
  Mix_Chunk* chunk = is_regular_file(file) ? Mix_LoadWAV(file) : nullptr;
  effects[effect_count++] = Effect{name, chunk};
  return chunk;
}

}  // namespace

void create_sound_engine() {
  if (Mix_OpenAudio(mixer_frequency, MIX_DEFAULT_FORMAT, mixer_channels, mixer_chunk_bytes) == -1) {
    return;   // no device: the game runs silent
  }
  Mix_AllocateChannels(effect_voices);
  sound_engine = true;
}

void play_theme() {
  if (!sound_engine) {
    return;
  }
  // Only a fresh decoder begins at the start: SDL_mixer's MP3 decoder, halted and played
  // again (or rewound), goes on with the part of the file it had already read ahead.
  // Freeing the old one halts it; the theme is streamed from its file, never held whole.
  Mix_FreeMusic(theme_sound);
  theme_sound = is_regular_file(theme_file) ? Mix_LoadMUS(theme_file) : nullptr;
  if (theme_sound != nullptr) {
    Mix_PlayMusic(theme_sound, loop_forever);
  }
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
  Mix_HaltMusic();
}
