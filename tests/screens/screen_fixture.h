// Shared fixture of the screen tests: the test content loaded, the exit report of a death test, scripts from lists.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "content_fixture.h"
#include "harness.h"
#include "screens/main_menu.h"
#include "screens/mode_menu.h"
#include "screens/slide_show.h"
#include "shell/assets.h"

namespace screens_test {

using namespace content;   // the pictures, slides, levels and frame naming

// In a death test's child: prints the frame count, screens_shown and sounds_played to
// stderr when the process exits, so the parent can match what the game did before the end:
// "exit report: frames=N; screens=...; sounds=...;".
void report_at_exit();
std::string exit_report(int frames, const std::string& screens, const std::string& sounds);

// Appends to the script.
void push_all(std::initializer_list<harness::Step> steps);
void push_all(const std::vector<harness::Step>& steps);

// The game's ten pictures written into a fresh Data folder and loaded, SDL up under the
// dummy drivers, every record and the game's process-wide state as at program start.
class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  void write_slides(Show show, const std::vector<int>& slide_numbers) const {
    content::write_slides(data, show, slide_numbers);
  }
  void write_levels(int count) const { content::write_levels(data, count); }
  harness::DataDir data;
};

}  // namespace screens_test
