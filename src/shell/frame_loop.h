// What every screen loop shares: taking one event a frame (with the pointer motion queued behind it), presenting and pacing, F10, and the button model.
#pragma once

#include <SDL.h>
#include <cstddef>

// The one record into which every screen loop takes its events. A frame that takes no
// event leaves the last one here, and it is not handled again.
extern SDL_Event event;

// Pressed flags of button A (frames 0 and 1 of a sheet) and button B (frames 2 and 3),
// shared by every screen that draws buttons. False at start; no screen resets them on entry.
extern bool button_a_down;
extern bool button_b_down;

constexpr Uint32 frame_delay_ms = 10;   // the sleep after every presented frame

// Takes at most one pending event into `event`; true when one was taken. A quit request
// ends the process with status 1 here, in whichever screen is running: as soon as it has
// reached the media library, even while other events wait ahead of it or a full queue
// dropped its event (platform_quit_requested).
//
// Pointer motion is merged: when the event taken is SDL_MOUSEMOTION, the motion events queued
// right behind it are taken too, up to the first event of another kind, which stays queued
// for the next frame. Every other kind of event still takes a frame of its own, in order. A
// mouse reports up to 1000 times a second and a frame lasts about 11 ms, so one motion a
// frame would leave the light trailing the hand and fill SDL's queue, which then drops new
// events. `event` ends holding the last motion taken; merged_motion lists them all.
bool take_event();

// In a crowded queue, takes the next event in the same frame: true, with it in `event` (motion
// merged as take_event merges it), when crowded_queue or more events wait after the ones the
// frame took. A screen loop handles the event its frame took, then each that this gives, in
// order. So one event a frame holds for everything a hand can send, while a burst beyond it
// (a free-spinning wheel, a macro clicking 1000 times a second) cannot fill SDL's queue,
// which drops what comes on top: a close request, or the release on the exit button.
constexpr int crowded_queue = 16;   // with 127 usable slots, room for 110 events a frame: 10,000 a second
bool take_surplus_event();

// The positions of the motion events the latest take_event merged, oldest first; the last is
// `event`'s own. Empty when that call took no event or an event of another kind. Owned by the
// frame loop and replaced by every take_event.
struct MotionPoint {
  Uint16 x, y;
};
constexpr std::size_t merged_motion_capacity = 128;   // SDL 1.2's whole event queue
struct MergedMotion {
  std::size_t count;
  MotionPoint points[merged_motion_capacity];
};
extern MergedMotion merged_motion;

// Presents `screen`, then sleeps frame_delay_ms. A failed present ends the process with status 1.
void present_frame();

// Switches between window and full screen at the same size and depth. When the new mode
// cannot be set the previous one is restored; only when that fails too does the process end.
void toggle_fullscreen();

// The box of a frame of width × height drawn at (left, top): it excludes the frame's first
// column and first row and includes its last ones.
bool inside_box(int left, int top, int width, int height, int x, int y);

// The frame of button_frames that button A or B shows now: its pressed picture while its flag is set.
int button_a_frame();
int button_b_frame();

// What follows an action run by a release.
enum class After {
  Stay,             // the screen goes on: its pressed flags are cleared and the frame drawn
  LeaveNow,         // the screen returns at once, flags as they stand, nothing more drawn
  LeaveAfterFrame,  // flags cleared, this frame drawn and presented, then the screen returns
};

// One picture of a screen's frame. The slot is read every frame, so a picture that fails
// to load simply does not appear.
struct Picture {
  SDL_Surface* const* image;
  int x, y;
  const SDL_Rect* frames;   // frame table, or null for the whole image
  int (*frame_index)();     // entry of `frames` to draw now; unused without frames
};

// A button or icon: the frame drawn at (left, top) gives its box.
struct Hotspot {
  int left, top, width, height;
  bool* pressed;            // set by a press inside the box; null for an icon without a pressed state
  After (*on_release)();    // the action of a release inside the box
};

// A menu-like screen: pictures in drawing order (background first), hotspots in the order
// in which a release tests them, and whether a released Esc leaves the screen.
struct ScreenTable {
  const Picture* pictures;
  std::size_t picture_count;
  const Hotspot* hotspots;
  std::size_t hotspot_count;
  bool esc_leaves;
};

enum class Left { ByEsc, ByAction };

// Runs the screen's frames until Esc (when esc_leaves) or an action leaves it. F10 switches
// the display mode; a press inside a box sets that hotspot's flag; a release runs the action
// of the first box that holds its position, then clears the flags of all the screen's hotspots.
Left run_screen(const ScreenTable& table);

template <std::size_t P, std::size_t H>
constexpr ScreenTable make_screen(const Picture (&pictures)[P], const Hotspot (&hotspots)[H], bool esc_leaves) {
  return ScreenTable{pictures, P, hotspots, H, esc_leaves};
}
