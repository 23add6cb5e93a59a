// A theme behind huge ID3v2 tags: the title comes and the sound icon answers at once, and the tags are never read or held.
//
// The game's own theme is played through the real title menu and the real mixer, in a child
// process for each file: as it is shipped, then behind one and behind sixteen ID3v2 tags of
// 255 MB each (sparse files of 268 MB and 4.3 GB that take no room on the disk). What the
// process read (its read calls' bytes, /proc/self/io) and its peak memory are measured: a
// decoder that reads the tags in reads gigabytes and holds 255 MB.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "harness.h"
#include "robust_fixture.h"
#include "screens/main_menu.h"
#include "sound/audio.h"
#include "sound/mixer.h"
#include "test_files.h"

using test_files::process_bytes_read;
using test_files::read_file;

namespace {

constexpr std::uint32_t tag_bytes = 255u * 1024 * 1024;   // the body of each tag, below ID3v2's 256 MB
constexpr std::size_t tag_header_bytes = 10;
constexpr long mix_bytes = 4096;                          // one call of the mixer's hook, in bytes
constexpr int mix_calls = 50;                             // about 1.2 s of the theme
constexpr int loud = 2000;                                // a peak above this is the theme playing
// Bytes the title run may read with the theme's tags unread: for each of its two starts of the
// theme, the theme's first blocks and a block at each tag's header (the mixer plays meanwhile).
constexpr long long title_run_read_limit = 1024 * 1024;
// Bytes the mixing after it may read more than with the shipped theme: a block at each tag.
constexpr long long mixing_read_slack = 1024 * 1024;
constexpr double memory_slack = 0.10;                     // of the shipped theme's peak

long peak_memory_kb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Data/theme.mp3 as `tags` stacked ID3v2.4 tags of tag_bytes each, then the theme: only the
// headers and the theme are written, the tags' bodies are holes. No tags: the theme alone.
void write_tagged_theme(const harness::DataDir& data, const std::string& theme, int tags) {
  if (tags == 0) {
    data.write("theme.mp3", theme);
    return;
  }
  const std::string path = data.path("theme.mp3");
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0) << path;
  off_t at = 0;
  for (int i = 0; i < tags; ++i) {
    const char header[tag_header_bytes] = {'I', 'D', '3', 4, 0, 0,   // synchsafe size: 7 bits a byte
                                           static_cast<char>((tag_bytes >> 21) & 0x7F),
                                           static_cast<char>((tag_bytes >> 14) & 0x7F),
                                           static_cast<char>((tag_bytes >> 7) & 0x7F), static_cast<char>(tag_bytes & 0x7F)};
    ASSERT_EQ(pwrite(fd, header, sizeof header, at), static_cast<ssize_t>(sizeof header));
    at += static_cast<off_t>(tag_header_bytes + tag_bytes);
  }
  ASSERT_EQ(pwrite(fd, theme.data(), theme.size(), at), static_cast<ssize_t>(theme.size()));
  close(fd);
}

struct Measure {
  long long title_read = 0;    // bytes read while the title ran its frames, the theme started twice
  long long mixing_read = 0;   // bytes read while the theme's first second was mixed
  long peak_kb = 0;            // the process's peak memory after both
};

// The title menu: its first frame, the sound icon off and on again, two more frames; then the
// theme's first second mixed. Each step of the script is one frame, so nothing held a frame back.
Measure play_title(const char* what) {
  using namespace harness;
  robust::fresh_start();
  real_sound = true;
  idle();
  click(robust::menu_icon.x, robust::menu_icon.y);   // music off: one frame each for press and release
  click(robust::menu_icon.x, robust::menu_icon.y);   // and on
  idle(2);
  Measure m;
  const long long before = process_bytes_read();
  EXPECT_GE(before, 0) << "no /proc/self/io";
  EXPECT_TRUE(run_until_spent([] { run_main_menu(); })) << what;
  m.title_read = process_bytes_read() - before;
  EXPECT_EQ(presented, 7) << what << ": one frame a step";
  EXPECT_EQ(robust::screens_shown(), "title") << what;
  EXPECT_EQ(sounds_played(), "theme stop theme") << what;
  const std::vector<Call> starts = calls_of(Call::Theme);
  if (starts.size() == 2) {
    EXPECT_EQ(starts[0].frame, 0) << what << ": the theme starts before the first frame";
    constexpr int music_on_release_frame = 4;   // frames: title, press, release (off), press, release (on)
    EXPECT_EQ(starts[1].frame, music_on_release_frame) << what;
    if (static_cast<int>(frames.size()) > music_on_release_frame) {
      EXPECT_EQ(frames[music_on_release_frame].at(robust::icon_pixel.x, robust::icon_pixel.y), robust::icon_on)
          << what << ": the frame of the release shows the music on";
    }
  }
  const long long mixing = process_bytes_read();
  std::vector<Uint8> stream(mix_bytes);
  int peak = 0;
  for (int i = 0; i < mix_calls; ++i) {
    std::fill(stream.begin(), stream.end(), 0);
    mixer_mix_theme(stream.data(), mix_bytes);
    for (std::size_t j = 0; j + 1 < stream.size(); j += 2) {
      const auto v = static_cast<std::int16_t>(stream[j] | stream[j + 1] << 8);
      peak = std::max(peak, std::abs(int(v)));
    }
  }
  m.mixing_read = process_bytes_read() - mixing;
  m.peak_kb = peak_memory_kb();
  EXPECT_GT(peak, loud) << what << ": the theme plays behind its tags";
  stop_theme();
  std::printf("huge tags: %-18s title run read %8lld bytes, mixing %8lld bytes, peak memory %6ld kB\n", what,
              m.title_read, m.mixing_read, m.peak_kb);
  std::fflush(stdout);
  return m;
}

// Where the child that played the theme behind `tags` tags leaves its measures for the test
// process `test_pid` (the child's parent).
std::string measures_file(pid_t test_pid, int tags) {
  return "/tmp/orvandel-huge-tags-" + std::to_string(test_pid) + "-" + std::to_string(tags);
}

TEST(HugeTags, NeitherHoldTheTitleBackNorAreRead) {
  const int tag_counts[] = {0, 1, 16};
  for (int tags : tag_counts) {
    const std::string what = tags == 0 ? "the shipped theme" : std::to_string(tags) + " tags of 255 MB";
    EXPECT_EXIT(
        {
          harness::DataDir data;
          robust::write_images(data);
          const std::string theme = read_file(ORVANDEL_BINARY_DIR "/Data/theme.mp3");
          if (theme.empty()) ADD_FAILURE() << "no generated theme";
          write_tagged_theme(data, theme, tags);
          harness::start_game_display();
          if (!sound_engine) ADD_FAILURE() << "no sound device under the dummy driver";
          const Measure m = play_title(what.c_str());
          std::ofstream(measures_file(getppid(), tags)) << m.title_read << " " << m.mixing_read << " " << m.peak_kb;
          harness::reset_game_state();
          harness::end_child(0);
        },
        ::testing::ExitedWithCode(0), "")
        << what;
  }
  // Read after the last child: a death test's child runs the test's statements up to its own.
  std::vector<Measure> measured;
  for (int tags : tag_counts) {
    Measure m;
    const std::string file = measures_file(getpid(), tags);
    std::ifstream in(file);
    if (!(in >> m.title_read >> m.mixing_read >> m.peak_kb)) ADD_FAILURE() << tags << " tags: no measures";
    std::remove(file.c_str());
    measured.push_back(m);
  }
  const Measure& shipped = measured[0];
  for (std::size_t i = 1; i < measured.size(); ++i) {
    const Measure& m = measured[i];
    const std::string what = std::to_string(tag_counts[i]) + " tags";
    EXPECT_LE(m.title_read, title_run_read_limit) << what << ": the title run read " << m.title_read << " bytes";
    EXPECT_LE(m.mixing_read, shipped.mixing_read + mixing_read_slack)
        << what << ": mixing read " << m.mixing_read << " bytes, " << shipped.mixing_read << " without tags";
    EXPECT_LE(m.peak_kb, shipped.peak_kb * (1 + memory_slack))
        << what << ": peak memory " << m.peak_kb << " kB, " << shipped.peak_kb << " kB without tags";
  }
}

}  // namespace
