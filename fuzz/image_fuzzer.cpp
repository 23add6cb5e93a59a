// Fuzzes picture loading through load_image: each input as a BMP and as a TGA, loaded, drawn and released.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "fuzz_display.h"
#include "shell/assets.h"
#include "shell/startup.h"

namespace {

constexpr int largest_side = 4096;   // load_image refuses anything larger

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "image fuzzer: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::open_display();
  return 0;
}

// The same bytes under both names: SDL_image reads a ".tga" name as TGA (TGA has no
// signature) and anything else by its signature.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (const char* name : {"picture.bmp", "picture.tga"}) {
    const std::string path = fuzz::write_input(name, data, size);
    SDL_Surface* image = load_image(path.c_str());
    if (image == nullptr) continue;
    if (image->w < 1 || image->h < 1 || image->w > largest_side || image->h > largest_side) {
      fail("a picture of a refused size loaded");
    }
    if (image->format->BitsPerPixel != screen->format->BitsPerPixel) fail("not in the display's format");
    // Drawn whole, as a frame of a sheet and partly off the display: the keyed, run-length
    // encoded blit reads every pixel the picture claims to have.
    draw_image(0, 0, image, screen, nullptr);
    draw_image(-7, 470, image, screen, &button_frames[1]);
    SDL_FreeSurface(image);
  }
  return 0;
}
