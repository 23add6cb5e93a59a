// The game run: levels 1 to 9 in order, each played in attempts from the start cell, then what its caller puts after them.
#include "maze/game_run.h"

#include <cstddef>

#include "common/data_folder.h"
#include "common/numbered_name.h"
#include "maze/level.h"
#include "maze/level_picture.h"
#include "maze/probe.h"
#include "shell/assets.h"
#include "shell/frame_loop.h"
#include "shell/platform.h"
#include "shell/startup.h"
#include "sound/audio.h"

namespace {

constexpr int cell_centre = cell_size / 2;

constexpr char level_prefix[] = DATA_FOLDER "level";
constexpr char level_suffix[] = ".txt";
// The prefix, the digits and the suffix; each sizeof counts one terminating NUL, and one is kept.
constexpr std::size_t level_name_size = sizeof level_prefix + level_digits + sizeof level_suffix - 1;

// How a level ended.
enum class LevelEnd { Goal, Escape, Crashes };

// The state of one game run; the grid and the start cell live in maze/level.
struct Run {
  int crash_count;
  bool moving;
  Uint16 pointer_x, pointer_y;   // the position of the latest mouse event (of a merged burst, the one probed last)
  // Where the previous moving frame probed: the path of the next one starts here, so a
  // fast flick is tested along its way, not only at its ends.
  std::int32_t probed_x, probed_y;
};

std::int32_t start_centre_x() { return cell_size * start_column + cell_centre; }
std::int32_t start_centre_y() { return cell_size * start_row + cell_centre; }

void pointer_to_start() {
  platform_warp_pointer(start_centre_x(), start_centre_y());
}

void leave_level() {
  platform_show_cursor(true);
  platform_free_picture(level_picture);
  level_picture = nullptr;
}

void draw_lives(const Run& run) {
  draw_image(lives_left, lives_top, lifes, screen, &lives_frames[run.crash_count]);
}

// Probes the way from where the previous moving frame probed to the pointer. Motion merged
// into this frame is probed leg by leg, in order, as if each event had had a frame of its
// own: a corner turned within one frame is two legs, not a cut across it. The first leg that
// meets a wall or a goal decides, and the pointer stays where that event put it.
std::int32_t probe_way(Run& run, bool took) {
  const bool merged = took && event.type == SDL_MOUSEMOTION && merged_motion.count > 0;
  const std::size_t legs = merged ? merged_motion.count : 1;
  for (std::size_t i = 0; i < legs; ++i) {
    if (merged) {
      run.pointer_x = merged_motion.points[i].x;
      run.pointer_y = merged_motion.points[i].y;
    }
    const std::int32_t x = run.pointer_x;
    const std::int32_t y = run.pointer_y;
    const std::int32_t hit = probe_path(run.probed_x, run.probed_y, x, y);
    run.probed_x = x;
    run.probed_y = y;
    if (hit == Wall || hit == Goal) {
      return hit;
    }
  }
  return 0;
}

// Plays one level from its start until the goal, Esc or the third crash.
LevelEnd play_level(Run& run) {
  pointer_to_start();
  platform_show_cursor(false);
  run.moving = false;
  for (;;) {
    const bool took = take_event();   // a quit request ends the process in there
    if (took) {
      switch (event.type) {
        case SDL_KEYUP:
          if (event.key.keysym.sym == SDLK_ESCAPE) {
            leave_level();
            return LevelEnd::Escape;
          }
          break;
        case SDL_MOUSEMOTION:
          run.pointer_x = event.motion.x;
          run.pointer_y = event.motion.y;
          break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
          run.pointer_x = event.button.x;
          run.pointer_y = event.button.y;
          break;
        default:
          break;
      }
    }

    draw_image(0, 0, level_picture, screen, nullptr);
    if (run.moving) {
      const std::int32_t hit = probe_way(run, took);
      const std::int32_t x = run.pointer_x;
      const std::int32_t y = run.pointer_y;
      if (hit == Wall) {
        play_effect(crash_file);
        pointer_to_start();
        if (run.crash_count == last_life) {
          leave_level();
          return LevelEnd::Crashes;
        }
        ++run.crash_count;
        run.moving = false;
      } else if (hit == Goal) {
        play_effect(win_file);
        leave_level();
        return LevelEnd::Goal;
      }
      // The crash frame shows the player where it hit, with the lives strip already counting it.
      draw_image(x - player_offset, y - player_offset, player, screen, nullptr);
      draw_lives(run);
    } else {
      draw_image(start_centre_x() - player_offset, start_centre_y() - player_offset, player, screen, nullptr);
      draw_lives(run);
      draw_image(ann_left, ann_top, ann, screen, nullptr);
      pointer_to_start();   // pinned to the start cell while the attempt waits
      if (took && event.type == SDL_MOUSEBUTTONUP) {
        run.moving = true;
        run.probed_x = start_centre_x();
        run.probed_y = start_centre_y();
        pointer_to_start();
      }
    }
    present_frame();
  }
}

}  // namespace

RunOutcome run_outcome;

bool run_game(NextScreen after_last_level) {
  Run run{0, false, 0, 0, 0, 0};
  int goals = 0;
  for (int level = first_level; level <= last_level; ++level) {
    char name[level_name_size];
    numbered_file_name(name, sizeof name, level_prefix, level, level_digits, level_suffix);   // always fits
    if (!load_level(name)) {
      break;   // a missing level file ends the sequence: the ending follows
    }
    const LevelEnd end = play_level(run);
    if (end != LevelEnd::Goal) {
      run_outcome = RunOutcome{end == LevelEnd::Escape ? RunEnding::Escape : RunEnding::Crashes, goals};
      return true;
    }
    ++goals;
  }
  run_outcome = RunOutcome{RunEnding::LastLevel, goals};
  after_last_level();
  return true;
}
