// The generated sounds: headroom in the mix, and the theme's loop point as the game plays it.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "disk_audio.h"
#include "harness.h"
#include "sound/audio.h"

namespace {

constexpr int full_scale = 32767;

// The largest sample magnitude of a WAV file as SDL reads it, 16-bit samples only.
int wav_peak(const std::string& file) {
  SDL_AudioSpec audio;
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  if (SDL_LoadWAV(file.c_str(), &audio, &buffer, &length) == nullptr) {
    ADD_FAILURE() << file << ": " << SDL_GetError();
    return full_scale;
  }
  EXPECT_EQ(audio.format, AUDIO_S16LSB) << file;
  int peak = 0;
  const Sint16* s = reinterpret_cast<const Sint16*>(buffer);
  for (Uint32 i = 0; i < length / 2; ++i) peak = std::max(peak, std::abs(static_cast<int>(s[i])));
  SDL_FreeWAV(buffer);
  return peak;
}

// The theme's peak as a gapless decoder gives it: lame's decoder drops the coding's delay and padding.
int theme_peak() {
  char folder[] = "/tmp/orvandel-theme-XXXXXX";
  if (mkdtemp(folder) == nullptr) return full_scale;
  const std::string wav = std::string(folder) + "/theme.wav";
  const std::string command = std::string("'") + ORVANDEL_LAME + "' --quiet --decode Data/theme.mp3 '" + wav + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  const int peak = wav_peak(wav);
  std::remove(wav.c_str());
  rmdir(folder);
  return peak;
}

// The mixer adds an effect onto the theme as it is: together they must stay below full scale,
// wherever in the theme the effect lands.
TEST(SoundContent, TheLoudestEffectOverTheLoudestThemeStaysBelowFullScale) {
  const int theme = theme_peak();
  for (const char* effect : {"click.wav", "nextStage.wav", "crash.wav", "win.wav"}) {
    const int peak = wav_peak(std::string("Data/") + effect);
    EXPECT_LT(theme + peak, full_scale) << effect << ": " << peak << " over the theme's " << theme;
  }
}

constexpr int rate = 44100;            // the game's device: 16-bit stereo at 44100 Hz
constexpr int channels = 2;
constexpr double theme_seconds = 38.4; // 16 bars at 100 beats a minute
constexpr int silent = 2;              // a sample no louder than this is silence
constexpr double gap_allowed_ms = 5;

struct Measure {
  int longest_silence = 0;   // frames in a row with every channel silent
  int largest_step = 0;      // the largest change from one sample to the next in a channel
};

Measure measure(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to) {
  Measure m;
  int run = 0;
  for (std::size_t f = from; f < to; ++f) {
    bool quiet = true;
    for (int c = 0; c < channels; ++c) {
      const std::size_t i = f * channels + c;
      quiet = quiet && std::abs(int(s[i])) <= silent;
      if (f > from) m.largest_step = std::max(m.largest_step, std::abs(int(s[i]) - int(s[i - channels])));
    }
    run = quiet ? run + 1 : 0;
    m.longest_silence = std::max(m.longest_silence, run);
  }
  return m;
}

// The theme as the game plays it through the real mixer, written by the disk driver over
// two loop points: the rounds join with no silence and no step that the music itself does
// not have, and each round is the last one again, sample for sample at the same place.
void play_the_theme_over_two_loop_points() {
  char folder[] = "/tmp/orvandel-seam-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string output = std::string(folder) + "/mixed.raw";
  disk_audio::use(output, 0);
  ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
  create_sound_engine();
  ASSERT_TRUE(sound_engine);
  int got_rate = 0, got_channels = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&got_rate, &format, &got_channels);
  ASSERT_EQ(got_rate, rate);
  ASSERT_EQ(got_channels, channels);
  harness::real_sound = true;
  play_theme();
  const std::size_t loop = static_cast<std::size_t>(theme_seconds * rate);
  const long frame_bytes = 2 * channels;
  const long mark = disk_audio::size_of(output) / frame_bytes * frame_bytes;
  const long span = static_cast<long>(loop * 2 + rate * 2) * frame_bytes;   // past the second loop point
  const std::vector<std::int16_t> s = disk_audio::samples(output, mark, mark + span + rate * frame_bytes);
  stop_theme();
  std::remove(output.c_str());
  rmdir(folder);
  ASSERT_FALSE(s.empty());

  std::size_t start = 0;   // the theme's first sound
  while (start * channels < s.size() && std::abs(int(s[start * channels])) <= silent &&
         std::abs(int(s[start * channels + 1])) <= silent) {
    ++start;
  }
  ASSERT_LT(start, static_cast<std::size_t>(rate)) << "the theme did not start";
  const std::size_t end = start + 2 * loop + rate;
  ASSERT_LE(end * channels, s.size());
  const Measure round = measure(s, start + 1, start + loop - 1);   // the music without its loop point
  const Measure played = measure(s, start, end);                  // two loop points in it
  const int gap_allowed = std::max(round.longest_silence, static_cast<int>(gap_allowed_ms * rate / 1000));
  EXPECT_LE(played.longest_silence, gap_allowed) << "silence at the loop point; the music's own longest is "
                                                 << round.longest_silence << " frames";
  EXPECT_LE(played.largest_step, round.largest_step) << "a click at the loop point";
  for (int k = 1; k <= 2; ++k) {
    int differ = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(rate) * channels; ++i) {
      differ = std::max(differ, std::abs(int(s[start * channels + i]) - int(s[(start + k * loop) * channels + i])));
    }
    EXPECT_LE(differ, 2) << "round " << k + 1 << " does not start one loop length after round " << k;
  }
  std::printf("seam: music's longest silence %d frames, largest step %d; over the loop points %d and %d\n",
              round.longest_silence, round.largest_step, played.longest_silence, played.largest_step);
}

TEST(SoundContentDeathTest, TheThemeLoopsWithoutAGapOrAClick) {
  EXPECT_EXIT(
      {
        play_the_theme_over_two_loop_points();
        harness::end_child(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
