// Counts the surfaces alive in the process and the mixer's decodes, by interposing on SDL's own functions.
//
// These definitions in the test binary take the place of the shared libraries' ones for
// every caller, the game's code and SDL_image and SDL itself alike (the dynamic linker binds
// each call to the first definition it finds, and the executable comes first); each passes
// the call on to the library's own definition, found with dlsym(RTLD_NEXT). So no link
// option is needed, and a surface that any library makes on the game's behalf counts too.
//
// A surface counts from the moment one of these functions hands it out until it is freed
// through SDL_FreeSurface. Whether a library's calls to its own functions pass through these
// definitions differs between SDL builds (classic SDL 1.2 calls its exported functions, the
// SDL 1.2 layer over SDL 2 calls its internal ones), so each surface is kept by its address:
// one handed out twice (SDL_DisplayFormat's surface may be SDL_CreateRGBSurface's) counts once, and a free
// of a surface never handed out through here (made inside a library) counts for nothing.
#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>
#include <mpg123.h>

#include <unordered_set>

#include "robust_fixture.h"

namespace {

std::unordered_set<SDL_Surface*>& live_set() {
  static auto* set = new std::unordered_set<SDL_Surface*>;   // alive until the last free at exit
  return *set;
}

SDL_Surface* handed_out(SDL_Surface* s) {
  if (s != nullptr) live_set().insert(s);
  return s;
}

int wavs = 0;
int musics = 0;

template <typename Fn>
Fn real(const char* name) {
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

}  // namespace

namespace robust {

int live_surfaces() { return static_cast<int>(live_set().size()); }
int wav_decodes() { return wavs; }
int music_decodes() { return musics; }

}  // namespace robust

extern "C" {

SDL_Surface* SDL_CreateRGBSurface(Uint32 flags, int width, int height, int depth, Uint32 r, Uint32 g, Uint32 b,
                                  Uint32 a) {
  using Fn = SDL_Surface* (*)(Uint32, int, int, int, Uint32, Uint32, Uint32, Uint32);
  static const Fn create = real<Fn>("SDL_CreateRGBSurface");
  return handed_out(create(flags, width, height, depth, r, g, b, a));
}

SDL_Surface* SDL_DisplayFormat(SDL_Surface* source) {
  using Fn = SDL_Surface* (*)(SDL_Surface*);
  static const Fn convert = real<Fn>("SDL_DisplayFormat");
  return handed_out(convert(source));
}

void SDL_FreeSurface(SDL_Surface* s) {
  using Fn = void (*)(SDL_Surface*);
  static const Fn release = real<Fn>("SDL_FreeSurface");
  // SDL frees a surface only at its last reference.
  if (s != nullptr && s->refcount == 1) live_set().erase(s);
  release(s);
}

Mix_Chunk* Mix_LoadWAV_RW(SDL_RWops* source, int free_source) {
  using Fn = Mix_Chunk* (*)(SDL_RWops*, int);
  static const Fn load = real<Fn>("Mix_LoadWAV_RW");
  ++wavs;
  return load(source, free_source);
}

// Each start of the theme makes one decoder for the file: one count per start.
mpg123_handle* mpg123_new(const char* decoder, int* error) {
  using Fn = mpg123_handle* (*)(const char*, int*);
  static const Fn make = real<Fn>("mpg123_new");
  ++musics;
  return make(decoder, error);
}

}  // extern "C"
