// Fuzzes the mixer: each input as an effect through mixer_play_effect and as the theme
// through mixer_play_theme, decoded for SDL's dummy audio device.
#include <SDL.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "sound/audio.h"
#include "sound/mixer.h"

namespace {

constexpr const char* effect_file = "Data/effect.wav";
constexpr int mix_bytes = 4096;   // one buffer of the device
constexpr int mix_rounds = 24;    // about half a second of the theme per input, loops included

std::string folder;

void remove_folder() {
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

// Ends the run with the reason when the input cannot be written (the working folder gone, a
// full disk): a fault of the machine, not of the input that libFuzzer then keeps as a crash.
void write_file(const char* name, const std::uint8_t* data, std::size_t size) {
  FILE* f = std::fopen(name, "wb");
  if (f == nullptr || (size > 0 && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0) {
    std::fprintf(stderr, "sound fuzzer: cannot write %s/%s: %s\n", folder.c_str(), name, std::strerror(errno));
    std::abort();
  }
}

}  // namespace

// A private working folder with its own Data, and the game's sound device under the dummy driver.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  char pattern[] = "/tmp/orvandel-fuzz-sound-XXXXXX";
  if (mkdtemp(pattern) == nullptr) std::abort();
  folder = pattern;
  std::atexit(remove_folder);
  std::filesystem::create_directory(folder + "/Data");
  if (chdir(folder.c_str()) != 0 || SDL_Init(SDL_INIT_AUDIO) == -1) std::abort();
  mixer_open_device(mixer_frequency, mixer_channels);
  if (!sound_engine) {
    std::fprintf(stderr, "sound fuzzer: no dummy audio device: %s\n", SDL_GetError());
    std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  write_file(effect_file, data, size);
  write_file(theme_file, data, size);
  mixer_forget_effects();   // so that this input is decoded, not the first one's chunk
  mixer_play_effect(effect_file);
  mixer_play_theme();
  // The mixer's thread plays too, at the device's pace; these rounds decode at once.
  std::vector<Uint8> stream(mix_bytes);
  for (int i = 0; i < mix_rounds; ++i) mixer_mix_theme(stream.data(), mix_bytes);
  mixer_stop_theme();
  return 0;
}
