// The editor's one screen: the maze on the left, painted with the mouse, and the panel on the right with the
// tools, the buttons, the live check and the messages.
#pragma once

#include <string>

#include "editor/editing.h"
#include "editor/live_check.h"
#include "editor/pack.h"
#include "maze/level.h"

constexpr int editor_width = level_columns * cell_size + panel_width;   // the maze and the panel beside it
constexpr int editor_height = level_rows * cell_size;
constexpr int editor_depth = 32;
constexpr const char* editor_caption = "Orvandel editor";
constexpr const char* default_level_name = "level1.txt";

// Loads the editor's own pictures (editor/editor_pictures.h) beside the game's. Needs an open
// display; a picture that fails to load is simply not drawn.
void load_editor_pictures();

// Sets the editor's display mode (the maze and the panel); false when it is refused.
bool open_editor_display();

// Starts editing. `user_folder` is where names typed or given are looked up (the working
// directory the editor was started in); `file` names the level file: it is opened when it
// exists and is a level, else a new maze is made that saves to it. The host's kept maze or
// opened link, when there is one, goes before a file that was not named (`file` empty).
void start_editor(const std::string& user_folder, const std::string& file);

// Runs the editor's frames; returns only when the process ends (a quit request).
void run_editor();

// What the screen holds, for the tests.
const Editing& editor_editing();
const LiveCheck& editor_check();
Tool editor_tool();
const std::string& editor_file();      // the level file saved to, as a full path
const std::string& editor_message();   // the latest message of the panel, empty when none
const Pack& editor_pack();
