// SDL's disk audio driver as a microphone: the mixed output, read back from its file as 16-bit samples.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace disk_audio {

// Points SDL's audio at the disk driver writing to `file`, a buffer every `delay_ms` (0: as
// fast as the mixer goes). Call before the device is opened.
inline void use(const std::string& file, int delay_ms) {
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", std::to_string(delay_ms).c_str(), 1);
}

inline long size_of(const std::string& file) {
  struct stat st {};
  return stat(file.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : 0;
}

// Waits until the file holds `bytes`; a stuck mixer fails the test after a minute instead of hanging.
inline bool wait_for(const std::string& file, long bytes) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (size_of(file) < bytes) {
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "the mixer wrote only " << size_of(file) << " of " << bytes << " bytes";
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// The signed 16-bit samples in bytes [from, to) of the file, once they are written.
inline std::vector<std::int16_t> samples(const std::string& file, long from, long to) {
  std::vector<std::int16_t> out;
  if (to <= from || !wait_for(file, to)) return out;
  std::ifstream in(file, std::ios::binary);
  in.seekg(from);
  std::vector<char> bytes(static_cast<std::size_t>(to - from));
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    out.push_back(static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[i]) | static_cast<std::uint8_t>(bytes[i + 1]) << 8));
  }
  return out;
}

}  // namespace disk_audio
