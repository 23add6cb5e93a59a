// Every content file is opened once per load: what was checked is what is decoded, and a file replaced in between cannot be read.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <map>
#include <string>

#include "harness.h"
#include "robust_fixture.h"
#include "maze/level.h"
#include "shell/assets.h"
#include "shell/image_check.h"
#include "shell/platform.h"
#include "sound/audio.h"

namespace {

// The opens of files in a folder, counted by the kernel as they happen: each open(2) of a file
// under the watched folder queues one IN_OPEN record before the open returns. The closes are
// watched too, only because the kernel folds a record into an unread one just like it: two
// opens in a row would count as one.
class OpenCounter {
 public:
  explicit OpenCounter(const std::string& folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ >= 0) inotify_add_watch(fd_, folder.c_str(), IN_OPEN | IN_CLOSE);
  }
  ~OpenCounter() {
    if (fd_ >= 0) close(fd_);
  }
  OpenCounter(const OpenCounter&) = delete;
  OpenCounter& operator=(const OpenCounter&) = delete;
  bool ready() const { return fd_ >= 0; }

  // The opens of each file name since the last call.
  std::map<std::string, int> take() {
    std::map<std::string, int> opens;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
      const ssize_t got = read(fd_, buffer, sizeof buffer);
      if (got <= 0) break;
      for (ssize_t at = 0; at < got;) {
        const auto* record = reinterpret_cast<const inotify_event*>(buffer + at);
        if ((record->mask & IN_OPEN) != 0 && record->len > 0) ++opens[record->name];
        at += static_cast<ssize_t>(sizeof(inotify_event) + record->len);
      }
    }
    return opens;
  }

 private:
  int fd_;
};

class OpenedOnce : public ::testing::Test {
 protected:
  void SetUp() override {
    harness::start_game_display();
    robust::fresh_start();
    robust::write_images(data);
  }
  harness::DataDir data;
};

// The ten pictures, each opened once by the start-up load: the check and the decoding read
// the same open file. A second open would be where a picture swapped in meanwhile (a twin
// whose header the check refuses) reached the image library unchecked.
TEST_F(OpenedOnce, EachPictureOnceAtStartUp) {
  OpenCounter counter(data.path(""));
  ASSERT_TRUE(counter.ready()) << "inotify: " << errno;
  load_assets();
  const std::map<std::string, int> opens = counter.take();
  for (const ImageFile& file : image_files) {
    const std::string name = std::string(file.path).substr(std::string("Data/").size());
    EXPECT_NE(*file.slot, nullptr) << name;
    const auto found = opens.find(name);
    EXPECT_EQ(found == opens.end() ? 0 : found->second, 1) << name << " opened this many times";
  }
}

// A slide, a level and a sound effect: each load opens its file once.
TEST_F(OpenedOnce, SlideLevelAndEffect) {
  robust::write_slides(data, "hardcore", 1, robust::opening_colour);
  robust::write_levels(data, 1);
  robust::write_sounds(data);
  OpenCounter counter(data.path(""));
  ASSERT_TRUE(counter.ready());
  struct Load {
    const char* file;
    bool (*load)();
  };
  const Load loads[] = {
      {"hardcore01.tga",
       [] {
         SDL_Surface* slide = load_image("Data/hardcore01.tga");
         platform_free_picture(slide);
         return slide != nullptr;
       }},
      {"level1.txt", [] { return read_level("Data/level1.txt"); }},
      {"crash.wav",
       [] {
         harness::real_sound = true;
         play_effect("Data/crash.wav");
         harness::real_sound = false;
         return true;
       }},
  };
  for (const Load& load : loads) {
    EXPECT_TRUE(load.load()) << load.file;
    const std::map<std::string, int> opens = counter.take();
    const auto found = opens.find(load.file);
    EXPECT_EQ(found == opens.end() ? 0 : found->second, 1) << load.file << " opened this many times";
  }
}

// The whole file is read, so its size is bounded: a picture with trailing bytes still loads,
// a file larger than any picture the game can hold is refused (its bytes never read: the
// sparse file below would otherwise cost 96 MB of memory).
TEST_F(OpenedOnce, FileSizeBound) {
  const std::string picture = robust::bmp_bytes(4, 3, 0x204060);
  struct Case {
    const char* name;
    std::uint64_t size;   // the picture, then zero bytes up to this size
    bool loads;
  };
  const Case cases[] = {
      {"a megabyte of trailing bytes", picture.size() + (1u << 20), true},
      {"the largest file", max_image_file_bytes, true},
      {"one byte more", max_image_file_bytes + 1, false},
  };
  for (const Case& c : cases) {
    data.write("ann.bmp", picture);
    ASSERT_EQ(truncate(data.path("ann.bmp").c_str(), static_cast<off_t>(c.size)), 0);
    SDL_Surface* image = load_image("Data/ann.bmp");
    EXPECT_EQ(image != nullptr, c.loads) << c.name;
    platform_free_picture(image);
  }
}

}  // namespace
