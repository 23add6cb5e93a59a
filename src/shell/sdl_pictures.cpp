// Pictures made by SDL 1.2's own surface calls: display format and a run-length colour key.
#include "shell/sdl_pictures.h"

#include <SDL_image.h>

#include <climits>
#include <cstring>

SDL_Surface* sdl_decode_picture(const unsigned char* bytes, std::size_t size, const char* file_name) {
  if (size > INT_MAX) {
    return nullptr;
  }
  SDL_RWops* source = SDL_RWFromConstMem(bytes, static_cast<int>(size));
  if (source == nullptr) {
    return nullptr;
  }
  // SDL_image 1.2 takes the type as a mutable string, which it only reads.
  char* dot = const_cast<char*>(std::strrchr(file_name, '.'));
  return IMG_LoadTyped_RW(source, 1, dot != nullptr ? dot + 1 : nullptr);
}

SDL_Surface* sdl_prepare_picture(SDL_Surface* loaded, Uint32 key_rgb) {
  if (loaded == nullptr) {
    return nullptr;
  }
  SDL_Surface* converted = SDL_DisplayFormat(loaded);
  sdl_key_picture(converted, key_rgb);
  return converted;
}

// Run-length acceleration lets SDL copy each opaque run with memcpy (encoding the runs once,
// at the first copy), where an unkeyed full-screen picture goes through a copy loop about
// four times slower. The key's result is not tested: a picture without it still draws.
void sdl_key_picture(SDL_Surface* picture, Uint32 key_rgb) {
  if (picture != nullptr) {
    const Uint32 key = SDL_MapRGB(picture->format, static_cast<Uint8>(key_rgb >> 16), static_cast<Uint8>(key_rgb >> 8),
                                  static_cast<Uint8>(key_rgb));
    SDL_SetColorKey(picture, SDL_SRCCOLORKEY | SDL_RLEACCEL, key);
  }
}
