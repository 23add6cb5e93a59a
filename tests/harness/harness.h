// Test harness: scripted SDL input frame by frame, recorded frames, warps, cursor and sounds.
//
// The test binaries link the scripted platform backend (platform_scripted.cpp, behind
// shell/platform.h) and the recording sound backend (sound/audio_recording.h) in place of the
// desktop's, so the real screen loops run unchanged under SDL's dummy drivers while a test
// decides what every poll returns and sees what every frame shows and every sound it starts.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <optional>
#include <string>
#include <vector>

#include "events.h"

namespace harness {

// Thrown by the scripted event poll once the script is spent: it unwinds the screen loops
// back to the test, which catches it with run_until_spent().
struct ScriptSpent {};

// One poll of the script: an event, or nothing pending (std::nullopt).
using Step = std::optional<SDL_Event>;

// The script is SDL's event queue over time. Pushed events wait in it in order; a poll takes
// the first, and the motion merged behind it is taken from the events queued now: those up to
// the next idle poll or gap. So motion pushed back to back is one burst, which the game takes in one frame.
//
// Appends to the script: an event, `count` polls with nothing pending, or a gap: the events
// pushed after it arrive only after the next poll, so a frame never sees them behind the
// one it takes (one motion a frame, as a slow mouse sends it).
void push(const SDL_Event& e);
void idle(int count = 1);
void gap();
// A press and a release at (x, y), on two polls.
void click(int x, int y);
std::size_t steps_left();   // events and idle polls not yet taken (gaps do not count)
void clear_script();

// Everything the harness saw, in order. `frame` is the number of presented frames before the call.
struct Call {
  enum Kind { Warp, ShowCursor, Theme, Effect, StopTheme, Flip, Delay, SetVideoMode, Poll } kind;
  int frame;
  int x, y;           // Warp: position; ShowCursor: toggle argument; Delay: ms; SetVideoMode: flags in x
  std::string file;   // Effect: file name
};
extern std::vector<Call> calls;
void record(Call::Kind kind, int x = 0, int y = 0, std::string file = {});

// A pixel's colour as 0xRRGGBB. A failed check prints it in hex, with the name of the palette
// entry it is when a fixture named it ("0x22BB22 (menu_a_down)").
struct Colour {
  std::uint32_t rgb;
  constexpr operator std::uint32_t() const { return rgb; }
};
void PrintTo(Colour colour, std::ostream* os);
// Names a colour for failure messages; a fixture's palette names each of its entries once.
void name_colour(Colour colour, const char* name);

// A presented frame: a copy of the surface's pixels as 0xRRGGBB values.
struct Frame {
  int width = 0, height = 0;
  std::vector<std::uint32_t> rgb;
  Colour at(int x, int y) const { return Colour{rgb[static_cast<std::size_t>(y) * width + x]}; }
};
extern std::vector<Frame> frames;
extern bool keep_frames;          // false: frames are counted but not copied (long runs)
extern int presented;             // frames presented since reset()
extern int polls;                 // SDL_PollEvent calls since reset()
extern int events_taken;          // events taken from the script, by a poll or merged behind one
extern bool cursor_visible;       // as the game last set it
extern int flip_fails_at;         // the presented-frame number whose present fails, or -1
extern int video_mode_failures;   // the next this-many display mode changes are refused
extern bool real_sound;           // also pass the sound calls on to the real sound module (the mixer)

// The pictures the game holds: those prepared or keyed through the platform and not yet freed.
int live_pictures();

// Clears the script and every record, and the failure settings.
void reset();

// Resets the game's process-wide state to what it is when the program starts (flags,
// music_on, the grid, the start cell) and frees a level picture or slide left behind.
void reset_game_state();

// Runs f until the script is spent; true when it ended that way, false when f returned.
template <typename F>
bool run_until_spent(F&& f) {
  try {
    f();
  } catch (const ScriptSpent&) {
    return true;
  }
  return false;
}

// Brings SDL up under the dummy drivers with the 640×480×32 window (through the real
// init_system, once per process) and loads the images from the current directory. The
// images of an earlier call are freed first, so a test may reload as often as it likes.
void start_game_display();

// A copy of a surface's pixels as 0xRRGGBB values, as a presented frame is recorded.
Frame snapshot(SDL_Surface* surface);

// The first difference of two frames, for a failure to print instead of the frames: their
// sizes when those differ, else the first differing pixel, "pixel (x, y) is 0x..., not 0x...";
// empty when the frames are equal.
std::string frame_difference(const Frame& got, const Frame& want);
// The same for two files' bytes: "N bytes, not M; first difference at offset K: 0x.., not 0x.."
// (an offset past the shorter one's end when one begins the other); empty when equal.
std::string bytes_difference(const std::string& got, const std::string& want);

// Ends the child process of a death test through exit() with `status`, or with status 99
// after printing the child's failed checks to stderr (a child's own failures are otherwise
// lost: the parent sees only its exit status and its stderr).
[[noreturn]] void end_child(int status);

// Sound calls of a kind (Theme, Effect, StopTheme) in order; Effect entries carry the file.
std::vector<Call> calls_of(Call::Kind kind);

// The sound calls in order, as words: "theme", "stop", or an effect's file name without
// "Data/" and ".wav" ("click", "nextStage", ...), separated by spaces.
std::string sounds_played();

// A temporary working directory holding a Data folder; the process works inside it while
// the object lives and returns to the previous directory afterwards. The folder is removed
// with the object, or at exit when the process ends first (as a death test's child does).
struct DataDir {
  DataDir();
  ~DataDir();
  DataDir(const DataDir&) = delete;
  DataDir& operator=(const DataDir&) = delete;
  std::string path(const std::string& name) const;   // "<root>/Data/<name>"
  void write(const std::string& name, const std::string& bytes) const;
  // A 24-bit BMP of width × height filled by colour(x, y) = 0xRRGGBB.
  void write_bmp(const std::string& name, int width, int height, const std::function<std::uint32_t(int, int)>& colour) const;
  void write_bmp_filled(const std::string& name, int width, int height, std::uint32_t rgb) const;
  // An uncompressed 24-bit true-colour TGA, top row first, filled by colour(x, y) = 0xRRGGBB.
  // SDL_image has no signature for TGA and reads a file as TGA only when its name ends in ".tga".
  void write_tga(const std::string& name, int width, int height, const std::function<std::uint32_t(int, int)>& colour) const;
  void write_tga_filled(const std::string& name, int width, int height, std::uint32_t rgb) const;
  std::string root;
  std::string previous;
};

}  // namespace harness
