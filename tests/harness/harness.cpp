// The listener of the recording sound backend, and the test helpers around the scripted platform.
#include "harness.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "maze/level.h"
#include "maze/level_picture.h"
#include "screens/main_menu.h"
#include "screens/slide_show.h"
#include "shell/assets.h"
#include "shell/frame_loop.h"
#include "shell/startup.h"
#include "sound/audio_recording.h"
#include "test_files.h"

namespace harness {

// Gathers what a test observes and the helpers that set it up and judge it. Sound calls come in
// through hear_sound and join the calls list that record() fills, so sounds, warps and flips share
// one order. reset() empties the script and these records, while reset_game_state() puts the
// game's own globals back, so a test wanting a fresh start needs both. DataDir makes a temporary
// folder the working directory, and it must exist before start_game_display() when the images are
// to come from it.
std::vector<Call> calls;
std::vector<Frame> frames;
bool keep_frames = true;
int presented = 0;
int polls = 0;
int events_taken = 0;
bool cursor_visible = true;
// Compared with presented before that is incremented, so 0 fails the first present. A failed
// present leaves the count alone, so later ones fail too until this is changed.
int flip_fails_at = -1;
// Goes down by one with each refusal: 2 refuses two changes and lets the third reach SDL.
int video_mode_failures = 0;
bool real_sound = false;

namespace {

// Every sound call the game makes is recorded; with real_sound it reaches the real module too.
bool hear_sound(sound_recording::Call call, const char* file) {
  switch (call) {
    case sound_recording::Call::Theme: record(Call::Theme); break;
    // The name is copied into the Call, so file need not outlive this call, but it must not be
    // null here.
    case sound_recording::Call::Effect: record(Call::Effect, 0, 0, file); break;
    case sound_recording::Call::StopTheme: record(Call::StopTheme); break;
  }
  return real_sound;
}

// The listener is in place before any test runs.
struct Listening {
  Listening() { sound_recording::listener = hear_sound; }
} listening;

}  // namespace

// The script and the presented count must go back together: a flood's batch waits while the count
// equals the one stored at the last arrival, and clear_script() sets that to -1. Colour names and
// the sound listener stay.
void reset() {
  clear_script();
  calls.clear();
  frames.clear();
  keep_frames = true;
  presented = 0;
  polls = 0;
  events_taken = 0;
  cursor_visible = true;
  flip_fails_at = -1;
  video_mode_failures = 0;
  real_sound = false;
}

void reset_game_state() {
  button_a_down = false;
  button_b_down = false;
  music_on = true;
  for (CellKind& cell : level_grid) cell = Floor;
  start_column = 0;
  start_row = 0;
  // The pointers are nulled after the free, so a second reset does not free the same surface
  // twice.
  if (level_picture != nullptr) {
    SDL_FreeSurface(level_picture);
    level_picture = nullptr;
  }
  if (slide_image != nullptr) {
    SDL_FreeSurface(slide_image);
    slide_image = nullptr;
  }
  // Goes straight to SDL, past platform_set_display_mode, so the switch back leaves no
  // SetVideoMode record and uses up none of the video_mode_failures.
  if (fullscreen) {
    screen = SDL_SetVideoMode(window_width, window_height, window_depth, 0);
    fullscreen = false;
  }
}

void start_game_display() {
  static bool started = false;
  if (!started) {
    // On failure ASSERT_TRUE returns from this function: nothing is loaded, and started stays
    // false, so the next call tries again. The macro needs a function returning void.
    ASSERT_TRUE(init_system()) << SDL_GetError();
    started = true;
  }
  for (const ImageFile& file : image_files) {
    SDL_FreeSurface(*file.slot);   // the game loads once; tests reload, and must not leak
    *file.slot = nullptr;
  }
  load_assets();
}

namespace {

// A static inside the function is built on first use, so a colour can be named even while other
// files' globals are being constructed.
std::map<std::uint32_t, std::string>& colour_names() {
  static std::map<std::uint32_t, std::string> names;
  return names;
}

}  // namespace

// The value alone is the key: naming the same colour again replaces its earlier name.
void name_colour(Colour colour, const char* name) { colour_names()[colour.rgb] = name; }

// GoogleTest finds this by its name, its signature and the namespace it shares with Colour, so
// those three must stay as they are.
void PrintTo(Colour colour, std::ostream* os) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%06X", static_cast<unsigned>(colour.rgb));
  *os << hex;
  const auto named = colour_names().find(colour.rgb);
  if (named != colour_names().end()) *os << " (" << named->second << ")";
}

// Sizes are compared first, which keeps at() inside both pixel arrays in the loops below.
std::string frame_difference(const Frame& got, const Frame& want) {
  char text[96];
  if (got.width != want.width || got.height != want.height) {
    std::snprintf(text, sizeof text, "%d x %d pixels, not %d x %d", got.width, got.height, want.width, want.height);
    return text;
  }
  for (int y = 0; y < got.height; ++y) {
    for (int x = 0; x < got.width; ++x) {
      if (got.at(x, y) != want.at(x, y)) {
        std::ostringstream out;
        out << "pixel (" << x << ", " << y << ") is ";
        // Printed through PrintTo because a Colour sent to the stream would turn into its integer
        // and appear in decimal.
        PrintTo(got.at(x, y), &out);
        out << ", not ";
        PrintTo(want.at(x, y), &out);
        return out.str();
      }
    }
  }
  return "";
}

// Past the equality test, the scan stops at a differing byte or at the shorter string's end. For
// "ab" against "abc" it stops at 2 and reports "2 bytes, not 3; first difference at offset 2:
// none, not 0x63".
std::string bytes_difference(const std::string& got, const std::string& want) {
  if (got == want) return "";
  std::size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  auto byte = [at](const std::string& s) {
    char text[8];
    if (at >= s.size()) return std::string("none");
    // The step through unsigned char prevents sign extension, which would show the byte 0xFF as
    // 0xFFFFFFFF.
    std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(static_cast<unsigned char>(s[at])));
    return std::string(text);
  };
  return std::to_string(got.size()) + " bytes, not " + std::to_string(want.size()) + "; first difference at offset " +
         std::to_string(at) + ": " + byte(got) + ", not " + byte(want);
}

// Looks through the results the current test has recorded so far in this process. Leaving through
// std::exit runs the exit handlers, among them the one that removes the DataDir folders.
void end_child(int status) {
  bool failed = false;
  if (const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info()) {
    const ::testing::TestResult* result = test->result();
    for (int i = 0; i < result->total_part_count(); ++i) {
      const ::testing::TestPartResult& part = result->GetTestPartResult(i);
      if (part.failed()) {
        failed = true;
        std::fprintf(stderr, "%s:%d: %s\n", part.file_name() != nullptr ? part.file_name() : "?",
                     part.line_number(), part.message());
      }
    }
  }
  std::fflush(stderr);
  std::exit(failed ? 99 : status);
}

std::vector<Call> calls_of(Call::Kind kind) {
  std::vector<Call> out;
  for (const Call& c : calls) {
    if (c.kind == kind) out.push_back(c);
  }
  return out;
}

namespace {

// The folders of the DataDirs alive now. A death test's child ends through exit() from
// inside the game, past every destructor, so the folders it still holds go at exit.
std::vector<std::string>& live_data_dirs() {
  static std::vector<std::string> roots;
  return roots;
}

void remove_live_data_dirs() {
  for (const std::string& root : live_data_dirs()) {
    // The error_code form does not throw on a failed removal; an exception leaving an exit handler
    // would terminate the process.
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
}

}  // namespace

std::string sounds_played() {
  const std::string folder = "Data/";
  const std::string wav = ".wav";
  std::string out;
  for (const Call& call : calls) {
    std::string name;
    if (call.kind == Call::Theme) {
      name = "theme";
    } else if (call.kind == Call::StopTheme) {
      name = "stop";
    } else if (call.kind == Call::Effect) {
      name = call.file;
      if (name.compare(0, folder.size(), folder) == 0) name.erase(0, folder.size());
      // The size test keeps the subtraction from wrapping below zero, and leaves a name that is
      // just ".wav" whole. "Data/click.wav" ends up as "click".
      if (name.size() > wav.size() && name.compare(name.size() - wav.size(), wav.size(), wav) == 0) {
        name.erase(name.size() - wav.size());
      }
    } else {
      continue;
    }
    out += (out.empty() ? "" : " ") + name;
  }
  return out;
}

DataDir::DataDir() {
  char cwd[4096];
  // With "." as the fallback, the destructor's chdir stays where it is.
  previous = getcwd(cwd, sizeof cwd) != nullptr ? cwd : ".";
  char pattern[] = "/tmp/orvandel-test-XXXXXX";
  // mkdtemp writes the chosen name over the X's, so pattern has to be a writable array, and root
  // takes a copy of it.
  const char* made = mkdtemp(pattern);
  root = made != nullptr ? made : "";
  std::filesystem::create_directory(root + "/Data");
  if (chdir(root.c_str()) != 0) ADD_FAILURE() << "cannot enter " << root;
  live_data_dirs();   // built before the handler is registered, so it outlives the handler's run
  // The static initializer runs once, so the handler is registered a single time however many
  // DataDirs are made.
  static const bool cleanup_registered = std::atexit(remove_live_data_dirs) == 0;
  (void)cleanup_registered;
  live_data_dirs().push_back(root);
}

// Steps out of the folder before deleting it. Nested objects must be destroyed in reverse order,
// since the inner one returns to the outer one's root.
DataDir::~DataDir() {
  if (chdir(previous.c_str()) != 0) std::perror("chdir");
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
  std::vector<std::string>& roots = live_data_dirs();
  for (std::size_t i = 0; i < roots.size(); ++i) {
    if (roots[i] == root) {
      roots.erase(roots.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  }
}

std::string DataDir::path(const std::string& name) const { return root + "/Data/" + name; }

void DataDir::write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(path(name), std::ios::binary);
  out << bytes;
}

void DataDir::write_bmp(const std::string& name, int width, int height,
                        const std::function<std::uint32_t(int, int)>& colour) const {
  // The rows are built from the bottom up, so a colour function with state sees y fall from height
  // - 1 to 0; write_tga calls it from the top down.
  write(name, test_files::bmp_bytes(width, height, colour));
}

void DataDir::write_bmp_filled(const std::string& name, int width, int height, std::uint32_t rgb) const {
  write_bmp(name, width, height, [rgb](int, int) { return rgb; });
}

void DataDir::write_tga(const std::string& name, int width, int height,
                        const std::function<std::uint32_t(int, int)>& colour) const {
  write(name, test_files::tga_bytes(width, height, colour));
}

void DataDir::write_tga_filled(const std::string& name, int width, int height, std::uint32_t rgb) const {
  write_tga(name, width, height, [rgb](int, int) { return rgb; });
}

}  // namespace harness
