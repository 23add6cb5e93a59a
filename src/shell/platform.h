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

// Takes the event at the head of the queue into `into` when it is pointer motion; false, with
// nothing taken, when the queue is empty or its head is another kind of event. Only the head
// is looked at: taking events by type would take motion from behind a press and reorder them.
// The browser's queue cannot be peeked at, and the page hands over its motion once an animation
// frame anyway: there nothing is merged.
bool platform_take_queued_motion(SDL_Event& into);

// Called after the display mode changed (fullscreen now true or false).
void platform_display_mode(bool fullscreen);
