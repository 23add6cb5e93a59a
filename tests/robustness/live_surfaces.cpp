// Counts the surfaces alive in the process and the mixer's decodes, by interposing on SDL's own functions.
//
// These definitions in the test binary take the place of the shared libraries' ones for
// every caller, the game's code and SDL_image and SDL itself alike (the dynamic linker binds
// each call to the first definition it finds, and the executable comes first); each passes
// the call on to the library's own definition, found with dlsym(RTLD_NEXT). So no link
// option is needed, and a surface that any library makes on the game's behalf counts too.
#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>
#include <mpg123.h>

#include "robust_fixture.h"

namespace {

int live = 0;
int wavs = 0;
int musics = 0;

template <typename Fn>
Fn real(const char* name) {
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

}  // namespace

namespace robust {

int live_surfaces() { return live; }
int wav_decodes() { return wavs; }
int music_decodes() { return musics; }

}  // namespace robust

extern "C" {

SDL_Surface* SDL_CreateRGBSurface(Uint32 flags, int width, int height, int depth, Uint32 r, Uint32 g, Uint32 b,
                                  Uint32 a) {
  using Fn = SDL_Surface* (*)(Uint32, int, int, int, Uint32, Uint32, Uint32, Uint32);
  static const Fn create = real<Fn>("SDL_CreateRGBSurface");
  SDL_Surface* s = create(flags, width, height, depth, r, g, b, a);
  if (s != nullptr) ++live;
  return s;
}

void SDL_FreeSurface(SDL_Surface* s) {
  using Fn = void (*)(SDL_Surface*);
  static const Fn release = real<Fn>("SDL_FreeSurface");
  // SDL ignores a release of the display surface, and frees others only at their last reference.
  if (s != nullptr && s != SDL_GetVideoSurface() && s->refcount == 1) --live;
  release(s);
}

Mix_Chunk* Mix_LoadWAV_RW(SDL_RWops* source, int free_source) {
  using Fn = Mix_Chunk* (*)(SDL_RWops*, int);
  static const Fn load = real<Fn>("Mix_LoadWAV_RW");
  ++wavs;
  return load(source, free_source);
}

// The theme's decoder opens its file by descriptor: one count per start of the theme.
int mpg123_open_fd(mpg123_handle* decoder, int fd) {
  using Fn = int (*)(mpg123_handle*, int);
  static const Fn open_fd = real<Fn>("mpg123_open_fd");
  ++musics;
  return open_fd(decoder, fd);
}

}  // extern "C"
