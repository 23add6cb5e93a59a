// What the desktop and the browser do differently: pacing, the pointer, the cursor and the
// display mode. One backend is linked in: platform_desktop.cpp or platform_web.cpp.
#pragma once

#include <SDL.h>

// The sleep after a presented frame. In the browser it hands the thread back to the page.
void platform_sleep(Uint32 ms);

// Called on every event the frame loop takes, before it is handled. The browser cannot move
// the real pointer, so while the cursor is hidden it gives pointer events the position of a
// virtual pointer driven by relative motion; the desktop leaves events as they are.
void platform_adapt_event(SDL_Event& event);

// Called after the display mode changed (fullscreen now true or false).
void platform_display_mode(bool fullscreen);
