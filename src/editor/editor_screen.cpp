// The editor's screen: one frame loop that paints cells, runs the panel's buttons and keys, proves the maze
// after every change and plays it in the game run.
#include "editor/editor_screen.h"


#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "editor/file_access.h"
#include "editor/host.h"
#include "editor/level_files.h"
#include "editor/maze_sources.h"
#include "editor/pack.h"
#include "editor/pack_files.h"
#include "editor/play_maze.h"
#include "maze/game_run.h"
#include "shell/assets.h"
#include "shell/frame_loop.h"
#include "shell/platform.h"
#include "shell/startup.h"

namespace {

// ---- layout: the maze at (0, 0), the panel to its right ----
constexpr int maze_width = level_columns * cell_size;
constexpr int panel_left = maze_width;
constexpr int text_left = panel_left + panel_margin;
constexpr int text_columns = panel_text_columns;
constexpr int line_pitch = 16;

constexpr int file_line_top = 4;
// The four tools side by side, each box with its key to its left and its name below.
constexpr int tools_top = 24;
constexpr int tool_pitch = 57;
constexpr int tool_key_left = panel_left + 8;
constexpr int tool_left = tool_key_left + glyph_width + 2;
constexpr int tool_key_top = tools_top + (cell_size - glyph_height) / 2;
constexpr int tool_label_top = tools_top + cell_size + 2;
constexpr int player_inset = 6;   // the player sprite on the start cell, as the game run draws it waiting

// Two columns of buttons, seven rows; a place may hold two half buttons.
constexpr int buttons_top = 86;
constexpr int button_pitch_y = 22;
constexpr int button_rows = 7;
constexpr int button_column_left[2] = {panel_left + 8, panel_left + 8 + panel_button_width + 6};
constexpr int button_label_top = (panel_button_height - glyph_height) / 2;

// Below the buttons: the report, then the difficulty, the messages and at the bottom a prompt.
constexpr int report_top = buttons_top + button_rows * button_pitch_y + 2;
constexpr int report_lines = 7;
constexpr int difficulty_top = report_top + report_lines * line_pitch + 4;
constexpr int prompt_lines = 2;
constexpr int prompt_top = editor_height - prompt_lines * line_pitch - 2;

// The pack view over the maze: three rows of three pictures, a maze cell a square of thumb_cell.
constexpr int thumb_cell = 8;
constexpr int thumb_width = level_columns * thumb_cell;
constexpr int thumb_height = level_rows * thumb_cell;
constexpr int thumb_left = 40, thumb_top = 34, thumb_pitch_x = 200, thumb_pitch_y = 150;
constexpr int thumb_frame = 3;
constexpr std::uint64_t seed_range = 100000;   // seeds drawn from the clock stay short to show

constexpr std::size_t typed_limit = 255;   // the longest name the prompt takes
constexpr std::size_t link_limit = 4096;   // the longest text Open takes: a page's address with a pack's link
// The most events one frame takes: every one that waits, so that a flood of clicks delays no
// key and no close request, yet a queue that never empties still lets frames be drawn.
constexpr int frame_event_limit = 65536;
constexpr int first_seed = 1;
constexpr int default_difficulty = 3;

// ---- the editor's pictures ----
SDL_Surface* lettering = nullptr;
SDL_Surface* panel = nullptr;
SDL_Surface* panel_buttons = nullptr;
SDL_Surface* marks = nullptr;

// ---- the state of the screen, from start_editor for the life of the process ----
enum class Prompt { None, Open, SaveAs, Replace, PackFolder, ReplacePack, Seed, Quit };

struct Screen {
  Editing editing;
  LiveCheck check;
  Maze checked;              // the maze `check` was made for
  bool check_made = false;
  Maze kept;                   // what the host was last told: the maze, its file, unsaved or not
  std::string kept_file;
  bool kept_unsaved = false;
  bool kept_made = false;
  Tool tool = Tool::Wall;
  std::string user_folder;
  std::string file;          // full path of the level file; empty for a maze not yet named
  FileIdentity identity;     // the file last read or written there: S replaces only that one
  Maze file_maze;            // the maze that file holds, as read or written
  bool file_maze_known = false;
  std::string replacing;     // Prompt::Replace: the full path that a Y saves to
  long plays = 0;            // mazes played: an event that played one ends its frame's events
  std::string message;
  Ink message_ink = Ink::Plain;
  int message_page = 0;      // the page of a message longer than its lines, from the first
  Prompt prompt = Prompt::None;
  std::string typed;
  bool pasted = false;       // Ctrl-V pasted: its V's release is no key typed
  bool painting = false;
  Tool painting_with = Tool::Wall;
  int last_x = 0, last_y = 0;     // where the stroke painted last
  int pointer_x = -1, pointer_y = -1;
  int pressed = -1;               // the button pressed and not yet released
  int difficulty = default_difficulty;
  std::uint64_t seed = first_seed;   // the next seed G draws
  bool seeded = false;               // a maze was generated: `last_seed` is its seed
  std::uint64_t last_seed = 0;
  bool help = false;                 // the keys listed over the maze, until the next key or click
  bool pack_view = false;            // the pack's pictures over the maze, the pack's buttons in the panel
  Pack pack;
  PackFolder pack_folder;            // where the pack was last saved
  std::string pack_target;           // Prompt::ReplacePack: the folder that a Y saves to
};
Screen state;

void say(const std::string& text, Ink ink = Ink::Plain) {
  state.message = text;
  state.message_ink = ink;
  state.message_page = 0;
}

std::string base_name(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The name the panel shows for the file.
std::string shown_name() { return state.file.empty() ? "(no name)" : base_name(state.file); }

std::string full_path(const std::string& name) {
  if (is_full_path(name)) return name;
  return state.user_folder + (state.user_folder.empty() || state.user_folder.back() == '/' ? "" : "/") + name;
}

void check_if_changed();

// A new, generated or linked maze belongs to no file until it is saved under a name.
void unname() {
  state.file.clear();
  state.identity = FileIdentity{};
  state.file_maze_known = false;
}

// The maze its file holds now, as just read or written: edited back to it, it is unchanged.
void know_file_maze() {
  state.file_maze = state.editing.maze;
  state.file_maze_known = true;
}

// ---- the actions of the buttons and keys ----

void undo() {
  if (!undo_step(state.editing)) say("Nothing to undo", Ink::Dim);
}

void redo() {
  if (!redo_step(state.editing)) say("Nothing to redo", Ink::Dim);
}

void ask(Prompt prompt) {
  state.prompt = prompt;
  state.typed = state.file.empty() ? "" : base_name(state.file);
}

// Saves to `path`. Another file there than the one last read or written is replaced only once
// the player confirms it (`confirmed`): until then the panel asks.
void save_to(const std::string& path, bool confirmed) {
  std::string error;
  FileIdentity written;
  const FileIdentity replaceable = path == state.file ? state.identity : FileIdentity{};
  switch (save_level_file(path, state.editing.maze, replaceable, confirmed, written, error)) {
    case SaveOutcome::Saved:
      // What was kept for the file before goes too: its changes are saved, under this name.
      if (!state.file.empty() && state.file != path) host_keep_maze(state.file, "", false);
      state.file = path;
      state.identity = written;
      state.editing.unsaved = false;
      know_file_maze();
      // Saved as the player asked, but a maze the checker refuses (and the game would not
      // play as meant) is said to be one.
      check_if_changed();
      if (state.check.level.standing != LevelStanding::Playable && !state.check.level.problems.empty()) {
        say("Saved " + base_name(path) + ", but the checker refuses it: " + state.check.level.problems.front(), Ink::Bad);
      } else {
        say("Saved " + base_name(path), Ink::Good);
      }
      break;
    case SaveOutcome::Exists:
      state.prompt = Prompt::Replace;
      state.replacing = path;
      say(base_name(path) + " is another file: Y replaces it, N keeps it", Ink::Dim);
      break;
    case SaveOutcome::Failed:
      say("Save failed, the maze is kept: " + error, Ink::Bad);
      break;
  }
}

void open_from(const std::string& path) {
  Maze maze;
  std::string message;
  FileIdentity opened;
  if (!open_maze_file(path, maze, message, &opened)) {
    say("Open failed: " + message, Ink::Bad);
    return;
  }
  replace_maze(state.editing, maze);   // the maze before stays on undo
  state.editing.unsaved = false;
  state.file = path;
  state.identity = opened;
  know_file_maze();
  say("Opened " + base_name(path) + (message.empty() ? "" : ": " + message), Ink::Good);
}

// Whether a name given or typed is a level link: text with a '#' (the page's address or its
// `#` part) that names no file.
bool names_link(const std::string& given, std::string& fragment) {
  return link_fragment_of(given, fragment) && !names_anything(full_path(given));
}

// The maze of a link opens as a maze of no file: S asks for a name. A link the checker would
// refuse opens nothing and says why.
// A pack's link opens the pack (K shows it), its first maze in the editor.
std::string opened_link_words(const std::vector<Maze>& mazes) {
  if (mazes.size() == 1) return "Opened the link: S asks for a name";
  return "Opened a pack of " + std::to_string(mazes.size()) + " mazes (K shows it), the first here: S asks for a name";
}

void take_pack(const std::vector<Maze>& mazes) {
  if (mazes.size() < 2) return;   // a link of one maze leaves the pack as it is
  state.pack.mazes = mazes;
  state.pack.chosen = 0;
}

void open_link(const std::string& fragment) {
  std::vector<Maze> mazes;
  std::string message;
  if (!mazes_of_link(fragment, mazes, message)) {
    say("Not opened: " + message, Ink::Bad);
    return;
  }
  replace_maze(state.editing, mazes.front());   // the maze before stays on undo
  unname();
  take_pack(mazes);
  say(opened_link_words(mazes), Ink::Good);
}

void open_file() { ask(Prompt::Open); }

// A maze not yet named asks for a name first.
void save_file() {
  if (state.file.empty()) ask(Prompt::SaveAs);
  else save_to(state.file, false);
}

void save_file_as() { ask(Prompt::SaveAs); }

void new_file() {
  replace_maze(state.editing, new_maze());
  unname();
  say("A new maze, not named yet: undo brings the old one back", Ink::Dim);
}

void generate() {
  Maze maze;
  std::string message;
  const std::uint64_t seed = state.seed++;
  if (!generated_maze(state.difficulty, seed, maze, message)) {
    say("Cannot generate: " + message, Ink::Bad);
    return;
  }
  state.seeded = true;
  state.last_seed = seed;
  replace_maze(state.editing, maze);
  unname();
  say("Generated: difficulty " + std::to_string(state.difficulty) + ", seed " + std::to_string(seed), Ink::Good);
}

bool set_editor_mode() {
  SDL_Surface* shown = platform_set_display_mode(editor_width, editor_height, editor_depth, false);
  if (shown == nullptr) return false;
  screen = shown;
  return true;
}

// How the run that just ended went, in the panel's words: for a maze of the pack, with the
// pack's numbers (the run began at maze `first` + 1 of `pack_size`).
void say_how_it_went(bool in_pack, int first, int pack_size) {
  const int reached = first + run_outcome.goals + 1;   // the maze the run ended in
  const std::string where = in_pack ? " in maze " + std::to_string(reached) + " of " + std::to_string(pack_size) : "";
  switch (run_outcome.ending) {
    case RunEnding::LastLevel:
      if (!in_pack) say("Played: reached the goal", Ink::Good);
      else if (first + 1 == pack_size) say("Played: reached the goal of maze " + std::to_string(pack_size) + ", the last", Ink::Good);
      else say("Played: reached the goal of mazes " + std::to_string(first + 1) + " to " + std::to_string(pack_size), Ink::Good);
      break;
    case RunEnding::Escape: say("Played: left with Esc" + where, Ink::Plain); break;
    case RunEnding::Crashes: say("Played: three crashes ended the run" + where, Ink::Bad); break;
    case RunEnding::None: say("Played: back in the editor", Ink::Plain); break;
  }
}

// Plays the mazes in the game run, one after the other, and comes back to the editor; a
// pack's mazes from `first` on, of `pack_size`.
void play_in_game(const std::vector<Maze>& mazes, bool in_pack, int first, int pack_size) {
  SDL_Surface* game_display = platform_set_display_mode(window_width, window_height, window_depth, false);
  if (game_display == nullptr) {
    if (!set_editor_mode()) end_process();
    say("Cannot play: no display for the game", Ink::Bad);
    return;
  }
  screen = game_display;
  ++state.plays;
  std::string error;
  const bool played = play_mazes(mazes, error);
  if (!set_editor_mode()) end_process();   // without a display there is no editor left to come back to
  state.painting = false;
  state.pressed = -1;
  if (played) say_how_it_went(in_pack, first, pack_size);
  else say("Cannot play: " + error, Ink::Bad);
}

void play() {
  check_if_changed();   // the events before it in the frame may have changed the maze
  if (state.check.verdict != CheckVerdict::Solvable) {
    say(std::string("Cannot play: ") + verdict_words(state.check.verdict), Ink::Bad);
    return;
  }
  play_in_game({state.editing.maze}, false, 0, 1);
}

void share_link() {
  std::string why;
  const std::string link = maze_link(state.editing.maze, why);
  if (link.empty()) {
    say("No link: " + why, Ink::Bad);
    return;
  }
  // The whole link, '#' and all, as the page's address ends and the editor opens it.
  if (host_share_link(link)) say("Link copied: #" + link, Ink::Good);
  else say("Link: #" + link, Ink::Plain);
}

void change_difficulty(int by) {
  state.difficulty = std::min(9, std::max(1, state.difficulty + by));
}
void easier() { change_difficulty(-1); }
void harder() { change_difficulty(1); }

void show_help() { state.help = true; }

void ask_seed() {
  state.prompt = Prompt::Seed;
  state.typed.clear();
}

// A seed typed: the maze of the difficulty and that seed; G counts on from it.
void generate_from_typed() {
  char* end = nullptr;
  errno = 0;
  const unsigned long long seed = std::strtoull(state.typed.c_str(), &end, 10);
  if (state.typed.empty() || *end != '\0' || errno == ERANGE) {
    say("No seed: type a number from 0 to 18446744073709551615", Ink::Bad);
    return;
  }
  state.seed = seed;
  generate();
}

// ---- the pack ----

// Q or Ctrl-Q ends the editor; with unsaved changes it asks first.
void quit() {
  if (!state.editing.unsaved) end_process();
  state.prompt = Prompt::Quit;
  say(state.file.empty() ? "This maze has no name and is not kept: Y quits, N stays"
                         : "The changes stay kept for the next start: Y quits, N stays",
      Ink::Dim);
}

void toggle_pack_view() {
  state.pack_view = !state.pack_view;
  if (state.pack_view && state.pack.mazes.empty()) say("The pack is empty: A adds the maze in the editor", Ink::Dim);
}

void pack_add_maze() {
  check_if_changed();
  if (state.check.verdict != CheckVerdict::Solvable) {
    say(std::string("Not added: ") + verdict_words(state.check.verdict) + ". The pack holds playable mazes", Ink::Bad);
  } else if (!pack_add(state.pack, state.editing.maze)) {
    say("The pack is full: nine mazes", Ink::Bad);
  } else {
    say("Added as maze " + std::to_string(state.pack.chosen + 1) + " of " + std::to_string(state.pack.mazes.size()),
        Ink::Good);
  }
}

void pack_remove_maze() {
  const int removed = state.pack.chosen + 1;
  if (pack_remove(state.pack)) say("Removed maze " + std::to_string(removed) + " from the pack", Ink::Plain);
  else say("The pack is empty", Ink::Dim);
}

void pack_move_by(int by) {
  if (pack_move(state.pack, by)) say("Now maze " + std::to_string(state.pack.chosen + 1), Ink::Plain);
  else say(state.pack.mazes.empty() ? "The pack is empty" : by < 0 ? "It is the first already" : "It is the last already", Ink::Dim);
}
void pack_earlier() { pack_move_by(-1); }
void pack_later() { pack_move_by(1); }

void pack_choose(int index) {
  if (index >= 0 && index < static_cast<int>(state.pack.mazes.size())) state.pack.chosen = index;
}

// A copy of the chosen maze goes into the editor, as a maze of no file.
void pack_edit() {
  if (state.pack.chosen < 0) {
    say("The pack is empty", Ink::Dim);
    return;
  }
  replace_maze(state.editing, state.pack.mazes[state.pack.chosen]);
  unname();
  state.pack_view = false;
  say("A copy of pack maze " + std::to_string(state.pack.chosen + 1) + ": A in the pack view adds it back", Ink::Dim);
}

// The pack in the game run, from the chosen maze to the last.
void pack_play() {
  if (state.pack.chosen < 0) {
    say("The pack is empty", Ink::Dim);
    return;
  }
  play_in_game(std::vector<Maze>(state.pack.mazes.begin() + state.pack.chosen, state.pack.mazes.end()), true,
               state.pack.chosen, static_cast<int>(state.pack.mazes.size()));
}

void pack_ask_folder() {
  if (state.pack.mazes.empty()) {
    say("The pack is empty", Ink::Dim);
    return;
  }
  state.prompt = Prompt::PackFolder;
  state.typed = state.pack_folder.folder.empty() ? "pack" : base_name(state.pack_folder.folder);
}

void save_pack_to(const std::string& folder, bool confirmed) {
  std::string message;
  switch (save_pack_folder(folder, state.pack.mazes, state.pack_folder, confirmed, message)) {
    case PackSaveOutcome::Saved:
      say("Saved the pack in " + base_name(folder) + ": level1.txt to " + pack_level_name(static_cast<int>(state.pack.mazes.size()) - 1) +
              (message.empty() ? "" : ". " + message),
          message.empty() ? Ink::Good : Ink::Bad);
      break;
    case PackSaveOutcome::Ask:
      state.prompt = Prompt::ReplacePack;
      state.pack_target = folder;
      say(base_name(folder) + " holds " + message + ": Y writes the pack into it, N leaves it", Ink::Dim);
      break;
    case PackSaveOutcome::Failed:
      say("Pack not saved: " + message, Ink::Bad);
      break;
  }
}

void pack_share() {
  std::string why;
  const std::string link = pack_link(state.pack.mazes, why);
  if (link.empty()) {
    say("No link: " + why, Ink::Bad);
    return;
  }
  const std::string words = "Pack link (" + std::to_string(state.pack.mazes.size()) + " mazes)";
  if (host_share_link(link)) say(words + " copied: #" + link, Ink::Good);
  else say(words + ": #" + link, Ink::Plain);
}

// A pack of as many mazes as the difficulty chosen, of difficulties rising from 1 to it.
void pack_fill() {
  Pack filled;
  const std::uint64_t first = state.seed;
  for (int difficulty = 1; difficulty <= state.difficulty; ++difficulty) {
    Maze maze;
    std::string message;
    if (!generated_maze(difficulty, state.seed++, maze, message)) {
      say("Cannot generate: " + message, Ink::Bad);
      return;
    }
    pack_add(filled, maze);
  }
  filled.chosen = 0;
  state.pack = filled;
  state.seeded = true;
  state.last_seed = state.seed - 1;
  say("Filled the pack: " + std::to_string(state.difficulty) + " mazes of difficulty 1 to " + std::to_string(state.difficulty) +
          ", seeds " + std::to_string(first) + " on",
      Ink::Good);
}

struct Button {
  const char* label;
  void (*action)();
  int row, column;
  int half;   // -1: the whole place; 0 or 1: its left or right half
};
// Row by row, two places a row; each button's key follows its label. The tools are keys 1 to
// 4, the difficulty of Generate and Fill - and +.
const Button buttons[] = {
    {"Undo  U", undo, 0, 0, -1},           {"Redo  R", redo, 0, 1, -1},
    {"Open  O", open_file, 1, 0, -1},      {"Save  S", save_file, 1, 1, -1},
    {"Save as  A", save_file_as, 2, 0, -1}, {"New  N", new_file, 2, 1, -1},
    {"Play  P", play, 3, 0, -1},           {"Link  L", share_link, 3, 1, -1},
    {"Generate  G", generate, 4, 0, -1},   {"Seed  E", ask_seed, 4, 1, -1},
    {"-", easier, 5, 0, 0},                {"+", harder, 5, 0, 1},
    {"Pack  K", toggle_pack_view, 5, 1, -1},
    {"Help  ?", show_help, 6, 0, -1},      {"Quit  Q", quit, 6, 1, -1},
};
// The pack view's: the pack's own actions, and back to the maze.
const Button pack_buttons[] = {
    {"Add  A", pack_add_maze, 0, 0, -1},   {"Remove  X", pack_remove_maze, 0, 1, -1},
    {"Earlier  [", pack_earlier, 1, 0, -1}, {"Later  ]", pack_later, 1, 1, -1},
    {"Edit  E", pack_edit, 2, 0, -1},      {"Play  P", pack_play, 2, 1, -1},
    {"Save  S", pack_ask_folder, 3, 0, -1}, {"Link  L", pack_share, 3, 1, -1},
    {"Fill  F", pack_fill, 4, 0, -1},      {"Back  K", toggle_pack_view, 4, 1, -1},
    {"-", easier, 5, 0, 0},                {"+", harder, 5, 0, 1},
    {"Help  ?", show_help, 6, 0, -1},      {"Quit  Q", quit, 6, 1, -1},
};
constexpr int button_count = sizeof buttons / sizeof buttons[0];
constexpr int pack_button_count = sizeof pack_buttons / sizeof pack_buttons[0];
const Button* shown_buttons() { return state.pack_view ? pack_buttons : buttons; }
int shown_button_count() { return state.pack_view ? pack_button_count : button_count; }
constexpr const char* tool_labels[tool_count] = {"wall", "floor", "start", "goal"};

int button_left(const Button& b) {
  return button_column_left[b.column] + (b.half == 1 ? half_button_width + half_button_gap : 0);
}
int button_top(const Button& b) { return buttons_top + b.row * button_pitch_y; }
int button_width(const Button& b) { return b.half < 0 ? panel_button_width : half_button_width; }

int button_at(int x, int y) {
  for (int i = 0; i < shown_button_count(); ++i) {
    const Button& b = shown_buttons()[i];
    if (inside_box(button_left(b), button_top(b), button_width(b), panel_button_height, x, y)) return i;
  }
  return -1;
}

int tool_at(int x, int y) {
  for (int i = 0; i < tool_count; ++i) {
    if (inside_box(tool_left + i * tool_pitch, tools_top, cell_size, cell_size, x, y)) return i;
  }
  return -1;
}

bool in_maze(int x, int y) { return x >= 0 && y >= 0 && x < maze_width && y < editor_height; }

int thumb_x(int i) { return thumb_left + (i % 3) * thumb_pitch_x; }
int thumb_y(int i) { return thumb_top + (i / 3) * thumb_pitch_y; }

// The pack's picture under (x, y), or -1.
int thumb_at(int x, int y) {
  for (int i = 0; i < static_cast<int>(state.pack.mazes.size()); ++i) {
    if (inside_box(thumb_x(i), thumb_y(i), thumb_width, thumb_height, x, y)) return i;
  }
  return -1;
}

// ---- the lower panel: the difficulty, then the message, paged when it is longer than its lines ----

std::string difficulty_words() {
  return "Difficulty " + std::to_string(state.difficulty) +
         (state.seeded ? ", seed " + std::to_string(state.last_seed) : " (- +)");
}

struct MessageArea {
  int top;
  int lines;                        // the lines it has room for
  std::vector<std::string> text;    // the message, broken into the panel's lines
  int per_page;                     // lines of the message a page shows: one fewer when there are pages
  int pages;
};

MessageArea message_area() {
  MessageArea area;
  area.top = difficulty_top + static_cast<int>(wrap_text(difficulty_words(), text_columns).size()) * line_pitch + 2;
  const int bottom = state.prompt == Prompt::None ? editor_height : prompt_top;
  area.lines = std::max(2, (bottom - area.top) / line_pitch);
  area.text = wrap_text(state.message, text_columns);
  const int count = static_cast<int>(area.text.size());
  area.per_page = count <= area.lines ? area.lines : area.lines - 1;
  area.pages = count <= area.lines ? 1 : (count + area.per_page - 1) / area.per_page;
  return area;
}

// The next or the previous page of a long message, round from the last to the first.
void turn_message_page(int by) {
  const int pages = message_area().pages;
  state.message_page = ((state.message_page + by) % pages + pages) % pages;
}

bool in_message_area(int x, int y) {
  return x >= panel_left && x < editor_width && y >= message_area().top &&
         y < (state.prompt == Prompt::None ? editor_height : prompt_top);
}

// A name as long as `columns` at most: a longer one keeps its start and its end.
std::string fitted_name(const std::string& name, std::size_t columns) {
  if (name.size() <= columns) return name;
  const std::size_t head = (columns - 3) / 2;
  return name.substr(0, head) + "..." + name.substr(name.size() - (columns - 3 - head));
}

// ---- painting ----

void paint_at(int x, int y) {
  if (in_maze(x, y)) paint_cell(state.editing, x / cell_size, y / cell_size, state.painting_with);
}

// Every cell on the way from where the stroke painted last to (x, y): a quick drag leaves no gaps.
void paint_to(int x, int y) {
  const int dx = x - state.last_x, dy = y - state.last_y;
  const int steps = std::max(std::abs(dx), std::abs(dy)) / (cell_size / 4) + 1;
  for (int i = 1; i <= steps; ++i) paint_at(state.last_x + dx * i / steps, state.last_y + dy * i / steps);
  state.last_x = x;
  state.last_y = y;
}

// ---- the prompt for a file name ----

char typed_char(const SDL_keysym& key) {
  const bool shift = (key.mod & KMOD_SHIFT) != 0;
  if (key.sym >= SDLK_a && key.sym <= SDLK_z) {
    const char c = static_cast<char>('a' + (key.sym - SDLK_a));
    return shift ? static_cast<char>(c - 'a' + 'A') : c;
  }
  if (key.sym == SDLK_3 && shift) return '#';
  if (key.sym >= SDLK_0 && key.sym <= SDLK_9) return static_cast<char>('0' + (key.sym - SDLK_0));
  switch (key.sym) {
    case SDLK_PERIOD: return '.';
    case SDLK_SLASH: return '/';
    case SDLK_MINUS: return shift ? '_' : '-';
    case SDLK_UNDERSCORE: return '_';
    case SDLK_HASH: return '#';
    case SDLK_COLON: return ':';
    case SDLK_SEMICOLON: return shift ? ':' : 0;
    default: return 0;
  }
}

// Y saves over the other file, N or Esc leaves it as it is.
void replace_key(const SDL_keysym& key) {
  if (key.sym == SDLK_y) {
    state.prompt = Prompt::None;
    save_to(state.replacing, true);
  } else if (key.sym == SDLK_n || key.sym == SDLK_ESCAPE) {
    state.prompt = Prompt::None;
    say("Not saved: " + base_name(state.replacing) + " is left as it was", Ink::Dim);
  }
}

std::size_t typed_limit_of(Prompt prompt) { return prompt == Prompt::Open ? link_limit : typed_limit; }

// Ctrl-V in a prompt, taken as it is pressed (the Ctrl may be let go before the V): the
// clipboard's printable characters, the spaces at its ends left out.
void paste_key(const SDL_keysym& key) {
  if (key.sym != SDLK_v || (key.mod & KMOD_CTRL) == 0 || state.prompt == Prompt::None || state.prompt == Prompt::Replace ||
      state.prompt == Prompt::ReplacePack || state.prompt == Prompt::Quit) {
    return;
  }
  state.pasted = true;
  std::string pasted;
  if (!host_clipboard_text(pasted)) {
    say("Nothing to paste: the clipboard holds no text", Ink::Dim);
    return;
  }
  const std::size_t first = pasted.find_first_not_of(" \t\r\n");
  const std::size_t last = pasted.find_last_not_of(" \t\r\n");
  const std::size_t limit = typed_limit_of(state.prompt);
  for (std::size_t i = first; first != std::string::npos && i <= last && state.typed.size() < limit; ++i) {
    if (pasted[i] >= first_glyph && pasted[i] <= last_glyph) state.typed += pasted[i];
  }
}

// Y writes the pack into a folder that holds other files, N or Esc leaves it.
void replace_pack_key(const SDL_keysym& key) {
  if (key.sym == SDLK_y) {
    state.prompt = Prompt::None;
    save_pack_to(state.pack_target, true);
  } else if (key.sym == SDLK_n || key.sym == SDLK_ESCAPE) {
    state.prompt = Prompt::None;
    say("Pack not saved: " + base_name(state.pack_target) + " is left as it was", Ink::Dim);
  }
}

void prompt_key(const SDL_keysym& key) {
  if (state.prompt == Prompt::Replace) {
    replace_key(key);
    return;
  }
  if (state.prompt == Prompt::ReplacePack) {
    replace_pack_key(key);
    return;
  }
  if (state.prompt == Prompt::Quit) {
    if (key.sym == SDLK_y) end_process();
    if (key.sym == SDLK_n || key.sym == SDLK_ESCAPE) {
      state.prompt = Prompt::None;
      say("Not quit", Ink::Dim);
    }
    return;
  }
  switch (key.sym) {
    case SDLK_ESCAPE:
      state.prompt = Prompt::None;
      return;
    case SDLK_BACKSPACE:
      if (!state.typed.empty()) state.typed.pop_back();
      return;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: {
      const Prompt prompt = state.prompt;
      state.prompt = Prompt::None;
      if (state.typed.empty()) return;
      std::string fragment;
      if (prompt == Prompt::Seed) generate_from_typed();
      else if (prompt == Prompt::PackFolder) save_pack_to(full_path(state.typed), false);
      else if (prompt == Prompt::Open && names_link(state.typed, fragment)) open_link(fragment);
      else if (prompt == Prompt::Open) open_from(full_path(state.typed));
      else save_to(full_path(state.typed), false);
      return;
    }
    default: break;
  }
  if (key.sym == SDLK_v && state.pasted) {
    state.pasted = false;   // the release of Ctrl-V's V types nothing
    return;
  }
  const char c = typed_char(key);
  if (state.prompt == Prompt::Seed && (c < '0' || c > '9')) return;
  if (c != 0 && state.typed.size() < typed_limit_of(state.prompt)) state.typed += c;
}

// The pack view's keys: 1 to 9 choose a maze of the pack, the rest as its buttons say.
void pack_key(const SDL_keysym& key) {
  if (key.sym >= SDLK_1 && key.sym <= SDLK_9) {
    pack_choose(key.sym - SDLK_1);
    return;
  }
  switch (key.sym) {
    case SDLK_a: pack_add_maze(); break;
    case SDLK_x:
    case SDLK_DELETE: pack_remove_maze(); break;
    case SDLK_LEFTBRACKET:
    case SDLK_LEFT: pack_earlier(); break;
    case SDLK_RIGHTBRACKET:
    case SDLK_RIGHT: pack_later(); break;
    case SDLK_e:
    case SDLK_RETURN: pack_edit(); break;
    case SDLK_p: pack_play(); break;
    case SDLK_s: pack_ask_folder(); break;
    case SDLK_l: pack_share(); break;
    case SDLK_f: pack_fill(); break;
    case SDLK_k:
    case SDLK_ESCAPE: toggle_pack_view(); break;
    case SDLK_PLUS:
    case SDLK_EQUALS:
    case SDLK_KP_PLUS: change_difficulty(1); break;
    case SDLK_MINUS:
    case SDLK_KP_MINUS: change_difficulty(-1); break;
    default: break;
  }
}

void key(const SDL_keysym& key) {
  if (state.prompt != Prompt::None) {
    prompt_key(key);
    return;
  }
  if (state.help) {
    state.help = false;
    return;
  }
  if (key.sym == SDLK_F1 || key.sym == SDLK_QUESTION || (key.sym == SDLK_SLASH && (key.mod & KMOD_SHIFT) != 0)) {
    state.help = true;
    return;
  }
  if (key.sym == SDLK_q) {
    quit();
    return;
  }
  if (key.sym == SDLK_PAGEDOWN || key.sym == SDLK_PAGEUP) {
    turn_message_page(key.sym == SDLK_PAGEDOWN ? 1 : -1);
    return;
  }
  if (state.pack_view) {
    pack_key(key);
    return;
  }
  if (key.sym >= SDLK_1 && key.sym < SDLK_1 + tool_count) {
    state.tool = static_cast<Tool>(key.sym - SDLK_1);
    return;
  }
  switch (key.sym) {
    case SDLK_u: undo(); break;
    case SDLK_r: redo(); break;
    case SDLK_o: open_file(); break;
    case SDLK_s: save_file(); break;
    case SDLK_a: save_file_as(); break;
    case SDLK_n: new_file(); break;
    case SDLK_p: play(); break;
    case SDLK_g: generate(); break;
    case SDLK_l: share_link(); break;
    case SDLK_k: toggle_pack_view(); break;
    case SDLK_e: ask_seed(); break;
    case SDLK_PLUS:
    case SDLK_EQUALS:
    case SDLK_KP_PLUS: change_difficulty(1); break;
    case SDLK_MINUS:
    case SDLK_KP_MINUS: change_difficulty(-1); break;
    default: break;
  }
}

// ---- the page's requests ----

void host_request(const HostRequest& request) {
  switch (request.kind) {
    case HostRequest::Generate:
      state.difficulty = std::min(9, std::max(1, request.difficulty));
      state.seed = request.seed;
      generate();
      break;
    case HostRequest::CopyLink: share_link(); break;
    case HostRequest::Download: {
      const std::string name = state.file.empty() ? default_level_name : base_name(state.file);
      host_download(name, maze_text(state.editing.maze));
      state.editing.unsaved = false;
      say("Downloaded " + name, Ink::Good);
      break;
    }
    case HostRequest::OpenText: {
      Maze maze;
      std::string message;
      if (maze_from_level_text(request.text, maze, message)) {
        replace_maze(state.editing, maze);
        say("Opened" + (message.empty() ? std::string() : ": " + message), Ink::Good);
      } else {
        say("Open failed: " + message, Ink::Bad);
      }
      break;
    }
    case HostRequest::None: break;
  }
}

// ---- the live check: made again whenever the maze differs from the one it was made for ----

bool same_maze(const Maze& a, const Maze& b) {
  return a.cells == b.cells && a.start_column == b.start_column && a.start_row == b.start_row;
}

// The host hears of every change as soon as an event has made it, so that a quit request
// right behind it (which ends the process as it is taken) loses none of it.
void keep_if_changed() {
  if (state.editing.unsaved && state.file_maze_known && same_maze(state.editing.maze, state.file_maze)) {
    state.editing.unsaved = false;   // undone or painted back to what the file holds
  }
  if (state.kept_made && same_maze(state.kept, state.editing.maze) && state.kept_file == state.file &&
      state.kept_unsaved == state.editing.unsaved) {
    return;
  }
  host_keep_maze(state.file, maze_text(state.editing.maze), state.editing.unsaved);
  state.kept = state.editing.maze;
  state.kept_file = state.file;
  state.kept_unsaved = state.editing.unsaved;
  state.kept_made = true;
}

void check_if_changed() {
  if (!state.check_made || !same_maze(state.checked, state.editing.maze)) {
    state.check = check_maze(state.editing.maze);
    state.checked = state.editing.maze;
    state.check_made = true;
  }
}

// ---- drawing ----

void draw_text(int x, int y, const std::string& text, Ink ink) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int c = static_cast<unsigned char>(text[i]);
    if (c < first_glyph || c > last_glyph) continue;
    const SDL_Rect glyph{static_cast<Sint16>((c - first_glyph) * glyph_width), static_cast<Sint16>(static_cast<int>(ink) * glyph_height),
                         glyph_width, glyph_height};
    draw_image(x + static_cast<int>(i) * glyph_width, y, lettering, screen, &glyph);
  }
}

// Text broken into lines of the panel's width, at most `lines` of them.
void draw_wrapped(int y, const std::string& text, Ink ink, int lines) {
  const std::vector<std::string> wrapped = wrap_text(text, text_columns);
  for (int line = 0; line < lines && line < static_cast<int>(wrapped.size()); ++line) {
    draw_text(text_left, y + line * line_pitch, wrapped[line], ink);
  }
}

const SDL_Rect& mark_frame(Mark mark) {
  static const SDL_Rect frames[mark_count] = {{0, 0, cell_size, cell_size},
                                              {cell_size, 0, cell_size, cell_size},
                                              {2 * cell_size, 0, cell_size, cell_size},
                                              {3 * cell_size, 0, cell_size, cell_size}};
  return frames[static_cast<int>(mark)];
}

int block_of(CellKind kind) {
  return kind == Wall ? 1 : kind == Goal ? 2 : 0;
}

void draw_cell(int x, int y, CellKind kind) {
  draw_image(x, y, blocks, screen, &block_frames[block_of(kind)]);
  if (kind == Start) draw_image(x + player_inset, y + player_inset, player, screen, nullptr);
}

void fill(int x, int y, int w, int h, std::uint32_t rgb) {
  SDL_Rect box{static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(w), static_cast<Uint16>(h)};
  SDL_FillRect(screen, &box, SDL_MapRGB(screen->format, (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
}

// The pack's small pictures, three by three, the chosen one framed; the free places dim.
void draw_pack() {
  constexpr std::uint32_t backdrop = 0x0E0C1E, free_place = 0x1C1934, frame = 0xFFB03A;
  constexpr std::uint32_t cell_rgb[] = {0x2A2548, 0x8E82B8, 0xFFB03A, 0x60E8CC};   // floor, wall, start, goal
  fill(0, 0, maze_width, editor_height, backdrop);
  for (int i = 0; i < static_cast<int>(max_pack_mazes); ++i) {
    const int x = thumb_x(i), y = thumb_y(i);
    const bool held = i < static_cast<int>(state.pack.mazes.size());
    if (held && i == state.pack.chosen) {
      fill(x - thumb_frame, y - thumb_frame, thumb_width + 2 * thumb_frame, thumb_height + 2 * thumb_frame, frame);
    }
    draw_text(x, y + thumb_height + 6, std::to_string(i + 1) + (held ? "" : "  (free)"), held ? Ink::Plain : Ink::Dim);
    if (!held) {
      fill(x, y, thumb_width, thumb_height, free_place);
      continue;
    }
    const Maze& maze = state.pack.mazes[i];
    for (int cell = 0; cell < level_cell_count; ++cell) {
      const CellKind kind = maze.cells[cell];
      const int shade = kind == Wall ? 1 : kind == Start ? 2 : kind == Goal ? 3 : 0;
      fill(x + cell % level_columns * thumb_cell, y + cell / level_columns * thumb_cell, thumb_cell, thumb_cell,
           cell_rgb[shade]);
    }
  }
}

void draw_edited_maze();

// Every key, over the maze.
void draw_help() {
  static const char* const lines[] = {
      "Keys (any key or click closes this)",
      "",
      "Left button  paint with the tool",
      "Right button paint floor",
      "1 2 3 4      wall, floor, start, goal",
      "PgDn PgUp    page a long message (or click it)",
      "U  R         undo, redo",
      "O            open a file or a link",
      "S  A         save, save as",
      "Ctrl-V       paste into a name or link",
      "N            a new maze",
      "G  E         generate, type a seed",
      "-  +         the difficulty",
      "P            play the maze in the game",
      "L            copy the level link",
      "K            the pack: A add, X remove,",
      "             [ ] move, E edit, P play,",
      "             S save a folder, L link,",
      "             F fill, K back",
      "Q            quit (asks if unsaved)",
      "F1  ?        this help",
  };
  constexpr int left = 60, top = 36, pitch = 19;
  fill(left - 20, top - 16, maze_width - 2 * (left - 20), editor_height - 2 * (top - 16), 0x0E0C1E);
  for (std::size_t i = 0; i < sizeof lines / sizeof lines[0]; ++i) {
    draw_text(left, top + static_cast<int>(i) * pitch, lines[i], i == 0 ? Ink::Good : Ink::Plain);
  }
}

void draw_maze() {
  if (state.pack_view) {
    draw_pack();
  } else {
    draw_edited_maze();
  }
  if (state.help) draw_help();
}

void draw_edited_maze() {
  const Maze& maze = state.editing.maze;
  for (int i = 0; i < level_cell_count; ++i) {
    const int x = i % level_columns * cell_size, y = i / level_columns * cell_size;
    draw_cell(x, y, maze.cells[i]);
    if (state.check.unreached[i]) draw_image(x, y, marks, screen, &mark_frame(Mark::Unreached));
  }
  for (int cell : state.check.analysis.cell_way) {
    if (maze.cells[cell] == Floor) {
      draw_image(cell % level_columns * cell_size, cell / level_columns * cell_size, marks, screen, &mark_frame(Mark::Way));
    }
  }
  // Where the way is pinched to a corner: both cells ringed.
  for (int cell : {state.check.level.pinch_inside, state.check.level.pinch_beyond}) {
    if (cell >= 0) draw_image(cell % level_columns * cell_size, cell / level_columns * cell_size, marks, screen, &mark_frame(Mark::Pinch));
  }
  if (in_maze(state.pointer_x, state.pointer_y)) {
    draw_image(state.pointer_x / cell_size * cell_size, state.pointer_y / cell_size * cell_size, marks, screen,
               &mark_frame(Mark::Chosen));
  }
}

void draw_message() {
  const MessageArea area = message_area();
  state.message_page = std::min(state.message_page, area.pages - 1);
  const int first = state.message_page * area.per_page;
  for (int i = 0; i < area.per_page && first + i < static_cast<int>(area.text.size()); ++i) {
    draw_text(text_left, area.top + i * line_pitch, area.text[first + i], state.message_ink);
  }
  if (area.pages > 1) {
    draw_text(text_left, area.top + area.per_page * line_pitch,
              "PgDn or click: " + std::to_string(state.message_page + 1) + " of " + std::to_string(area.pages), Ink::Dim);
  }
}

void draw_panel() {
  draw_image(panel_left, 0, panel, screen, nullptr);
  draw_text(text_left, file_line_top, fitted_name(shown_name(), text_columns - 2) + (state.editing.unsaved ? " *" : ""),
            Ink::Plain);
  for (int i = 0; i < tool_count; ++i) {
    const int x = tool_left + i * tool_pitch;
    draw_cell(x, tools_top, tool_cell(static_cast<Tool>(i)));
    if (static_cast<int>(state.tool) == i) draw_image(x, tools_top, marks, screen, &mark_frame(Mark::Chosen));
    const std::string label = tool_labels[i];
    const Ink ink = static_cast<int>(state.tool) == i ? Ink::Plain : Ink::Dim;
    draw_text(x + (cell_size - static_cast<int>(label.size()) * glyph_width) / 2, tool_label_top, label, ink);
    draw_text(tool_key_left + i * tool_pitch, tool_key_top, std::to_string(i + 1), ink);   // the tool's key
  }
  for (int i = 0; i < shown_button_count(); ++i) {
    const Button& b = shown_buttons()[i];
    const SDL_Rect frame{static_cast<Sint16>(b.half < 0 ? 0 : panel_button_width),
                         static_cast<Sint16>(state.pressed == i ? panel_button_height : 0),
                         static_cast<Uint16>(button_width(b)), panel_button_height};
    draw_image(button_left(b), button_top(b), panel_buttons, screen, &frame);
    const std::string label = b.label;
    draw_text(button_left(b) + (button_width(b) - static_cast<int>(label.size()) * glyph_width) / 2,
              button_top(b) + button_label_top, label, Ink::Plain);
  }
  std::vector<CheckLine> report = check_report(state.check);
  if (state.pack_view) {
    const int held = static_cast<int>(state.pack.mazes.size());
    report = {{"Pack: " + std::to_string(held) + " of 9 mazes", Ink::Plain},
              {held > 0 ? "Chosen: maze " + std::to_string(state.pack.chosen + 1) : "A adds the editor's maze", Ink::Dim},
              {"Click or 1-9: choose", Ink::Dim},
              {"Play: from the chosen on", Ink::Dim},
              {"Save: level1.txt... in", Ink::Dim},
              {"a folder", Ink::Dim},
              {"Fill: 1 to difficulty", Ink::Dim}};
  }
  for (std::size_t i = 0; i < report.size() && i < static_cast<std::size_t>(report_lines); ++i) {
    draw_text(text_left, report_top + static_cast<int>(i) * line_pitch, report[i].text, report[i].ink);
  }
  draw_wrapped(difficulty_top, difficulty_words(), Ink::Dim, 2);
  draw_message();
  const std::size_t name_columns = text_columns - 12;   // room for the question round the name
  if (state.prompt == Prompt::Replace) {
    draw_wrapped(prompt_top, "Replace " + fitted_name(base_name(state.replacing), name_columns) + "? (Y/N)", Ink::Plain,
                 prompt_lines);
  } else if (state.prompt == Prompt::ReplacePack) {
    draw_wrapped(prompt_top, "Write into " + fitted_name(base_name(state.pack_target), name_columns) + "? (Y/N)",
                 Ink::Plain, prompt_lines);
  } else if (state.prompt == Prompt::Quit) {
    draw_wrapped(prompt_top, "Quit with unsaved changes? (Y/N)", Ink::Plain, prompt_lines);
  } else if (state.prompt != Prompt::None) {
    const char* asked = state.prompt == Prompt::Open         ? "Open (Enter; Esc: cancel):"
                        : state.prompt == Prompt::Seed       ? "Seed (Enter; Esc: cancel):"
                        : state.prompt == Prompt::PackFolder ? "Pack folder (Enter, Esc):"
                                                             : "Save as (Enter, Esc):";
    draw_text(text_left, prompt_top, asked, Ink::Dim);
    const std::string shown = state.typed + "_";
    const std::size_t from = shown.size() > static_cast<std::size_t>(text_columns) ? shown.size() - text_columns : 0;
    draw_text(text_left, prompt_top + line_pitch, shown.substr(from), Ink::Plain);
  }
}

// ---- one event ----

void handle_event() {
  switch (event.type) {
    case SDL_MOUSEMOTION:
      state.pointer_x = event.motion.x;
      state.pointer_y = event.motion.y;
      if (state.painting) {
        for (std::size_t i = 0; i < merged_motion.count; ++i) paint_to(merged_motion.points[i].x, merged_motion.points[i].y);
      }
      break;
    case SDL_MOUSEBUTTONDOWN: {
      const int x = event.button.x, y = event.button.y;
      if (state.help) {
        state.help = false;   // the click that closes the help does nothing else
        break;
      }
      state.pointer_x = x;
      state.pointer_y = y;
      if (in_maze(x, y) && state.pack_view) {
        if (state.prompt == Prompt::None) pack_choose(thumb_at(x, y));
      } else if (in_maze(x, y) && state.prompt == Prompt::None) {
        // The right button rubs out: it paints floor whatever the tool.
        state.painting = true;
        state.painting_with = event.button.button == SDL_BUTTON_RIGHT ? Tool::Floor : state.tool;
        begin_stroke(state.editing);
        state.last_x = x;
        state.last_y = y;
        paint_at(x, y);
      } else if (tool_at(x, y) >= 0) {
        state.tool = static_cast<Tool>(tool_at(x, y));
      } else if (in_message_area(x, y)) {
        // A click turns a long message's page, the wheel scrolls it either way.
        turn_message_page(event.button.button == SDL_BUTTON_WHEELUP ? -1 : 1);
      } else {
        state.pressed = button_at(x, y);
      }
      break;
    }
    case SDL_MOUSEBUTTONUP: {
      const int x = event.button.x, y = event.button.y;
      if (state.painting) {
        paint_to(x, y);
        end_stroke(state.editing);
        state.painting = false;
      } else if (state.pressed >= 0 && state.pressed == button_at(x, y) && state.prompt == Prompt::None) {
        state.pressed = -1;
        shown_buttons()[button_at(x, y)].action();
      }
      state.pressed = -1;
      break;
    }
    case SDL_KEYDOWN:
      paste_key(event.key.keysym);
      break;
    case SDL_KEYUP:
      key(event.key.keysym);
      break;
    default:
      break;
  }
}

}  // namespace

void load_editor_pictures() {
  for (SDL_Surface** slot : {&lettering, &panel, &panel_buttons, &marks}) {
    platform_free_picture(*slot);
    *slot = nullptr;
  }
  lettering = load_image(lettering_file);
  panel = load_image(panel_file);
  panel_buttons = load_image(panel_buttons_file);
  marks = load_image(marks_file);
}

bool open_editor_display() { return set_editor_mode(); }

void start_editor(const std::string& user_folder, const std::string& file) {
  state = Screen{};
  state.user_folder = user_folder;
  // G draws a new seed each time, counting on from one the clock gives.
  state.seed = static_cast<std::uint64_t>(std::time(nullptr)) % seed_range;
  state.file = full_path(file.empty() ? default_level_name : file);
  host_begin_session();
  begin_editing(state.editing, new_maze());
  std::string text, fragment, message, note;
  bool unsaved = false;
  Maze maze;
  if (names_link(file, fragment)) {
    // A link given opens as a maze of no file; one the checker refuses opens nothing.
    unname();
    std::vector<Maze> mazes;
    if (mazes_of_link(fragment, mazes, message)) {
      begin_editing(state.editing, mazes.front());
      state.editing.unsaved = true;
      take_pack(mazes);
      say(opened_link_words(mazes), Ink::Good);
    } else {
      say("Not opened: " + message, Ink::Bad);
    }
  } else if (file.empty() && host_opened_link(fragment)) {
    if (maze_of_link(fragment, maze, message)) {
      begin_editing(state.editing, maze);
      state.editing.unsaved = true;
      say("Opened from the link" + (message.empty() ? "" : ": " + message), Ink::Good);
    } else {
      say("The link is no maze: " + message, Ink::Bad);
    }
  } else {
    FileIdentity opened;
    if (open_maze_file(state.file, maze, message, &opened)) {
      begin_editing(state.editing, maze);
      state.identity = opened;
      know_file_maze();
      say("Opened " + base_name(state.file) + (message.empty() ? "" : ": " + message), Ink::Good);
    } else if (!opened.exists) {
      if (!file.empty()) say("A new maze for " + base_name(state.file) + " (" + message + ")", Ink::Dim);
    } else {
      // Something is there that is no level: it is never written over unasked.
      unname();
      say("Left as it is: " + message + ". S asks for a name", Ink::Bad);
    }
    // What an earlier session kept goes over the file's maze, one undo away from it.
    if (!state.file.empty()) {
      const bool kept = host_kept_maze(state.file, text, unsaved, note);
      if (kept && maze_from_level_text(text, maze, message) && !same_maze(maze, state.editing.maze)) {
        replace_maze(state.editing, maze);
        state.editing.unsaved = unsaved;
        say("The maze kept from your last session (undo: the file's)" + (note.empty() ? "" : ". " + note), Ink::Dim);
      } else if (!note.empty()) {
        say(note, Ink::Dim);
      }
    }
  }
  keep_if_changed();
  check_if_changed();
}

void run_editor() {
  for (;;) {
    HostRequest request;
    if (host_take_request(request)) {
      host_request(request);
      keep_if_changed();
    }
    // Every event that waits, in order (a quit request ends the process in take_event); after
    // one that played the maze, the editor draws its own frame before it takes another.
    const long plays = state.plays;
    for (int taken = 0; taken < frame_event_limit && state.plays == plays && take_event(); ++taken) {
      handle_event();
      keep_if_changed();
    }
    check_if_changed();
    draw_maze();
    draw_panel();
    present_frame();
  }
}

const Editing& editor_editing() { return state.editing; }
const LiveCheck& editor_check() { return state.check; }
Tool editor_tool() { return state.tool; }
const std::string& editor_file() { return state.file; }
const std::string& editor_message() { return state.message; }
const Pack& editor_pack() { return state.pack; }
