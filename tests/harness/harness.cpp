// The scripted doubles behind the linker's --wrap, the listener of the recording sound backend, and the test helpers around them.
#include "harness.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>

#include "maze/level.h"
#include "screens/main_menu.h"
#include "screens/slide_show.h"
#include "shell/assets.h"
#include "shell/frame_loop.h"
#include "shell/startup.h"
#include "sound/recording.h"
#include "test_files.h"

extern "C" {
// Runs the game against a script instead of a window system. Tests queue entries with push, idle
// and gap; the wrapped SDL_PollEvent and SDL_PeepEvents take them from the front, while the other
// wrapped functions log to calls, and SDL_Flip also copies the picture to frames. A poll on a
// spent script throws ScriptSpent, which unwinds the game's loop back to the test. All this state
// is global, so reset belongs between tests, with reset_game_state for the game's own variables. A
// DataDir makes a temporary folder the working directory, so relative Data/ paths lead into it.
int __real_SDL_PollEvent(SDL_Event* e);
int __real_SDL_PeepEvents(SDL_Event* events, int count, SDL_eventaction action, Uint32 mask);
int __real_SDL_Flip(SDL_Surface* s);
void __real_SDL_Delay(Uint32 ms);
void __real_SDL_WarpMouse(Uint16 x, Uint16 y);
int __real_SDL_ShowCursor(int toggle);
SDL_Surface* __real_SDL_SetVideoMode(int w, int h, int bpp, Uint32 flags);
}

namespace harness {

std::vector<Call> calls;
std::vector<Frame> frames;
bool keep_frames = true;
// Counts successful flips only, and stamps each recorded call with the number of frames shown
// before it.
int presented = 0;
int polls = 0;
int events_taken = 0;
bool cursor_visible = true;
// Compared with presented before it grows, so 0 fails the first flip. A failed flip does not
// advance presented, so the following flips fail as well until this is changed; -1 matches none.
int flip_fails_at = -1;
// The number of coming SDL_SetVideoMode calls that fail; each failure uses one up.
int video_mode_failures = 0;
bool real_sound = false;

namespace {

// One entry of the script: an event, a poll with nothing pending, or a gap in time.
struct Entry {
  enum Kind { Event, Idle, Gap } kind;
  // Holds something only for Kind Event; the other two kinds carry a zeroed event.
  SDL_Event event;
};
std::deque<Entry> script;

// Drops the gaps at the head: the poll that reaches them is the moment they stand for.
void pass_gaps() {
  while (!script.empty() && script.front().kind == Entry::Gap) script.pop_front();
}

// The x field takes a call's single number: the milliseconds of a delay, the toggle of the cursor,
// the flags of a video mode. Only a warp fills y too.
void record(Call::Kind kind, int x = 0, int y = 0, std::string file = {}) {
  calls.push_back(Call{kind, presented, x, y, std::move(file)});
}

// Every sound call the game makes is recorded; with real_sound it reaches the real module too.
bool hear_sound(sound_recording::Call call, const char* file) {
  switch (call) {
    case sound_recording::Call::Theme: record(Call::Theme); break;
    case sound_recording::Call::Effect: record(Call::Effect, 0, 0, file); break;
    case sound_recording::Call::StopTheme: record(Call::StopTheme); break;
  }
  return real_sound;
}

// The listener is in place before any test runs.
struct Listening {
  Listening() { sound_recording::listener = hear_sound; }
} listening;

// Turns a surface of any pixel format into 0xRRGGBB values, so frames can be compared with plain
// colour constants.
Frame copy_frame(SDL_Surface* s) {
  Frame f;
  f.width = s->w;
  f.height = s->h;
  f.rgb.resize(static_cast<std::size_t>(s->w) * s->h);
  SDL_LockSurface(s);
  const int bpp = s->format->BytesPerPixel;
  for (int y = 0; y < s->h; ++y) {
    // Rows are pitch bytes apart, which can be more than width times bpp because of padding.
    const Uint8* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
    for (int x = 0; x < s->w; ++x) {
      Uint32 pixel = 0;
      // Copies just the bytes of this pixel: at 3 bytes each, a 4-byte read would take in part of
      // the next one. The zeroed rest keeps the value right on a little-endian machine.
      std::memcpy(&pixel, row + x * bpp, bpp);
      Uint8 r, g, b;
      SDL_GetRGB(pixel, s->format, &r, &g, &b);
      f.rgb[static_cast<std::size_t>(y) * s->w + x] = (Uint32(r) << 16) | (Uint32(g) << 8) | b;
    }
  }
  SDL_UnlockSurface(s);
  return f;
}

}  // namespace

void push(const SDL_Event& e) { script.push_back(Entry{Entry::Event, e}); }

void idle(int count) {
  for (int i = 0; i < count; ++i) script.push_back(Entry{Entry::Idle, SDL_Event{}});
}

void gap() { script.push_back(Entry{Entry::Gap, SDL_Event{}}); }

void click(int x, int y) {
  push(mouse_down(x, y));
  push(mouse_up(x, y));
}

std::size_t steps_left() {
  std::size_t left = 0;
  for (const Entry& entry : script) {
    // Gaps are not steps, since a poll drops them without returning for them.
    if (entry.kind != Entry::Gap) ++left;
  }
  return left;
}

// Resets the harness's side only and leaves the display and the game's variables as they are.
void reset() {
  script.clear();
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
  if (level_picture != nullptr) {
    SDL_FreeSurface(level_picture);
    // Cleared after the free, so that a later reset does not free the same surface twice.
    level_picture = nullptr;
  }
  if (slide_image != nullptr) {
    SDL_FreeSurface(slide_image);
    slide_image = nullptr;
  }
  if (fullscreen) {
    // The real function is called directly, so this switch back to a window is not recorded and
    // does not use up a planned video mode failure.
    screen = __real_SDL_SetVideoMode(window_width, window_height, window_depth, 0);
    fullscreen = false;
  }
}

void start_game_display() {
  static bool started = false;
  if (!started) {
    // A failed ASSERT returns from this function before started is set, so the next call tries
    // again.
    ASSERT_TRUE(init_system()) << SDL_GetError();
    started = true;
  }
  // SDL_FreeSurface ignores null, so a slot with nothing loaded passes through here too.
  for (const ImageFile& file : image_files) {
    SDL_FreeSurface(*file.slot);   // the game loads once; tests reload, and must not leak
    *file.slot = nullptr;
  }
  load_assets();
}

Frame snapshot(SDL_Surface* surface) { return copy_frame(surface); }

// Returns an empty string for equal frames, else the first differing pixel, row by row from the
// top.
std::string frame_difference(const Frame& got, const Frame& want) {
  char text[96];
  // Sizes come first, because the loop below reads both frames at the same coordinates.
  if (got.width != want.width || got.height != want.height) {
    std::snprintf(text, sizeof text, "%d x %d pixels, not %d x %d", got.width, got.height, want.width, want.height);
    return text;
  }
  for (int y = 0; y < got.height; ++y) {
    for (int x = 0; x < got.width; ++x) {
      if (got.at(x, y) != want.at(x, y)) {
        std::snprintf(text, sizeof text, "pixel (%d, %d) is 0x%06X, not 0x%06X", x, y,
                      static_cast<unsigned>(got.at(x, y)), static_cast<unsigned>(want.at(x, y)));
        return text;
      }
    }
  }
  return "";
}

std::string bytes_difference(const std::string& got, const std::string& want) {
  if (got == want) return "";
  std::size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  auto byte = [at](const std::string& s) {
    char text[8];
    // One string may be the start of the other: "ab" against "abc" gives "2 bytes, not 3; first
    // difference at offset 2: none, not 0x63".
    if (at >= s.size()) return std::string("none");
    // Without the step through unsigned char, a negative char such as 0xFF would print as
    // 0xFFFFFFFF.
    std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(static_cast<unsigned char>(s[at])));
    return std::string(text);
  };
  return std::to_string(got.size()) + " bytes, not " + std::to_string(want.size()) + "; first difference at offset " +
         std::to_string(at) + ": " + byte(got) + ", not " + byte(want);
}

// Ends a death test's child process. Failed expectations there do not reach the parent's results,
// so they are printed to stderr and turned into exit code 99, which a parent expecting another
// code reports as a failure.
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
    // The overload with an error code does not throw on a file system error, so one folder that
    // cannot be removed does not keep the others from going.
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
      // Only a longer name loses its ending: "Data/click.wav" becomes "click", but a bare ".wav"
      // stays and still shows as a word.
      if (name.size() > wav.size() && name.compare(name.size() - wav.size(), wav.size(), wav) == 0) {
        name.erase(name.size() - wav.size());
      }
    } else {
      // Calls that are not sounds, such as flips and delays, add no word.
      continue;
    }
    out += (out.empty() ? "" : " ") + name;
  }
  return out;
}

DataDir::DataDir() {
  char cwd[4096];
  previous = getcwd(cwd, sizeof cwd) != nullptr ? cwd : ".";
  // A writable array, because mkdtemp replaces the X characters in place.
  char pattern[] = "/tmp/orvandel-test-XXXXXX";
  const char* made = mkdtemp(pattern);
  root = made != nullptr ? made : "";
  std::filesystem::create_directory(root + "/Data");
  if (chdir(root.c_str()) != 0) ADD_FAILURE() << "cannot enter " << root;
  live_data_dirs();   // built before the handler is registered, so it outlives the handler's run
  // A static initialiser runs once, so the handler is registered a single time however many
  // DataDirs are made.
  static const bool cleanup_registered = std::atexit(remove_live_data_dirs) == 0;
  (void)cleanup_registered;
  live_data_dirs().push_back(root);
}

DataDir::~DataDir() {
  // Leaves the folder before deleting it. Each DataDir returns to the directory it found, so
  // nested ones must end in reverse order.
  if (chdir(previous.c_str()) != 0) std::perror("chdir");
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
  std::vector<std::string>& roots = live_data_dirs();
  for (std::size_t i = 0; i < roots.size(); ++i) {
    if (roots[i] == root) {
      // Off the list, so the handler at exit does not remove this path again.
      roots.erase(roots.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  }
}

std::string DataDir::path(const std::string& name) const { return root + "/Data/" + name; }

void DataDir::write(const std::string& name, const std::string& bytes) const {
  // Replaces a file of the same name. The stream closes when the function returns, so the next
  // reader finds the bytes written out.
  std::ofstream out(path(name), std::ios::binary);
  out << bytes;
}

void DataDir::write_bmp(const std::string& name, int width, int height,
                        const std::function<std::uint32_t(int, int)>& colour) const {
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

using harness::Call;

extern "C" {

int __wrap_SDL_PollEvent(SDL_Event* e) {
  ++harness::polls;
  // Before the empty check, so a script with only gaps left counts as spent.
  harness::pass_gaps();
  if (harness::script.empty()) throw harness::ScriptSpent{};
  const harness::Entry entry = harness::script.front();
  harness::script.pop_front();
  // An idle entry is used up by one poll and reports an empty queue: event, idle, event answers 1,
  // 0, 1, and the fourth poll throws.
  if (entry.kind == harness::Entry::Idle) return 0;
  ++harness::events_taken;
  if (e != nullptr) *e = entry.event;
  return 1;
}

// As SDL's own: peeks at or takes up to `count` events of the types in `mask`, in queue
// order, from the events queued now. Nothing is pumped, so a spent script is an empty queue;
// only the next poll unwinds the test. Adding events is not scripted and fails.
int __wrap_SDL_PeepEvents(SDL_Event* events, int count, SDL_eventaction action, Uint32 mask) {
  if (action == SDL_ADDEVENT) return -1;
  int found = 0;
  for (auto it = harness::script.begin(); it != harness::script.end() && found < count;) {
    // An idle or a gap marks a later moment; events behind it have not arrived yet and must stay
    // out of sight.
    if (it->kind != harness::Entry::Event) break;
    // An event of another type is stepped over and keeps its place in the queue.
    if ((SDL_EVENTMASK(it->event.type) & mask) == 0) {
      ++it;
      continue;
    }
    if (events != nullptr) events[found] = it->event;
    ++found;
    if (action == SDL_GETEVENT) {
      ++harness::events_taken;
      // Erasing from a deque invalidates iterators, so the walk goes on from the one erase
      // returns.
      it = harness::script.erase(it);
    } else {
      ++it;
    }
  }
  return found;
}

int __wrap_SDL_Flip(SDL_Surface* s) {
  // Recorded before the failure check, so a failed flip appears in calls as well.
  harness::record(Call::Flip);
  if (harness::presented == harness::flip_fails_at) return -1;
  // Copied before presented grows: with keep_frames on since the reset, the flip stamped k belongs
  // to frames[k].
  if (harness::keep_frames && s != nullptr) harness::frames.push_back(harness::copy_frame(s));
  ++harness::presented;
  return 0;
}

// Returns at once without sleeping, so a script takes no real time for the game's delays.
void __wrap_SDL_Delay(Uint32 ms) { harness::record(Call::Delay, static_cast<int>(ms)); }

// The pointer does not move and no motion event is queued; a test that needs one pushes it.
void __wrap_SDL_WarpMouse(Uint16 x, Uint16 y) { harness::record(Call::Warp, x, y); }

int __wrap_SDL_ShowCursor(int toggle) {
  const int before = harness::cursor_visible ? SDL_ENABLE : SDL_DISABLE;
  // A query changes nothing and leaves no record.
  if (toggle == SDL_QUERY) return before;
  harness::record(Call::ShowCursor, toggle);
  harness::cursor_visible = toggle == SDL_ENABLE;
  return before;
}

SDL_Surface* __wrap_SDL_SetVideoMode(int w, int h, int bpp, Uint32 flags) {
  harness::record(Call::SetVideoMode, static_cast<int>(flags));
  // The call is already recorded here, so a failed attempt and a retry both show in calls.
  if (harness::video_mode_failures > 0) {
    --harness::video_mode_failures;
    return nullptr;
  }
  return __real_SDL_SetVideoMode(w, h, bpp, flags);
}

}  // extern "C"
