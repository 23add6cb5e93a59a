// The one seam between the game and the outside world: events, presenting, the display mode, the pointer, pictures and pacing.
//
// Every screen, the maze and the rest of the shell reach these only through this header. One
// backend is linked into a program: platform_desktop.cpp (SDL 1.2 on Linux and Windows),
// platform_web.cpp (the browser), tests/harness/platform_scripted.cpp (the tests' scripted
// events and recorded frames) or bench/platform_bench.cpp (the benchmarks).
// A backend includes only this header and its own libraries, and is told what it needs.
#pragma once

#include <SDL.h>

#include <cstddef>

// Events. Takes the event at the head of the queue into `into`; false, with nothing taken,
// when none is pending.
bool platform_take_event(SDL_Event& into);

// Takes the event at the head of the queue into `into` when it is pointer motion; false, with
// nothing taken, when the queue is empty or its head is another kind of event. Only the head
// is looked at: taking events by type would take motion from behind a press and reorder them.
// The browser's queue cannot be peeked at, and the page hands over its motion once an animation
// frame anyway: there nothing is merged.
bool platform_take_queued_motion(SDL_Event& into);

// Whether the window system has asked the game to close (SDL_QUIT) since start-up. A request
// counts from the moment it reaches the media library, ahead of the events queued before it,
// and also when a full queue drops its event: SDL 1.2's queue holds 128 events and drops what
// comes on top. False where the queue cannot drop one (the browser's): there the request is
// an event like any other.
bool platform_quit_requested();

// How many events wait in the queue now, without fetching new ones, for a queue that holds a
// limited number and drops the events that come on top (SDL 1.2's 128); 0 for a queue
// without a limit.
int platform_queued_events();

// The display. Sets a width × height × depth mode, in a window or full screen; null when the
// mode is refused, and then the previous display surface is no longer valid on every platform
// but the browser.
SDL_Surface* platform_set_display_mode(int width, int height, int depth, bool full_screen);

// Whether the display is full screen now, given that the game last set it to `as_set`: the
// browser may leave full screen by itself (its own Esc); elsewhere only the game changes it.
bool platform_full_screen_now(bool as_set);

// Shows the finished frame of `display`; false when presenting failed.
bool platform_present(SDL_Surface* display);

// The pointer and the cursor, for the game run. A warp that cannot move the real pointer
// moves the position that pointer events report. Neither has a result to test: the game
// cannot mend a failed warp or cursor change, and play goes on.
void platform_warp_pointer(int x, int y);
void platform_show_cursor(bool shown);

// Pictures. Decodes the `size` bytes of a picture file (BMP or TGA) into a new picture, telling
// the formats apart as the image library does when it opens the file by name: TGA, which has no
// signature, only for a `file_name` ending in ".tga". Null when they do not decode. The bytes
// stay the caller's; the picture is the caller's, freed with SDL_FreeSurface.
SDL_Surface* platform_decode_picture(const unsigned char* bytes, std::size_t size, const char* file_name);
// A copy of a loaded picture in the display's format, keyed on exactly `key_rgb`
// (0xRRGGBB) with run-length acceleration; null when it cannot be made. `loaded` stays the
// caller's. Needs an open display.
SDL_Surface* platform_prepare_picture(SDL_Surface* loaded, Uint32 key_rgb);
// Keys a picture the game drew itself (the level picture) on exactly `key_rgb`. A null
// picture is left alone; a key that cannot be set leaves the picture opaque.
void platform_key_picture(SDL_Surface* picture, Uint32 key_rgb);
// Frees a picture that prepare or key handed back or keyed; null is nothing to free.
void platform_free_picture(SDL_Surface* picture);

// Pacing: the sleep after a presented frame. In the browser it hands the thread back to the page.
void platform_sleep(Uint32 ms);
