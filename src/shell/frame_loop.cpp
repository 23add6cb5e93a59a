// The shared frame loop: one event a frame (queued motion merged), present and sleep, F10, and the button model.
#include "shell/frame_loop.h"

#include "shell/assets.h"
#include "shell/platform.h"
#include "shell/startup.h"

SDL_Event event;
bool button_a_down = false;
bool button_b_down = false;

MergedMotion merged_motion{};

namespace {

long frames_presented = 0;   // by every screen: a nested screen that ran shows here

void note_motion() {
  merged_motion.points[merged_motion.count] = MotionPoint{static_cast<Uint16>(event.motion.x), static_cast<Uint16>(event.motion.y)};
  ++merged_motion.count;
}

}  // namespace

bool take_event() {
  merged_motion.count = 0;
  const bool took = platform_take_event(event);   // the poll is where a new request arrives
  if (platform_quit_requested() || (took && event.type == SDL_QUIT)) {
    end_process();
  }
  if (!took) {
    return false;
  }
  if (event.type == SDL_MOUSEMOTION) {
    note_motion();
    // A full buffer leaves the rest queued for the next frame.
    while (merged_motion.count < merged_motion_capacity && platform_take_queued_motion(event)) {
      note_motion();
    }
  }
  return true;
}

bool take_surplus_event() {
  return platform_queued_events() >= crowded_queue && take_event();
}

void present_frame() {
  if (!platform_present(screen)) {
    end_process();
  }
  ++frames_presented;
  platform_sleep(frame_delay_ms);
}

void toggle_fullscreen() {
  fullscreen = platform_full_screen_now(fullscreen);
  SDL_Surface* switched = platform_set_display_mode(window_width, window_height, window_depth, !fullscreen);
  if (switched != nullptr) {
    screen = switched;
    fullscreen = !fullscreen;
    return;
  }
  // The new mode is refused: go back to the one we had, so the game stays where it was.
  screen = platform_set_display_mode(window_width, window_height, window_depth, fullscreen);
  if (screen == nullptr) {
    end_process();
  }
}

bool inside_box(int left, int top, int width, int height, int x, int y) {
  return left < x && x <= left + width - 1 && top < y && y <= top + height - 1;
}

int button_a_frame() {
  return button_a_down ? 1 : 0;
}

int button_b_frame() {
  return button_b_down ? 3 : 2;
}

namespace {

void draw_pictures(const ScreenTable& table) {
  for (std::size_t i = 0; i < table.picture_count; ++i) {
    const Picture& picture = table.pictures[i];
    const SDL_Rect* frame = picture.frames != nullptr ? &picture.frames[picture.frame_index()] : nullptr;
    draw_image(picture.x, picture.y, *picture.image, screen, frame);
  }
}

void press(const ScreenTable& table, int x, int y) {
  for (std::size_t i = 0; i < table.hotspot_count; ++i) {
    const Hotspot& spot = table.hotspots[i];
    if (spot.pressed != nullptr && inside_box(spot.left, spot.top, spot.width, spot.height, x, y)) {
      *spot.pressed = true;
    }
  }
}

void clear_pressed(const ScreenTable& table) {
  for (std::size_t i = 0; i < table.hotspot_count; ++i) {
    if (table.hotspots[i].pressed != nullptr) {
      *table.hotspots[i].pressed = false;
    }
  }
}

// Runs the action of the first box that holds the release. The position is copied first:
// an action may run a nested screen that takes further events into `event`.
After release(const ScreenTable& table, int x, int y) {
  After after = After::Stay;
  for (std::size_t i = 0; i < table.hotspot_count; ++i) {
    const Hotspot& spot = table.hotspots[i];
    if (inside_box(spot.left, spot.top, spot.width, spot.height, x, y)) {
      after = spot.on_release();
      break;
    }
  }
  if (after != After::LeaveNow) {
    clear_pressed(table);
  }
  return after;
}

}  // namespace

Left run_screen(const ScreenTable& table) {
  for (;;) {
    After after = After::Stay;
    // The frame's event, then those a crowded queue adds, up to an action that ran a nested
    // screen: after one the screen draws its own next frame before it takes another event.
    bool nested = false;
    bool took = take_event();
    while (took) {
      switch (event.type) {
        case SDL_KEYUP:
          if (event.key.keysym.sym == SDLK_ESCAPE && table.esc_leaves) {
            return Left::ByEsc;
          }
          if (event.key.keysym.sym == SDLK_F10) {
            toggle_fullscreen();
          }
          break;
        case SDL_MOUSEBUTTONDOWN:
          press(table, event.button.x, event.button.y);
          break;
        case SDL_MOUSEBUTTONUP: {
          const long before = frames_presented;
          after = release(table, event.button.x, event.button.y);
          nested = frames_presented != before;
          if (after == After::LeaveNow) {
            return Left::ByAction;
          }
          break;
        }
        default:
          break;
      }
      took = !nested && after == After::Stay && take_surplus_event();
    }
    draw_pictures(table);
    present_frame();
    if (after == After::LeaveAfterFrame) {
      return Left::ByAction;
    }
  }
}
