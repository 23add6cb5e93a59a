// Themes and effects of many formats on devices of many formats, heard through SDL's disk
// audio driver: the right tone at the right pitch, with no gap, and no crash.
//
// Each device runs in a child process of its own (the mixer opens once per process). The
// themes are MP3 files made by lame from a looped 440 Hz tone, the effects WAV files of a
// 660 Hz tone; each cell prints one line of the table it measured.
#include <SDL.h>
#include <SDL_mixer.h>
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

using test_files::read_file;

namespace {

constexpr double theme_hz = 440;
constexpr double effect_hz = 660;
constexpr double theme_loop_seconds = 1.0;     // a whole number of the tone's periods: the loop joins smoothly
constexpr double effect_seconds = 0.3;
constexpr double amplitude = 0.25;             // of full scale
constexpr double heard_seconds = 2.4;          // of each theme: two loop points and more
constexpr double pitch_tolerance = 0.01;       // a semitone is 6 %
constexpr double window_ms = 5;                // no such stretch of a tone may lose half its level
constexpr int silent = 200;
constexpr int disk_write_delay_ms = 2;

struct ThemeFormat {
  const char* name;
  int rate;
  int channels;
  const char* lame_rate;   // lame's --resample, the file's own rate in kHz
  const char* bit_rate;    // lame's options for the bit rate: CBR or VBR
};

const ThemeFormat theme_formats[] = {
    {"8 kHz mono CBR", 8000, 1, "8", "-b 24"},
    {"11.025 kHz mono CBR", 11025, 1, "11.025", "-b 32"},
    {"22.05 kHz mono CBR", 22050, 1, "22.05", "-b 64"},
    {"32 kHz stereo VBR", 32000, 2, "32", "-V 4"},
    {"44.1 kHz mono CBR", 44100, 1, "44.1", "-b 96"},
    {"44.1 kHz stereo CBR", 44100, 2, "44.1", "-b 128"},
    {"48 kHz stereo VBR", 48000, 2, "48", "-V 2"},
};

struct EffectFormat {
  const char* name;
  int rate;
  int channels;
  int bits;
};

const EffectFormat effect_formats[] = {
    {"8 kHz 8-bit mono", 8000, 1, 8},      {"11.025 kHz 8-bit mono", 11025, 1, 8},
    {"22.05 kHz 16-bit mono", 22050, 1, 16}, {"44.1 kHz 16-bit stereo", 44100, 2, 16},
    {"48 kHz 16-bit stereo", 48000, 2, 16},  {"96 kHz 16-bit mono", 96000, 1, 16},
    {"192 kHz 16-bit stereo", 192000, 2, 16},
};

std::string tone_wav(int rate, int channels, int bits, double hz, double seconds) {
  std::string data;
  const int frames = static_cast<int>(std::lround(seconds * rate));
  for (int i = 0; i < frames; ++i) {
    const double v = amplitude * std::sin(2 * M_PI * hz * i / rate);
    for (int c = 0; c < channels; ++c) {
      if (bits == 8) {
        data.push_back(static_cast<char>(128 + std::lround(v * 127)));
      } else {
        data += wav::le(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v * 32767))), 2);
      }
    }
  }
  return wav::file(wav::pcm(rate, channels, bits), data);
}

// The fixture files, made once in the parent process and read by every child.
struct Fixtures {
  std::string folder;
  pid_t owner;
  std::vector<std::string> themes;   // MP3 bytes by theme_formats
  std::vector<std::string> effects;  // WAV bytes by effect_formats
  Fixtures() : owner(getpid()) {
    char pattern[] = "/tmp/orvandel-formats-XXXXXX";
    folder = mkdtemp(pattern) != nullptr ? pattern : "";
    for (const ThemeFormat& f : theme_formats) {
      const std::string wav_path = folder + "/tone.wav", mp3_path = folder + "/tone.mp3";
      std::ofstream(wav_path, std::ios::binary) << tone_wav(f.rate, f.channels, 16, theme_hz, theme_loop_seconds);
      const std::string command = std::string("'") + ORVANDEL_LAME + "' --quiet " + (f.channels == 1 ? "-m m " : "-m s ") +
                                  "--resample " + f.lame_rate + " " + f.bit_rate + " '" + wav_path + "' '" + mp3_path + "'";
      EXPECT_EQ(std::system(command.c_str()), 0) << command;
      themes.push_back(read_file(mp3_path));
    }
    for (const EffectFormat& f : effect_formats) {
      effects.push_back(tone_wav(f.rate, f.channels, f.bits, effect_hz, effect_seconds));
    }
  }
  ~Fixtures() {
    if (getpid() == owner && !folder.empty()) std::filesystem::remove_all(folder);
  }
};

const Fixtures& fixtures() {
  static const Fixtures made;
  return made;
}

// What a stretch of the output sounds like.
struct Heard {
  double hz = 0;           // from the rising zero crossings of the first channel
  double seconds = 0;      // from the first to the last sound
  bool gap = false;        // some window_ms in the middle fell below half the tone's level
  bool channels_alike = true;
};

Heard listen(const std::vector<std::int16_t>& s, int rate, int channels, double expected_seconds) {
  Heard h;
  const std::size_t frames = s.size() / channels;
  std::size_t first = 0, last = 0;
  bool found = false;
  for (std::size_t f = 0; f < frames; ++f) {
    if (std::abs(int(s[f * channels])) > silent) {
      if (!found) first = f;
      found = true;
      last = f;
    }
  }
  if (!found) return h;
  h.seconds = static_cast<double>(last - first + 1) / rate;
  // The middle of the sound: its onset and its end left out, where coding and resampling ramp.
  const std::size_t margin = static_cast<std::size_t>(0.02 * rate);
  const std::size_t from = first + margin, to = std::min(last, first + static_cast<std::size_t>(expected_seconds * rate)) - margin;
  int crossings = 0;
  std::size_t first_crossing = 0, last_crossing = 0;
  for (std::size_t f = from + 1; f < to; ++f) {
    if (s[(f - 1) * channels] < 0 && s[f * channels] >= 0) {
      if (crossings == 0) first_crossing = f;
      last_crossing = f;
      ++crossings;
    }
  }
  if (crossings > 1) h.hz = (crossings - 1) * static_cast<double>(rate) / static_cast<double>(last_crossing - first_crossing);
  const std::size_t window = static_cast<std::size_t>(window_ms * rate / 1000);
  const int half_level = static_cast<int>(amplitude * 32767 / 2);
  for (std::size_t w = from; w + window <= to; w += window) {
    int peak = 0;
    for (std::size_t f = w; f < w + window; ++f) peak = std::max(peak, std::abs(int(s[f * channels])));
    if (peak < half_level) h.gap = true;
  }
  for (std::size_t f = from; f < to && channels == 2; ++f) {
    if (std::abs(int(s[f * 2]) - int(s[f * 2 + 1])) > 600) h.channels_alike = false;
  }
  return h;
}

struct Device {
  const char* name;
  int rate;
  int channels;
};

void PrintTo(const Device& d, std::ostream* os) { *os << d.name; }

std::string output_file;
long frame_bytes = 0;
int file_rate = 0;      // the disk driver's file: its rate and channels
int file_channels = 0;

// The output from now until `seconds` later.
std::vector<std::int16_t> record(int rate, double seconds) {
  const long mark = disk_audio::size_of(output_file) / frame_bytes * frame_bytes;
  return disk_audio::samples(output_file, mark, mark + static_cast<long>(seconds * rate) * frame_bytes);
}

// The format of the disk driver's file, which need not be the device's: the compatibility
// layer mixes a mono 22.05 kHz device into a 44.1 kHz stereo file. Learnt from an effect in
// exactly the device's format, which no one converts on its way: a 1 kHz tone, 0.5 s long.
void learn_output_format(const harness::DataDir& data, int device_rate, int device_channels, int& rate, int& channels) {
  constexpr double calibration_hz = 1000;
  data.write("calibrate.wav", tone_wav(device_rate, device_channels, 16, calibration_hz, 0.5));
  frame_bytes = 2;                             // read as single samples until the channels are known
  constexpr int widest_samples = 192000 * 2;   // a second of the widest file there could be
  play_effect("Data/calibrate.wav");
  const std::vector<std::int16_t> s = record(widest_samples, 1.0);
  std::size_t first = s.size(), last = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (std::abs(int(s[i])) > silent) {
      first = std::min(first, i);
      last = i;
    }
  }
  ASSERT_LT(first, last) << "the calibration tone was not heard";
  first += first % 2;
  std::size_t equal_pairs = 0, pairs = 0;
  for (std::size_t i = first; i + 1 <= last; i += 2, ++pairs) equal_pairs += s[i] == s[i + 1];
  channels = equal_pairs == pairs ? 2 : 1;   // the tone is the same in every channel
  int crossings = 0;
  std::size_t first_crossing = 0, last_crossing = 0;
  for (std::size_t i = first + channels; i <= last; i += channels) {
    if (s[i - channels] < 0 && s[i] >= 0) {
      if (crossings++ == 0) first_crossing = i;
      last_crossing = i;
    }
  }
  ASSERT_GT(crossings, 10);
  const double frames_per_cycle = static_cast<double>(last_crossing - first_crossing) / channels / (crossings - 1);
  const double measured = frames_per_cycle * calibration_hz;
  rate = 0;
  for (int standard : {8000, 11025, 16000, 22050, 32000, 44100, 48000, 88200, 96000, 192000}) {
    if (std::abs(measured / standard - 1) < 0.005) rate = standard;
  }
  ASSERT_NE(rate, 0) << "the file runs at " << measured << " Hz";
  frame_bytes = 2 * channels;
}

void print_cell(const Device& d, const char* kind, const char* format, const Heard& h, double expected_hz) {
  std::printf("formats: device %-16s (file %5d Hz %d ch) %-6s %-24s %7.1f Hz (%+.2f %%) %5.3f s %s\n", d.name,
              file_rate, file_channels, kind, format, h.hz,
              100 * (h.hz / expected_hz - 1), h.seconds, h.gap ? "GAP" : "no gap");
  std::fflush(stdout);
}

void hear_every_format_on(const Device& d) {
  harness::DataDir data;
  output_file = data.root + "/mixed.raw";
  disk_audio::use(output_file, disk_write_delay_ms);
  ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
  mixer_open_device(d.rate, d.channels);
  ASSERT_TRUE(sound_engine);
  int rate = 0, channels = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&rate, &format, &channels);
  ASSERT_EQ(rate, d.rate);
  ASSERT_EQ(channels, d.channels);
  ASSERT_EQ(format, AUDIO_S16SYS);
  harness::real_sound = true;
  learn_output_format(data, rate, channels, file_rate, file_channels);
  if (::testing::Test::HasFatalFailure()) return;
  rate = file_rate;
  channels = file_channels;

  for (std::size_t i = 0; i < std::size(theme_formats); ++i) {
    data.write("theme.mp3", fixtures().themes[i]);
    play_theme();
    const Heard h = listen(record(rate, heard_seconds), rate, channels, heard_seconds);
    stop_theme();
    print_cell(d, "theme", theme_formats[i].name, h, theme_hz);
    EXPECT_NEAR(h.hz, theme_hz, theme_hz * pitch_tolerance) << theme_formats[i].name;
    EXPECT_FALSE(h.gap) << theme_formats[i].name << ": a gap, at a loop point or inside";
    EXPECT_TRUE(h.channels_alike) << theme_formats[i].name;
    EXPECT_GT(h.seconds, heard_seconds - 0.2) << theme_formats[i].name << ": it must loop";
    record(rate, 0.1);   // what the mixer had mixed before the stop
    const Heard after = listen(record(rate, 0.3), rate, channels, 0.3);
    EXPECT_EQ(after.seconds, 0) << theme_formats[i].name << ": it must stop";
  }
  for (std::size_t i = 0; i < std::size(effect_formats); ++i) {
    const std::string name = "effect" + std::to_string(i) + ".wav";
    data.write(name, fixtures().effects[i]);
    const std::vector<std::int16_t> before = record(rate, 0);   // the mark: the effect starts after it
    play_effect(("Data/" + name).c_str());
    const Heard h = listen(record(rate, 0.6), rate, channels, effect_seconds);
    print_cell(d, "effect", effect_formats[i].name, h, effect_hz);
    EXPECT_NEAR(h.hz, effect_hz, effect_hz * pitch_tolerance) << effect_formats[i].name;
    EXPECT_NEAR(h.seconds, effect_seconds, 0.02) << effect_formats[i].name << ": played at the wrong speed";
    EXPECT_FALSE(h.gap) << effect_formats[i].name;
    EXPECT_TRUE(h.channels_alike) << effect_formats[i].name;
  }
}

class Formats : public ::testing::TestWithParam<Device> {};

TEST_P(Formats, EveryThemeAndEffectPlaysAtItsPitchWithoutAGap) {
  fixtures();   // made in this process, before the child starts
  EXPECT_EXIT(
      {
        hear_every_format_on(GetParam());
        harness::end_child(0);
      },
      ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Devices, Formats,
                         ::testing::Values(Device{"22.05 kHz mono", 22050, 1}, Device{"22.05 kHz stereo", 22050, 2},
                                           Device{"44.1 kHz mono", 44100, 1}, Device{"44.1 kHz stereo", 44100, 2},
                                           Device{"48 kHz mono", 48000, 1}, Device{"48 kHz stereo", 48000, 2}),
                         harness::CaseName());

}  // namespace
