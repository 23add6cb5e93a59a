// Start-up of the media library, the window and the sound engine, and the one way the process ends.
#pragma once

#include <SDL.h>

// The window is 640×480 at 32 bits per pixel, in a window (no flags) at start.
constexpr int window_width = 640;
constexpr int window_height = 480;
constexpr int window_depth = 32;
constexpr const char* window_caption = "Orvandel";

// The display surface. Set by init_system, replaced by every full-screen switch
// (toggle_fullscreen); lives as long as the process and is owned by SDL.
extern SDL_Surface* screen;

// True while the display is full screen. False at start; only toggle_fullscreen changes it.
extern bool fullscreen;

// Brings up SDL (every subsystem), the window and its caption, then the sound engine.
// False when SDL or the window failed to come up; a missing sound device is no failure.
bool init_system();

// As init_system, with a window of width × height from the start: the maze editor's, which is
// wider than the game's. (The SDL 1.2 layer over SDL 2 places a window once, where it is first
// opened: a window widened afterwards may reach past the screen's edge.)
bool init_system_with_window(int width, int height);

// Ends the process at once with exit status 1: the quit request, a failed present and
// the exit button all leave this way. Nothing of the game's own is released first; the
// sound device and SDL are closed at exit so that a full-screen mode is undone.
[[noreturn]] void end_process();
