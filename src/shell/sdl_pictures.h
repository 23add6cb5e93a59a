// Pictures made by SDL 1.2's own surface calls, for the backends that run on SDL 1.2 itself:
// the desktop's (shell/platform_desktop.cpp), the tests' and the benchmarks'.
#pragma once

#include <SDL.h>

#include <cstddef>

// A picture decoded by SDL_image from a file's bytes, as platform_decode_picture says; IMG_Load
// takes the type from the part of the name after its last dot, and so does this.
SDL_Surface* sdl_decode_picture(const unsigned char* bytes, std::size_t size, const char* file_name);

// A copy of `loaded` in the display's format, keyed as sdl_key_picture keys; null when SDL
// cannot convert it. Needs an open display; `loaded` stays the caller's.
SDL_Surface* sdl_prepare_picture(SDL_Surface* loaded, Uint32 key_rgb);

// Keys `picture` on exactly `key_rgb` (0xRRGGBB) with run-length acceleration; null is left alone.
void sdl_key_picture(SDL_Surface* picture, Uint32 key_rgb);
