// The theme's work per call of the mixer's hook, for the shipped theme and for hostile ones, against a frame's time.
//
// theme_bench [calls]: each theme is opened as play_theme opens it (sound/theme_stream.h), then
// read as the hook reads it, 1024 frames a call (the game's mixer buffer, 23 ms of sound) for
// `calls` calls (default 2000, 46 s of sound). The hook holds the audio lock while it works, and
// play_theme and stop_theme wait for that lock on the game's thread: the longest call is the
// longest a theme can hold a frame back. Target: the longest call of every theme under the
// game's frame sleep (10 ms). The hostile themes are made in a temporary folder, the shipped one
// is Data/theme.mp3 of the working directory (run it from the build folder).
#include <fcntl.h>
#include <mpg123.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sound/theme_stream.h"
#include "test_files.h"

using test_files::no_frame_noise;
using test_files::read_file;

namespace {

constexpr int device_rate = 44100;
constexpr int device_channels = 2;
constexpr std::size_t frames_per_call = 1024;
constexpr double frame_sleep_ms = 10;
constexpr std::size_t megabyte = 1024 * 1024;

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// An ID3v2.4 tag header for a body of `bytes`.
std::string tag_header(std::uint32_t bytes) {
  return std::string("ID3\x04\x00\x00", 6) + static_cast<char>((bytes >> 21) & 0x7F) +
         static_cast<char>((bytes >> 14) & 0x7F) + static_cast<char>((bytes >> 7) & 0x7F) + static_cast<char>(bytes & 0x7F);
}

// The theme behind `tags` tags of 255 MB each, their bodies left as holes of a sparse file.
bool write_huge_tags(const std::string& path, const std::string& theme, int tags) {
  constexpr std::uint32_t tag_bytes = 255u * megabyte;
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  off_t at = 0;
  bool ok = true;
  for (int i = 0; i < tags && ok; ++i) {
    const std::string header = tag_header(tag_bytes);
    ok = pwrite(fd, header.data(), header.size(), at) == static_cast<ssize_t>(header.size());
    at += static_cast<off_t>(header.size() + tag_bytes);
  }
  ok = ok && pwrite(fd, theme.data(), theme.size(), at) == static_cast<ssize_t>(theme.size());
  close(fd);
  return ok;
}

struct Result {
  double open_ms = 0;
  double median_ms = 0;
  double longest_ms = 0;
  std::size_t frames = 0;   // of sound, over all calls
};

Result measure(const std::string& path, int calls) {
  Result r;
  const Clock::time_point opening = Clock::now();
  ThemeStream* stream = open_theme_stream(path.c_str(), device_rate, device_channels);
  r.open_ms = ms_since(opening);
  if (stream == nullptr) return r;
  std::vector<float> out(frames_per_call * device_channels);
  std::vector<double> times;
  for (int i = 0; i < calls; ++i) {
    const Clock::time_point t = Clock::now();
    r.frames += read_theme_stream(*stream, out.data(), frames_per_call);
    times.push_back(ms_since(t));
  }
  close_theme_stream(stream);
  std::sort(times.begin(), times.end());
  r.median_ms = times[times.size() / 2];
  r.longest_ms = times.back();
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  const int calls = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
  mpg123_init();
  const std::string shipped = read_file("Data/theme.mp3");
  if (shipped.empty()) {
    std::fprintf(stderr, "theme_bench: no Data/theme.mp3 here: run it from the build folder\n");
    return 2;
  }
  char pattern[] = "/tmp/orvandel-theme-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 2;
  const std::string folder = pattern;
  struct Theme {
    const char* name;
    std::string path;
  };
  std::vector<Theme> themes;
  const auto add = [&](const char* name, const std::string& bytes) {
    const std::string path = folder + "/" + std::to_string(themes.size()) + ".mp3";
    std::ofstream(path, std::ios::binary) << bytes;
    themes.push_back({name, path});
  };
  add("the shipped theme", shipped);
  themes.push_back({"behind 16 tags of 255 MB", folder + "/tags.mp3"});
  if (!write_huge_tags(themes.back().path, shipped, 16)) return 2;
  add("one frame, then 10 MB of junk", shipped.substr(0, 2000) + no_frame_noise(10 * megabyte));
  add("10 MB of junk", no_frame_noise(10 * megabyte));
  add("a RIFF header without data", std::string("RIFF\0\0\0\0WAVE", 12) + no_frame_noise(10 * megabyte));
  std::string empty_tags;
  for (int i = 0; i < 1000000; ++i) empty_tags += tag_header(0);
  add("a million empty tags", empty_tags + shipped);

  int missed = 0;
  std::printf("%-32s %9s %11s %11s %9s\n", "theme", "open ms", "median ms", "longest ms", "sound s");
  for (const Theme& t : themes) {
    const Result r = measure(t.path, calls);
    const bool met = r.longest_ms < frame_sleep_ms && r.open_ms < frame_sleep_ms;
    missed += !met;
    std::printf("%-32s %9.3f %11.4f %11.3f %9.1f  %s\n", t.name, r.open_ms, r.median_ms, r.longest_ms,
                static_cast<double>(r.frames) / device_rate, met ? "met" : "MISSED");
  }
  std::filesystem::remove_all(folder);
  std::printf("targets: %zu met, %d missed (the longest call and the open under %.0f ms)\n", themes.size() - missed,
              missed, frame_sleep_ms);
  return missed == 0 ? 0 : 1;
}
