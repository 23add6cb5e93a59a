// orvandel-write-layout FILE: writes the screens' positions and sizes, as the game's headers
// state them, as one flat JSON object of names and integers, for the end-to-end runs.
#include <cstdio>

#include "maze/game_run.h"
#include "maze/level.h"
#include "maze/probe.h"
#include "screens/main_menu.h"
#include "screens/mode_menu.h"
#include "screens/slide_show.h"
#include "shell/assets.h"
#include "shell/startup.h"

namespace {

struct Value {
  // Points at a string literal, so it stays valid for the whole run. It is printed between quotes
  // without escaping, which holds because a C++ identifier of plain letters, digits and
  // underscores has nothing JSON must escape.
  const char* name;
  long value;
};

// The # operator takes the argument as spelled, so key and value cannot drift apart:
// LAYOUT_VALUE(cell_size) gives Value{"cell_size", static_cast<long>(cell_size)}. Renaming a
// constant therefore renames its key for whoever reads the file. The cast is needed because braces
// refuse some narrowing conversions.
#define LAYOUT_VALUE(name) Value{#name, static_cast<long>(name)}

// Being constexpr, the table takes only compile-time constants, and a name the headers no longer
// declare stops the build. Entries are written in this order.
constexpr Value values[] = {
    LAYOUT_VALUE(window_width),      LAYOUT_VALUE(window_height),
    LAYOUT_VALUE(level_columns),     LAYOUT_VALUE(level_rows),
    LAYOUT_VALUE(cell_size),         LAYOUT_VALUE(probe_reach),
    LAYOUT_VALUE(colour_key_red),    LAYOUT_VALUE(colour_key_green),
    LAYOUT_VALUE(colour_key_blue),   LAYOUT_VALUE(button_frame_count),
    LAYOUT_VALUE(button_width),      LAYOUT_VALUE(button_height),
    LAYOUT_VALUE(button_pitch),      LAYOUT_VALUE(sound_icon_frame_count),
    LAYOUT_VALUE(sound_icon_width),  LAYOUT_VALUE(sound_icon_height),
    LAYOUT_VALUE(block_frame_count),
    LAYOUT_VALUE(lives_frame_count), LAYOUT_VALUE(lives_width),
    LAYOUT_VALUE(lives_height),      LAYOUT_VALUE(play_button_left),
    LAYOUT_VALUE(play_button_top),   LAYOUT_VALUE(exit_button_left),
    LAYOUT_VALUE(exit_button_top),   LAYOUT_VALUE(title_left),
    LAYOUT_VALUE(title_top),         LAYOUT_VALUE(sound_icon_left),
    LAYOUT_VALUE(sound_icon_top),    LAYOUT_VALUE(go_button_left),
    LAYOUT_VALUE(go_button_top),     LAYOUT_VALUE(story_button_left),
    LAYOUT_VALUE(story_button_top),  LAYOUT_VALUE(next_button_left),
    LAYOUT_VALUE(next_button_top),   LAYOUT_VALUE(first_slide),
    LAYOUT_VALUE(slide_limit),       LAYOUT_VALUE(first_level),
    LAYOUT_VALUE(last_level),        LAYOUT_VALUE(player_offset),
    LAYOUT_VALUE(lives_left),        LAYOUT_VALUE(lives_top),
    LAYOUT_VALUE(ann_left),          LAYOUT_VALUE(ann_top),
};

#undef LAYOUT_VALUE

}  // namespace

// Returns 2 on a wrong argument count, 1 with the system's message when the file cannot be opened
// or closed, otherwise 0.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: orvandel-write-layout FILE\n");
    return 2;
  }
  // Mode "w" empties an existing file at once, so its former content is gone even if a later step
  // fails.
  std::FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  std::fputs("{\n", out);
  const std::size_t count = sizeof values / sizeof values[0];
  for (std::size_t i = 0; i < count; ++i) {
    // JSON allows no comma after the last member, so the entry at i = count - 1 gets none.
    std::fprintf(out, "  \"%s\": %ld%s\n", values[i].name, values[i].value, i + 1 < count ? "," : "");
  }
  std::fputs("}\n", out);
  // Output is buffered, so a write error such as a full disk may first appear when fclose flushes
  // it.
  if (std::fclose(out) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
