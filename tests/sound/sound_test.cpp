// The sound module on the real mixer: SDL's disk audio driver writes what is heard to a file.
//
// The module opens its device once and keeps every sound it decoded, so each case runs in a
// fresh child process (a death test that ends through harness::end_child) with its own Data
// and its own output file. The output is signed 16-bit stereo at 44100 Hz; positions in it
// are taken relative to its length at the moment of a call, so how fast the driver writes
// does not matter.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <SDL_mixer.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"
#include "wav_file.h"
#include "shell/startup.h"
#include "sound/audio.h"

namespace {

constexpr int fixture_rate = 44100;            // the WAV fixtures: mono 16-bit at 44100 Hz
constexpr double output_bytes_per_second = 44100.0 * 2 * 2;
constexpr int output_frame_bytes = 4;
constexpr int disk_write_delay_ms = 5;         // the driver writes a 23 ms buffer every 5 ms
constexpr int loud = 2000;                     // a peak above this is a sound
constexpr int quiet = 100;                     // a peak below this is silence
constexpr double theme_tone_seconds = 0.4;     // the theme fixture: a tone, then silence,
constexpr double theme_rest_seconds = 1.2;     // so that where it plays from shows
constexpr double output_wait_seconds = 60;     // a stuck mixer fails instead of hanging

using Samples = std::vector<std::int16_t>;

void add_tone(Samples& s, double seconds, int amplitude, double hertz) {
  const int n = static_cast<int>(seconds * fixture_rate);
  for (int i = 0; i < n; ++i) {
    s.push_back(static_cast<std::int16_t>(amplitude * std::sin(2 * M_PI * hertz * i / fixture_rate)));
  }
}

void add_level(Samples& s, double seconds, int value) {
  s.insert(s.end(), static_cast<std::size_t>(seconds * fixture_rate), static_cast<std::int16_t>(value));
}

std::string wav_bytes(const Samples& s) {
  std::string data;
  for (std::int16_t v : s) data += wav::le(static_cast<std::uint16_t>(v), 2);
  return wav::file(wav::pcm(fixture_rate, 1, 16), data);
}

// Data/<name> as an MP3 made by lame from the samples.
void write_mp3(const harness::DataDir& data, const std::string& name, const Samples& s) {
  data.write("source.wav", wav_bytes(s));
  const std::string command = std::string("'") + ORVANDEL_LAME + "' --quiet -b 128 '" + data.path("source.wav") +
                              "' '" + data.path(name) + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// The theme fixture: theme_tone_seconds of 440 Hz, then theme_rest_seconds of silence.
void write_theme(const harness::DataDir& data, int amplitude = 12000) {
  Samples s;
  add_tone(s, theme_tone_seconds, amplitude, 440);
  add_level(s, theme_rest_seconds, 0);
  write_mp3(data, "theme.mp3", s);
}

std::string output_file;

// Points the mixer at the disk driver (before it opens) and starts the game's display and sound.
void start_with_disk_audio(const harness::DataDir& data) {
  output_file = data.root + "/mixed.raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", output_file.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", std::to_string(disk_write_delay_ms).c_str(), 1);
  harness::start_game_display();
  harness::reset();
  harness::real_sound = true;
  ASSERT_TRUE(sound_engine);
}

long output_size() {
  struct stat st {};
  return stat(output_file.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : 0;
}

// The output position `seconds` after `mark`, on a whole stereo frame.
long after(long mark, double seconds) {
  return mark + static_cast<long>(seconds * output_bytes_per_second) / output_frame_bytes * output_frame_bytes;
}

void wait_for_output(long size) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(output_wait_seconds);
  while (output_size() < size) {
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "the mixer wrote only " << output_size() << " of " << size << " bytes";
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// The largest sample magnitude in [from, to) of the output, once it has been written.
int peak(long from, long to) {
  wait_for_output(to);
  std::ifstream in(output_file, std::ios::binary);
  in.seekg(from);
  std::vector<char> bytes(static_cast<std::size_t>(to - from));
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  int highest = 0;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto v = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[i]) | static_cast<std::uint8_t>(bytes[i + 1]) << 8);
    highest = std::max(highest, std::abs(int(v)));
  }
  return highest;
}

// Runs one case in the child: the case's Data goes with its scope, then the child ends.
[[noreturn]] void run_child(const std::function<void()>& body) {
  body();
  harness::end_child(0);
}

TEST(SoundDeathTest, ThemeLoopsStopsAndStartsAgainFromItsStart) {
  EXPECT_EXIT(run_child([&] {
    harness::DataDir data;
    write_theme(data);
    start_with_disk_audio(data);
    const long start = output_size();
    play_theme();
    EXPECT_GT(peak(start, after(start, 0.3)), loud) << "the theme plays";
    EXPECT_LT(peak(after(start, 0.7), after(start, 1.5)), quiet) << "its tone ends";
    EXPECT_GT(peak(after(start, 1.8), after(start, 2.0)), loud) << "and comes back: it loops";
    wait_for_output(after(start, 2.4));   // in the silence of the second round
    stop_theme();
    const long stopped = output_size();
    EXPECT_LT(peak(after(stopped, 0.1), after(stopped, 2.0)), quiet) << "stopped for longer than a round";
    const long again = output_size();
    play_theme();
    EXPECT_GT(peak(again, after(again, 0.3)), loud) << "it starts from its start, not where it stopped";
    stop_theme();
    stop_theme();   // stopping a stopped theme is harmless
  }),
              ::testing::ExitedWithCode(0), "");
}

TEST(SoundDeathTest, EffectsPlayOnceOverTheThemeAndAreKeptOnceDecoded) {
  EXPECT_EXIT(run_child([&] {
    harness::DataDir data;
    constexpr int theme_level = 3000;
    constexpr int effect_level = 8000;   // constant levels add up exactly in the mix
    Samples theme;
    add_tone(theme, 1.6, theme_level, 440);
    write_mp3(data, "theme.mp3", theme);
    Samples effect;
    add_level(effect, 0.2, effect_level);
    data.write("click.wav", wav_bytes(effect));
    data.write("crash.wav", wav_bytes(effect));
    start_with_disk_audio(data);
    play_theme();
    const long start = output_size();
    play_effect(click_file);
    play_effect(crash_file);
    EXPECT_GT(peak(after(start, 0.06), after(start, 0.12)), 2 * effect_level) << "two effects over the theme";
    const int theme_alone = peak(after(start, 0.3), after(start, 1.4));
    EXPECT_LT(theme_alone, effect_level) << "each effect plays once";
    EXPECT_GT(theme_alone, theme_level / 2) << "and the theme plays on";
    std::remove(data.path("click.wav").c_str());
    const long again = output_size();
    play_effect(click_file);
    EXPECT_GT(peak(again, after(again, 0.3)), effect_level) << "decoded once: the file is not read again";
    EXPECT_EQ(harness::calls_of(harness::Call::Effect).size(), 3u);
  }),
              ::testing::ExitedWithCode(0), "");
}

TEST(SoundDeathTest, MissingAndUnreadableFilesAreSilent) {
  EXPECT_EXIT(run_child([&] {
    harness::DataDir data;
    start_with_disk_audio(data);
    struct Bad {
      const char* what;
      const char* file;   // written under Data/; null for a case with no file at all
      std::string bytes;
    };
    const std::string cut_wav("RIFF\x24\x00\x01\x00WAVEfmt ", 16);
    const Bad cases[] = {
        {"missing theme and effect", nullptr, ""},
        {"theme that is text", "theme.mp3", "not a tune\n"},
        {"effect that is text", "win.wav", "not a sound\n"},
        {"effect cut off after its header", "crash.wav", cut_wav},
    };
    for (const Bad& c : cases) {
      if (c.file != nullptr) data.write(c.file, c.bytes);
      const long start = output_size();
      play_theme();
      play_effect(c.file != nullptr ? (std::string("Data/") + c.file).c_str() : click_file);
      EXPECT_LT(peak(start, after(start, 0.5)), quiet) << c.what;
      stop_theme();
    }
  }),
              ::testing::ExitedWithCode(0), "");
}

// Without a sound device the game runs silent: tests/robustness/bad_sounds_test.cpp plays a
// whole game so, for each way of having none.

}  // namespace
