// The small file jobs every subsystem shares: opening only regular files, and numbered file names.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "common/numbered_name.h"
#include "common/regular_file.h"
#include "harness.h"
#include "shell/assets.h"

namespace {

// Runs two helpers over tables of cases, one against real directory entries and the other against
// a character buffer. The first test creates its files, folder, FIFO and symlink before its loop,
// since the rows refer to them by name. Both loops trace the row's name, so a failure says which
// case broke.
TEST(OpenRegular, OpensOnlyRegularFilesAndGivesTheirSize) {
  harness::DataDir data;
  data.write("seven.txt", "1234567");
  data.write("empty.txt", "");
  ASSERT_EQ(mkdir(data.path("folder").c_str(), 0700), 0);
  ASSERT_EQ(mkfifo(data.path("pipe").c_str(), 0600), 0);   // no writer: a waiting open would hang here
  ASSERT_EQ(symlink(data.path("seven.txt").c_str(), data.path("link").c_str()), 0);

  struct Case {
    const char* name;
    bool opens;
    std::uint64_t size;
  };
  const Case cases[] = {
      {"seven.txt", true, 7}, {"empty.txt", true, 0}, {"link", true, 7},   // a link to a regular file is one
      {"folder", false, 0},   {"pipe", false, 0},     {"missing.txt", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No row has this size, so a refused open that stored even 0 would be noticed.
    std::uint64_t size = 12345;
    const int fd = open_regular(data.path(c.name).c_str(), &size);
    EXPECT_EQ(fd >= 0, c.opens);
    EXPECT_EQ(size, c.opens ? c.size : 12345u) << "the size is written only for a file that opens";
    if (fd >= 0) {
      const int again = open_regular(data.path(c.name).c_str());   // the size is optional
      EXPECT_GE(again, 0);
      // EXPECT_GE lets the test run on after a failure, so a negative descriptor must be kept from
      // close.
      if (again >= 0) close(again);
      close(fd);
    }
  }
  EXPECT_EQ(open_regular("/dev/null"), -1) << "a device is no regular file";
}

TEST(NumberedFileName, WritesTheDigitsBetweenPrefixAndSuffix) {
  struct Case {
    const char* prefix;
    int n, digits;
    const char* suffix;
    // The capacity the helper is told, which may be less than the real 32-byte array.
    std::size_t size;
    bool fits;
    const char* name;
  };
  const Case cases[] = {
      {"Data/level", 1, 1, ".txt", 32, true, "Data/level1.txt"},
      {"Data/level", 9, 1, ".txt", 32, true, "Data/level9.txt"},
      {"Data/hardcore", 1, 2, ".tga", 32, true, "Data/hardcore01.tga"},
      {"Data/hardcore", 10, 2, ".tga", 32, true, "Data/hardcore10.tga"},
      {"Data/end", 99, 2, ".tga", 32, true, "Data/end99.tga"},
      {"Data/end", 123, 2, ".tga", 32, true, "Data/end23.tga"},      // only the lowest digits
      {"Data/level", 1, 1, ".txt", 16, true, "Data/level1.txt"},     // exactly the name and its NUL
      {"Data/level", 1, 1, ".txt", 15, false, ""},                   // one byte short
      {"Data/level", -1, 1, ".txt", 32, false, ""},
      {"", 7, 1, "", 2, true, "7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts non-empty so that the rows expecting "" prove a refusal clears the buffer.
    char name[32] = "untouched";
    // A row claiming more than 32 bytes would permit writes past the array, so the test stops
    // before the call.
    ASSERT_LE(c.size, sizeof name);
    EXPECT_EQ(numbered_file_name(name, c.size, c.prefix, c.n, c.digits, c.suffix), c.fits);
    EXPECT_EQ(std::string(name), c.name);
  }
}

}  // namespace
