// The browser backend. The page hosts the canvas (index.html, page.js); here are the parts of
// the game that a page does differently: the sleep yields to the browser, the game run steers
// a virtual pointer under Pointer Lock, full screen goes through the Fullscreen API, and the
// colour key that the canvas SDL lacks is made with transparent pixels.
#include <SDL_image.h>
#include <emscripten.h>

#include <cstdlib>

#include "shell/platform.h"

namespace {

// While the cursor is hidden (the game run) pointer events carry the virtual pointer.
// It moves by the pointer's motion in canvas pixels: a full-screen picture scaled up takes
// more of the hand's motion per pixel, so the light stays under the hand.
bool steering = false;
int display_width = 1;    // the size of the display mode set last, which bounds the virtual pointer
int display_height = 1;
// The browser's own full-screen state as the page last reported it (its button, its Esc), or
// -1 when it reported none since the game last set the mode.
int browser_full_screen = -1;
int virtual_x = 0;
int virtual_y = 0;
double motion_rest_x = 0;   // the fractions of a pixel not yet moved
double motion_rest_y = 0;

int clamped(int value, int limit) {
  return value < 0 ? 0 : value >= limit ? limit - 1 : value;
}

// Moves the virtual pointer by dx, dy canvas pixels, keeping the fractions for the next move.
void move_virtual_pointer(double dx, double dy) {
  dx += motion_rest_x;
  dy += motion_rest_y;
  const int whole_x = static_cast<int>(dx);
  const int whole_y = static_cast<int>(dy);
  motion_rest_x = dx - whole_x;
  motion_rest_y = dy - whole_y;
  virtual_x = clamped(virtual_x + whole_x, display_width);
  virtual_y = clamped(virtual_y + whole_y, display_height);
}

// The motion a warp posts, told apart by its device number. emscripten's SDL_PushEvent copies
// only as many bytes as a key event has, so the relative motion of a posted event arrives as
// whatever the event record held before: it must not be read.
constexpr Uint32 warp_device = 0x57415250;

void push_motion(int x, int y) {
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.which = warp_device;
  motion.motion.x = static_cast<Uint16>(x);
  motion.motion.y = static_cast<Uint16>(y);
  SDL_PushEvent(&motion);
}

}  // namespace

// The page's own ways of steering, defined at the end of this file.
namespace {
bool page_steer(SDL_Event& event);
void follow_real_pointer(int x, int y);
void page_warped();
}  // namespace

EM_JS(void, web_pointer_mode, (int steer), {
  if (Module.orvandelPointerMode) Module.orvandelPointerMode(steer != 0);
});

EM_JS(int, web_pointer_locked, (), {
  return document.pointerLockElement === Module.canvas ? 1 : 0;
});

// Canvas pixels per CSS pixel of the page: 1 in the window, 1/2 at a full-screen scale of 2.
EM_JS(double, web_canvas_per_css_pixel, (), {
  var width = Module.canvas.getBoundingClientRect().width;
  return width > 0 ? Module.canvas.width / width : 1;
});

EM_JS(void, web_display_mode, (int full), {
  if (Module.orvandelDisplayMode) Module.orvandelDisplayMode(full != 0);
});

// Around the sleep of every frame, for the page's frame and latency figures.
EM_JS(void, web_frame_done, (), {
  if (Module.orvandelFrameDone) Module.orvandelFrameDone();
});

EM_JS(void, web_frame_wake, (), {
  if (Module.orvandelFrameWake) Module.orvandelFrameWake();
});

// The colour key on a canvas surface: pixels never drawn (transparent) become the black of a
// fresh SDL surface, then every pixel of the key colour becomes transparent, so a blit skips it.
EM_JS(void, web_key_surface, (SDL_Surface* surface, int red, int green, int blue), {
  var data = SDL.surfaces[surface];
  if (!data || !data.canvas || data.width <= 0 || data.height <= 0) return;
  var image = data.ctx.getImageData(0, 0, data.width, data.height);
  var px = image.data;
  for (var i = 0; i < px.length; i += 4) {
    if (px[i + 3] === 0) {
      px[i] = 0; px[i + 1] = 0; px[i + 2] = 0; px[i + 3] = 255;
    }
    if (px[i] === red && px[i + 1] === green && px[i + 2] === blue) px[i + 3] = 0;
  }
  var operation = data.ctx.globalCompositeOperation;
  data.ctx.globalCompositeOperation = "copy";
  data.ctx.putImageData(image, 0, 0);
  data.ctx.globalCompositeOperation = operation;
});

namespace {

// Gives pointer events the virtual pointer's position while the game run steers.
void adapt_event(SDL_Event& event) {
  if (event.type == SDL_MOUSEMOTION && event.motion.which == warp_device) {
    event.motion.xrel = 0;   // where the warp put the pointer, as the desktop reports it
    event.motion.yrel = 0;
    return;
  }
  if (page_steer(event) || !steering) {
    return;   // finger motion is taken even after the run stopped steering, so more can follow
  }
  switch (event.type) {
    case SDL_MOUSEMOTION:
      // Without the lock the real pointer may be anywhere: the virtual one stays where it is,
      // unless the page found the lock refused for good.
      if (web_pointer_locked() != 0) {
        const double factor = web_canvas_per_css_pixel();
        move_virtual_pointer(event.motion.xrel * factor, event.motion.yrel * factor);
      } else {
        follow_real_pointer(event.motion.x, event.motion.y);
      }
      event.motion.x = static_cast<Uint16>(virtual_x);
      event.motion.y = static_cast<Uint16>(virtual_y);
      event.motion.xrel = 0;
      event.motion.yrel = 0;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      event.button.x = static_cast<Uint16>(virtual_x);
      event.button.y = static_cast<Uint16>(virtual_y);
      break;
    default:
      break;
  }
}

}  // namespace

bool platform_take_event(SDL_Event& into) {
  if (SDL_PollEvent(&into) == 0) {
    return false;
  }
  adapt_event(into);
  return true;
}

bool platform_take_queued_motion(SDL_Event&) {
  return false;   // one event a frame, as the page delivers its motion once an animation frame
}

// The page's queue has no limit: a close comes as an event.
bool platform_quit_requested() {
  return false;
}

int platform_queued_events() {
  return 0;
}

SDL_Surface* platform_set_display_mode(int width, int height, int depth, bool full_screen) {
  SDL_Surface* display = SDL_SetVideoMode(width, height, depth, full_screen ? SDL_FULLSCREEN : 0);
  if (display != nullptr) {
    display_width = width;
    display_height = height;
    browser_full_screen = -1;
    web_display_mode(full_screen ? 1 : 0);
  }
  return display;
}

bool platform_full_screen_now(bool as_set) {
  return browser_full_screen < 0 ? as_set : browser_full_screen != 0;
}

bool platform_present(SDL_Surface* display) {
  return SDL_Flip(display) != -1;
}

void platform_sleep(Uint32 ms) {
  web_frame_done();
  emscripten_sleep(ms);
  web_frame_wake();
}

// A warp sets the virtual pointer; like SDL's own warp where the pointer cannot be moved,
// it posts a motion event only when the position changes.
void platform_warp_pointer(int x, int y) {
  x = clamped(x, display_width);
  y = clamped(y, display_height);
  motion_rest_x = 0;
  motion_rest_y = 0;
  page_warped();
  if (x == virtual_x && y == virtual_y) {
    return;
  }
  virtual_x = x;
  virtual_y = y;
  push_motion(x, y);
}

void platform_show_cursor(bool shown) {
  steering = !shown;
  web_pointer_mode(steering ? 1 : 0);
}

// stb_image tells BMP from TGA by their bytes.
SDL_Surface* platform_decode_picture(const unsigned char* bytes, std::size_t size, const char*) {
  return IMG_Load_RW(SDL_RWFromConstMem(bytes, static_cast<int>(size)), 1);
}

// emscripten's canvas SDL keeps every surface in the display's format already (RGBA
// canvases), so preparing a picture is a copy; and it has no colour key, so the key is made of
// transparent pixels.
SDL_Surface* platform_prepare_picture(SDL_Surface* loaded, Uint32 key_rgb) {
  if (loaded == nullptr) {
    return nullptr;
  }
  SDL_Surface* copy = SDL_ConvertSurface(loaded, loaded->format, 0);
  platform_key_picture(copy, key_rgb);
  return copy;
}

void platform_key_picture(SDL_Surface* picture, Uint32 key_rgb) {
  if (picture != nullptr) {
    web_key_surface(picture, static_cast<int>((key_rgb >> 16) & 0xFF), static_cast<int>((key_rgb >> 8) & 0xFF),
                    static_cast<int>(key_rgb & 0xFF));
  }
}

void platform_free_picture(SDL_Surface* picture) {
  SDL_FreeSurface(picture);
}

// ---- Called from the page (page.js): touch steering, the real pointer, full screen -------
// Touch steers like a trackpad: the page hands over the finger's motion in canvas pixels and
// its taps, and they move the same virtual pointer as Pointer Lock. The motion is added when
// the game takes the event, as under the lock, so a warp between never sees a stale position.
// Where the page cannot have the lock at all (a sandboxed frame), the light follows the real
// pointer over the canvas; after a warp it waits until the pointer comes back to it.
namespace {

constexpr Uint32 steer_device = 0x53544552;
constexpr int pick_up_distance = 12;   // canvas pixels around the light that pick it up

bool real_pointer = false;   // the page found Pointer Lock refused
bool picked_up = false;      // the real pointer has come to the light since the last warp
double steer_dx = 0;         // finger motion not yet taken by the game
double steer_dy = 0;
bool steer_queued = false;   // a steering event waits in the queue

bool page_steer(SDL_Event& event) {
  if (event.type != SDL_MOUSEMOTION || event.motion.which != steer_device) {
    return false;
  }
  steer_queued = false;
  move_virtual_pointer(steer_dx, steer_dy);
  steer_dx = 0;
  steer_dy = 0;
  event.motion.x = virtual_x;
  event.motion.y = virtual_y;
  event.motion.xrel = 0;
  event.motion.yrel = 0;
  return true;
}

void follow_real_pointer(int x, int y) {
  if (!real_pointer) {
    return;   // a lock that is only lost for now: the light stays where it is
  }
  if (!picked_up && std::abs(x - virtual_x) <= pick_up_distance && std::abs(y - virtual_y) <= pick_up_distance) {
    picked_up = true;
  }
  if (picked_up) {
    virtual_x = clamped(x, display_width);
    virtual_y = clamped(y, display_height);
  }
}

void page_warped() {
  picked_up = false;
  steer_dx = 0;
  steer_dy = 0;
}

}  // namespace

// Finger motion in canvas pixels while the game run steers; nothing in the menus.
extern "C" EMSCRIPTEN_KEEPALIVE void orvandel_steer_by(double dx, double dy) {
  if (!steering) {
    return;
  }
  steer_dx += dx;
  steer_dy += dy;
  if (!steer_queued) {
    steer_queued = true;
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.which = steer_device;
    SDL_PushEvent(&motion);
  }
}

// A tap while the game run steers: a press or a release at the virtual pointer.
extern "C" EMSCRIPTEN_KEEPALIVE void orvandel_steer_button(int down) {
  if (!steering) {
    return;
  }
  SDL_Event button{};
  button.type = down != 0 ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  button.button.button = SDL_BUTTON_LEFT;
  button.button.state = down != 0 ? SDL_PRESSED : SDL_RELEASED;
  button.button.x = virtual_x;
  button.button.y = virtual_y;
  SDL_PushEvent(&button);
}

// The page's own way out of a level for a player without a keyboard: the game gets Esc, pressed
// and released, as from the keyboard. Nothing outside the game run, where Esc would leave a menu.
extern "C" EMSCRIPTEN_KEEPALIVE void orvandel_leave_level() {
  if (!steering) {
    return;
  }
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.state = SDL_PRESSED;
  key.key.keysym.sym = SDLK_ESCAPE;
  SDL_PushEvent(&key);
  key.type = SDL_KEYUP;
  key.key.state = SDL_RELEASED;
  SDL_PushEvent(&key);
}

// The page found Pointer Lock refused (1) or granted (0).
extern "C" EMSCRIPTEN_KEEPALIVE void orvandel_use_real_pointer(int on) {
  real_pointer = on != 0;
  picked_up = false;
}

// The browser entered or left full screen by itself (the page's button, the browser's Esc):
// the next F10 goes the other way, as the player expects.
extern "C" EMSCRIPTEN_KEEPALIVE void orvandel_fullscreen_changed(int full) {
  browser_full_screen = full != 0 ? 1 : 0;
}
