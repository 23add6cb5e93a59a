// What the benchmark files share: the content check and bare SDL blits of a list of pictures.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <string>

namespace bench {

// The names of the content files the benchmarks need that did not load; empty when all did.
std::string missing_content();

// One picture of a frame as bare SDL draws it: the whole image, or one frame of its sheet.
struct Blit {
  SDL_Surface* image;
  int x, y;
  const SDL_Rect* frame;
};

// SDL_BlitSurface of each picture onto target, in order, with the same clipping as draw_image.
void bare_blits(const Blit* blits, std::size_t count, SDL_Surface* target);

// The shipped level the level benchmarks load.
constexpr const char* level_file = "Data/level1.txt";
constexpr const char* slide_file = "Data/hardcore01.tga";

}  // namespace bench
