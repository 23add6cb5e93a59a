// Themes that are padded, joined, cut or change their rate midway, heard through SDL's disk
// audio driver: the theme comes back at every loop point and never goes silent for good.
//
// Each case runs in a child process of its own (the mixer opens once per process). The
// themes are made by lame from a 440 Hz tone that fills the whole file, so that a healthy
// theme leaves no stretch of the output silent; a theme that stops looping leaves all of it
// silent after its first round.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "case_names.h"
#include "disk_audio.h"
#include "harness.h"
#include "sound/audio.h"
#include "sound/mixer.h"
#include "test_files.h"
#include "wav_file.h"

using test_files::no_frame_noise;
using test_files::process_bytes_read;
using test_files::read_file;

namespace {

constexpr int device_rate = 44100;
constexpr int device_channels = 2;
constexpr long frame_bytes = 2 * device_channels;   // signed 16-bit stereo
constexpr double first_hz = 440;                    // the tone of a theme, and of the first of two joined
constexpr double second_hz = 660;                   // the tone of the second of two joined themes
constexpr double pitch_tolerance = 0.03;
constexpr double tone_seconds = 0.6;                // one copy of the tone: a round of the plain theme
constexpr double amplitude = 0.25;                  // of full scale
constexpr double heard_seconds = 3.0;               // at least two rounds of every case's theme
constexpr double onset_seconds = 0.05;              // the mixer's buffers queued before the theme starts
constexpr double window_seconds = 0.1;              // no such stretch of the output may be silent
constexpr int loud = 2000;                          // a peak above this is the tone
constexpr int disk_write_delay_ms = 2;

// A tone of `hz` as an MP3 file at `lame_rate` kHz (lame's --resample), mono or stereo.
std::string tone_mp3(const std::string& folder, const char* lame_rate, double hz, bool stereo = false) {
  std::string data;
  constexpr int source_rate = 44100;
  const int frames = static_cast<int>(tone_seconds * source_rate);
  for (int i = 0; i < frames; ++i) {
    const double v = amplitude * std::sin(2 * M_PI * hz * i / source_rate);
    data += wav::le(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v * 32767))), 2);
  }
  const std::string wav_path = folder + "/tone.wav", mp3_path = folder + "/tone.mp3";
  std::ofstream(wav_path, std::ios::binary) << wav::file(wav::pcm(source_rate, 1, 16), data);
  const std::string command = std::string("'") + ORVANDEL_LAME + "' --quiet " + (stereo ? "-m s" : "-m m") +
                              " -b 64 --resample " + lame_rate + " '" + wav_path + "' '" + mp3_path + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return read_file(mp3_path);
}

// The tones, made once in the parent process and read by every child: the first tone at
// 44.1 and 22.05 kHz, the second at both and in stereo.
struct Tones {
  std::string folder;
  pid_t owner;
  std::string at_44k, at_22k, second_at_44k, second_at_22k, second_in_stereo;
  Tones() : owner(getpid()) {
    char pattern[] = "/tmp/orvandel-theme-loop-XXXXXX";
    folder = mkdtemp(pattern) != nullptr ? pattern : "";
    at_44k = tone_mp3(folder, "44.1", first_hz);
    at_22k = tone_mp3(folder, "22.05", first_hz);
    second_at_44k = tone_mp3(folder, "44.1", second_hz);
    second_at_22k = tone_mp3(folder, "22.05", second_hz);
    second_in_stereo = tone_mp3(folder, "44.1", second_hz, true);
  }
  ~Tones() {
    if (getpid() == owner && !folder.empty()) std::filesystem::remove_all(folder);
  }
};

const Tones& tones() {
  static const Tones made;
  return made;
}

constexpr std::size_t kilobyte = 1024;

struct LoopCase {
  const char* name;
  std::string (*theme)();
  bool joined;   // two themes joined: the second tone is heard too, the file plays through
};

void PrintTo(const LoopCase& c, std::ostream* os) { *os << c.name; }

const LoopCase loop_cases[] = {
    {"Junk1KAfter", [] { return tones().at_44k + no_frame_noise(1 * kilobyte); }, false},
    {"Junk2KAfter", [] { return tones().at_44k + no_frame_noise(2 * kilobyte); }, false},
    {"Junk64KAfter", [] { return tones().at_44k + no_frame_noise(64 * kilobyte); }, false},
    {"Junk1KBetween", [] { return tones().at_44k + no_frame_noise(1 * kilobyte) + tones().second_at_44k; }, true},
    {"Junk2KBetween", [] { return tones().at_44k + no_frame_noise(2 * kilobyte) + tones().second_at_44k; }, true},
    {"Junk64KBetween", [] { return tones().at_44k + no_frame_noise(64 * kilobyte) + tones().second_at_44k; }, true},
    // Junk longer than the decoder searches through: the theme starts again at it.
    {"Junk256KBetween", [] { return tones().at_44k + no_frame_noise(256 * kilobyte) + tones().second_at_44k; }, false},
    {"MonoThenStereo", [] { return tones().at_44k + tones().second_in_stereo; }, true},
    {"From44kTo22k", [] { return tones().at_44k + tones().second_at_22k; }, true},
    {"From22kTo44k", [] { return tones().at_22k + tones().second_at_44k; }, true},
    {"CutFinalFrame", [] { return tones().at_44k.substr(0, tones().at_44k.size() - 100); }, false},
};

std::string output_file;

void start_disk_audio(const harness::DataDir& data) {
  output_file = data.root + "/mixed.raw";
  disk_audio::use(output_file, disk_write_delay_ms);
  ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
  mixer_open_device(device_rate, device_channels);
  ASSERT_TRUE(sound_engine);
  harness::real_sound = true;
}

// The output from the call on for `seconds`.
std::vector<std::int16_t> hear_theme(double seconds) {
  const long mark = disk_audio::size_of(output_file) / frame_bytes * frame_bytes;
  play_theme();
  return disk_audio::samples(output_file, mark, mark + static_cast<long>(seconds * device_rate) * frame_bytes);
}

// What the output sounds like, in stretches of window_seconds from onset_seconds on.
struct Heard {
  int windows = 0;
  int silent = 0;      // stretches whose peak is below `loud`
  int first = 0;       // stretches at the first tone's pitch
  int second = 0;      // and at the second's
};

Heard listen(const std::vector<std::int16_t>& s) {
  Heard h;
  const std::size_t window = static_cast<std::size_t>(window_seconds * device_rate);
  const std::size_t frames = s.size() / device_channels;
  for (std::size_t w = static_cast<std::size_t>(onset_seconds * device_rate); w + window <= frames; w += window) {
    ++h.windows;
    int peak = 0, crossings = 0;
    for (std::size_t f = w; f < w + window; ++f) {
      const int v = s[f * device_channels];
      peak = std::max(peak, std::abs(v));
      if (f > w && s[(f - 1) * device_channels] < 0 && v >= 0) ++crossings;
    }
    const double hz = crossings / window_seconds;
    h.silent += peak < loud;
    h.first += std::abs(hz / first_hz - 1) < pitch_tolerance;
    h.second += std::abs(hz / second_hz - 1) < pitch_tolerance;
  }
  return h;
}

class ThemeLoop : public ::testing::TestWithParam<LoopCase> {};

TEST_P(ThemeLoop, IsHeardInEveryRound) {
  const LoopCase& c = GetParam();
  const std::string theme = c.theme();
  EXPECT_EXIT(
      {
        harness::DataDir data;
        data.write("theme.mp3", theme);
        start_disk_audio(data);
        const Heard h = listen(hear_theme(heard_seconds));
        EXPECT_EQ(h.silent, 0) << h.silent << " of " << h.windows << " stretches of " << window_seconds * 1000
                               << " ms are silent";
        EXPECT_GT(h.first, 0) << "the theme's first tone is never heard";
        if (c.joined) {
          EXPECT_GT(h.second, 0) << "the second theme of the two joined is never heard";
        }
        harness::end_child(0);
      },
      ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Themes, ThemeLoop, ::testing::ValuesIn(loop_cases),
                         harness::CaseName());

constexpr double given_up_after_seconds = 0.5;   // the theme has long given up by then
constexpr long long idle_read_limit = 1024;      // /proc/self/io's own text; one more try reads a block of the file

// A theme with no sound in it at all: silent, and it stops trying, so that the mixer does not
// spend the rest of the game reading and searching the file again and again.
TEST(ThemeWithoutSound, IsSilentAndStopsTrying) {
  const std::string id3_header("ID3\x04\x00\x00\x00\x00\x02\x00", 10);   // a 256-byte tag
  const struct {
    const char* what;
    std::string theme;
  } cases[] = {
      {"junk", no_frame_noise(256 * kilobyte)},
      {"a tag, then junk", id3_header + std::string(256, '\0') + no_frame_noise(256 * kilobyte)},
  };
  for (const auto& c : cases) {
    EXPECT_EXIT(
        {
          harness::DataDir data;
          data.write("theme.mp3", c.theme);
          start_disk_audio(data);
          const long mark = disk_audio::size_of(output_file) / frame_bytes * frame_bytes;
          play_theme();
          const auto at = [mark](double seconds) { return mark + static_cast<long>(seconds * device_rate) * frame_bytes; };
          disk_audio::wait_for(output_file, at(given_up_after_seconds));
          const long long before = process_bytes_read();
          EXPECT_GE(before, 0) << "no /proc/self/io";
          disk_audio::wait_for(output_file, at(heard_seconds));
          const long long read = process_bytes_read() - before;
          EXPECT_LE(read, idle_read_limit) << c.what << ": " << read << " bytes read after the theme gave up";
          const Heard h = listen(disk_audio::samples(output_file, mark, at(heard_seconds)));
          EXPECT_EQ(h.silent, h.windows) << c.what << ": " << h.windows - h.silent << " stretches with sound";
          harness::end_child(0);
        },
        ::testing::ExitedWithCode(0), "")
        << c.what;
  }
}

}  // namespace
