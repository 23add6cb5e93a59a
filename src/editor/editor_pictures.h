// The editor's own pictures in Data: their files and sheet layouts, shared by the editor and the content generator.
#pragma once

// The lettering: one glyph for each printable ASCII character from ' ' (32) to '~' (126), left
// to right, each glyph_width × glyph_height; one row of the sheet per ink, top to bottom.
constexpr const char* lettering_file = "Data/editorLettering.bmp";
constexpr int glyph_width = 8;
constexpr int glyph_height = 16;
constexpr int first_glyph = 32;
constexpr int last_glyph = 126;
constexpr int glyph_count = last_glyph - first_glyph + 1;
enum class Ink { Plain = 0, Good = 1, Bad = 2, Dim = 3 };
constexpr int ink_count = 4;

// The panel beside the maze, drawn at (panel_left, 0): its background, and the button sheet:
// a normal and a pressed picture of panel_button_width × panel_button_height, one above the other.
constexpr const char* panel_file = "Data/editorPanel.bmp";
constexpr int panel_width = 240;
constexpr int panel_height = 480;
constexpr const char* panel_buttons_file = "Data/editorButtons.bmp";
constexpr int panel_button_width = 110;
constexpr int panel_button_height = 22;

// Marks over the maze, 40 × 40 frames side by side: the shortest way through a cell, a cell
// the start cannot reach, the frame around the chosen tool and the cell under the pointer.
constexpr const char* marks_file = "Data/editorMarks.bmp";
enum class Mark { Way = 0, Unreached = 1, Chosen = 2 };
constexpr int mark_count = 3;

constexpr int editor_picture_count = 4;   // the lettering, the panel, its buttons and the marks
