// Broken sound files and no sound device: a whole game through the real mixer, silent where it must be, unchanged otherwise.
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "case_names.h"
#include "harness.h"
#include "robust_fixture.h"
#include "sound/mixer.h"
#include "shell/startup.h"
#include "sound/audio.h"
#include "wav_file.h"

namespace {

using Maker = std::function<void(const harness::DataDir&, const std::string&)>;

Maker bytes(std::string content) {
  return [content](const harness::DataDir& data, const std::string& name) { data.write(name, content); };
}

void folder(const harness::DataDir& data, const std::string& name) { mkdir(data.path(name).c_str(), 0755); }
void pipe_file(const harness::DataDir& data, const std::string& name) { mkfifo(data.path(name).c_str(), 0644); }

void put32(std::string& s, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::string noise(std::size_t length) {
  std::string out(length, '\0');
  std::uint32_t x = 12345;
  for (char& c : out) {
    x = x * 1103515245 + 12345;
    c = static_cast<char>(x >> 16);
  }
  return out;
}

// A good WAV with one field of its header changed.
std::string wav_with(std::size_t at, std::uint32_t value) {
  std::string w = robust::wav_bytes(512);
  put32(w, at, value);
  return w;
}

constexpr std::size_t riff_size_at = 4;
constexpr std::size_t format_size_at = 16;
constexpr std::size_t format_tag_and_channels_at = 20;
constexpr std::size_t data_size_at = 40;

// An ID3 tag followed by noise: the mixer takes it for MP3 music and plays the noise.
std::string id3_then_noise() { return std::string("ID3\x03\x00\x00\x00\x00\x00\x10", 10) + noise(3000); }

// MPEG audio frame headers, each followed by noise in place of its samples.
std::string mpeg_frames_of_noise() {
  std::string out;
  for (int i = 0; i < 50; ++i) out += std::string("\xFF\xFB\x90\x64", 4) + noise(413);
  return out;
}

struct SoundCase {
  const char* name;
  std::map<std::string, Maker> files;   // the sound files of Data; one left out is missing
};

void PrintTo(const SoundCase& c, std::ostream* os) { *os << c.name; }

const std::vector<SoundCase> sound_cases = {
    {"NoiseAndBrokenHeaders",
     {{"theme.mp3", bytes(noise(5000))},
      {"click.wav", bytes(wav_with(data_size_at, 0x7FFFFFFF))},
      {"nextStage.wav", bytes(robust::wav_bytes(512).substr(0, 14))},
      {"crash.wav", bytes("")},
      {"win.wav", bytes(wav_with(riff_size_at, 0xFFFFFFFF))}}},
    {"PlausibleButBroken",
     {{"theme.mp3", bytes(id3_then_noise())},
      {"click.wav", bytes(wav_with(format_tag_and_channels_at, 0))},     // no format, no channels
      {"nextStage.wav", bytes(wav_with(format_tag_and_channels_at, 2 | (2u << 16)))},   // ADPCM of PCM bytes
      {"crash.wav", bytes(wav_with(format_size_at, 0x7FFFFFF0))},
      {"win.wav", bytes(robust::wav_bytes(4096).substr(0, 100))}}},
    {"FoldersAndPipes",
     {{"theme.mp3", bytes(mpeg_frames_of_noise())},
      {"click.wav", folder},
      {"nextStage.wav", pipe_file},
      {"crash.wav", bytes(mpeg_frames_of_noise())},   // MP3 under a WAV's name
      {"win.wav", folder}}},
    {"PipeForTheTheme", {{"theme.mp3", pipe_file}}},
    {"FolderForTheTheme", {{"theme.mp3", folder}}},
};

void write_game(const harness::DataDir& data) {
  robust::write_images(data);
  robust::write_slides(data, "hardcore", 1, robust::opening_colour);
  robust::write_slides(data, "end", 1, robust::ending_colour);
  robust::write_levels(data, 1);
}

// Ends the child process through the harness: status 0 when the game went as designed, else
// its reasons on stderr.
[[noreturn]] void end_child(const std::vector<std::string>& failed) {
  for (const std::string& f : failed) ADD_FAILURE() << f;
  harness::end_child(0);
}

// The mixer plays on its own thread: give it time to chew on what it decoded.
void let_the_mixer_play() { std::this_thread::sleep_for(std::chrono::milliseconds(300)); }

// The sound module keeps what it decoded for the life of the process, so each case runs in
// a fresh process of its own (a death test's child), where every file is decoded anew.
class BadSounds : public ::testing::TestWithParam<SoundCase> {};

TEST_P(BadSounds, LeaveTheGameAsItWasOnlySilent) {
  const SoundCase& c = GetParam();
  EXPECT_EXIT(
      {
        harness::DataDir data;
        write_game(data);
        for (const auto& [file, make] : c.files) make(data, file);
        harness::start_game_display();
        std::vector<std::string> failed = robust::play_whole_game(true);
        let_the_mixer_play();
        if (!sound_engine) failed.push_back("no sound device under the dummy driver");
        end_child(failed);
      },
      ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Robustness, BadSounds, ::testing::ValuesIn(sound_cases),
                         harness::CaseName());

// WAV effects that crashed or hung SDL's loader and converter. Each is written as all four
// effects and played through a whole game: the game goes on, and the mixer never decodes them.
struct BadEffect {
  const char* name;
  wav::Format format;
  std::string data;            // the data chunk's bytes
  std::uint32_t sparse_bytes;  // when non-zero: the data chunk's length, the file stretched to it unwritten
};

void PrintTo(const BadEffect& c, std::ostream* os) { *os << c.name; }

wav::Format rate_of(std::uint32_t rate) {
  wav::Format f = wav::pcm(22050, 1, 16);
  f.rate = rate;
  return f;
}

wav::Format no_channels() {
  wav::Format f = wav::pcm(22050, 1, 16);
  f.channels = 0;
  return f;
}

wav::Format adpcm_without_block_align(std::uint16_t tag) {
  wav::Format f = wav::ima_adpcm(22050, 1, 256);
  f.tag = tag;
  f.block_align = 0;
  if (tag == 2) f.extra = wav::le(32, 2) + wav::le(500, 2) + wav::le(7, 2) + std::string(28, '\0');
  return f;
}

const std::vector<BadEffect> bad_effects = {
    {"Rate1Hz", rate_of(1), std::string(800, '\1'), 0},
    {"Rate50Hz", rate_of(50), std::string(800, '\1'), 0},
    {"Rate22MHz", rate_of(22600000), std::string(800, '\1'), 0},
    {"Rate0", rate_of(0), std::string(800, '\1'), 0},
    {"NoChannels", no_channels(), std::string(800, '\1'), 0},
    {"ImaAdpcmBlockAlign0", adpcm_without_block_align(0x11), std::string(1024, '\0'), 0},
    {"MsAdpcmBlockAlign0", adpcm_without_block_align(2), std::string(1024, '\0'), 0},
    // 8-bit mono at 2756 Hz grows 64-fold on the way to the device: the size wrapped past 4 GB.
    {"SizeThatWrapsAt2756Hz", wav::pcm(2756, 1, 8), "", (1u << 26) + 4096},
    {"TwoHundredMegabytes", wav::pcm(22050, 1, 16), "", 200u * 1024 * 1024},
    // A rate SDL converts, but a size on the device far past what an effect needs.
    {"ConvertsToGigabytes", wav::pcm(8000, 1, 8), "", 24u * 1024 * 1024},
};

class BadEffects : public ::testing::TestWithParam<BadEffect> {};

TEST_P(BadEffects, AreSilentAndTheGameGoesOn) {
  const BadEffect& c = GetParam();
  EXPECT_EXIT(
      {
        harness::DataDir data;
        write_game(data);
        robust::write_sounds(data);
        for (const char* name : {"click.wav", "nextStage.wav", "crash.wav", "win.wav"}) {
          if (c.sparse_bytes == 0) {
            data.write(name, wav::file(c.format, c.data));
          } else {
            data.write(name, wav::header(c.format, c.sparse_bytes));
            const std::string path = data.path(name);
            if (truncate(path.c_str(), static_cast<off_t>(wav::header(c.format, 0).size() + c.sparse_bytes)) != 0) {
              end_child({"cannot stretch " + path});
            }
          }
        }
        harness::start_game_display();
        std::vector<std::string> failed = robust::play_whole_game(true);
        let_the_mixer_play();
        if (!sound_engine) failed.push_back("no sound device under the dummy driver");
        if (mixer_effect_decodes() != 0) failed.push_back("the mixer decoded the bad effect");
        end_child(failed);
      },
      ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Robustness, BadEffects, ::testing::ValuesIn(bad_effects),
                         harness::CaseName());

// Good sound files but no device to play them on, however SDL comes to have none: an audio
// driver that does not exist, or the disk driver with a file it cannot create. SDL and the
// window come up, the mixer opens nothing, and the same game runs silent through every sound
// call, with nothing decoded.
struct NoDeviceCase {
  const char* name;
  const char* driver;
  const char* disk_file;   // for the disk driver: a file it cannot create
};

void PrintTo(const NoDeviceCase& c, std::ostream* os) { *os << c.name; }

class NoSoundDevice : public ::testing::TestWithParam<NoDeviceCase> {};

TEST_P(NoSoundDevice, TheGameRunsSilent) {
  const NoDeviceCase& c = GetParam();
  EXPECT_EXIT(
      {
        harness::DataDir data;
        write_game(data);
        robust::write_sounds(data);
        setenv("SDL_AUDIODRIVER", c.driver, 1);
        if (c.disk_file != nullptr) setenv("SDL_DISKAUDIOFILE", (data.root + c.disk_file).c_str(), 1);
        harness::start_game_display();
        std::vector<std::string> failed = robust::play_whole_game(true);
        if (screen == nullptr) failed.push_back("no window");
        if (sound_engine) failed.push_back("a sound device was opened");
        int frequency = 0;
        Uint16 format = 0;
        int channels = 0;
        if (Mix_QuerySpec(&frequency, &format, &channels) != 0) failed.push_back("the mixer holds a device");
        if (mixer_effect_decodes() + mixer_theme_starts() != 0) failed.push_back("sound files were decoded");
        end_child(failed);
      },
      ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Robustness, NoSoundDevice,
                         ::testing::Values(NoDeviceCase{"UnknownDriver", "nosuchdriver", nullptr},
                                           NoDeviceCase{"DiskDriverThatCannotWrite", "disk", "/no/such/folder/out.raw"}),
                         harness::CaseName());

// The control: with good sound files each effect is decoded once, however often it plays, the
// theme at each of its starts, and the game is the same.
TEST(GoodSounds, AreEachDecodedOnceAndChangeNothing) {
  EXPECT_EXIT(
      {
        harness::DataDir data;
        write_game(data);
        robust::write_sounds(data);
        harness::start_game_display();
        std::vector<std::string> failed = robust::play_whole_game(true);
        let_the_mixer_play();
        if (mixer_effect_decodes() != 4) failed.push_back("effects decoded " + std::to_string(mixer_effect_decodes()) + " times");
        const int theme_starts = static_cast<int>(harness::calls_of(harness::Call::Theme).size());
        if (mixer_theme_starts() != theme_starts) failed.push_back("theme decoded " + std::to_string(mixer_theme_starts()) + " times");
        end_child(failed);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
