// The fuzz targets' shared set-up: the dummy display, the frame tables, and the input file.
#include "fuzz_display.h"

#include <SDL.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "shell/assets.h"
#include "shell/startup.h"

namespace fuzz {

namespace {

std::string folder;

void remove_folder() {
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

}  // namespace

void open_display() {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  if (SDL_Init(SDL_INIT_VIDEO) == -1) {
    std::fprintf(stderr, "fuzz: SDL_Init: %s\n", SDL_GetError());
    std::abort();
  }
  screen = SDL_SetVideoMode(window_width, window_height, window_depth, 0);
  if (screen == nullptr) {
    std::fprintf(stderr, "fuzz: SDL_SetVideoMode: %s\n", SDL_GetError());
    std::abort();
  }
  load_assets();   // from a working folder without Data: only the frame tables
}

std::string write_input(const char* name, const std::uint8_t* data, std::size_t size) {
  if (folder.empty()) {
    char pattern[] = "/tmp/orvandel-fuzz-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (made == nullptr) std::abort();
    folder = made;
    std::atexit(remove_folder);
  }
  const std::string path = folder + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
  return path;
}

}  // namespace fuzz
