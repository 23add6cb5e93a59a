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
// a normal and a pressed picture of panel_button_width × panel_button_height, one above the
// other, and beside them at x panel_button_width the same of a half button (half_button_width
// wide), two of which fill the place of one with the gap between them.
constexpr const char* panel_file = "Data/editorPanel.bmp";
constexpr int panel_width = 240;
constexpr int panel_height = 480;
constexpr int panel_margin = 10;   // left and right of the panel's text
constexpr int panel_text_columns = (panel_width - 2 * panel_margin) / glyph_width;
constexpr const char* panel_buttons_file = "Data/editorButtons.bmp";
constexpr int panel_button_width = 110;
constexpr int panel_button_height = 20;
constexpr int half_button_gap = 6;
constexpr int half_button_width = (panel_button_width - half_button_gap) / 2;
constexpr int button_sheet_width = panel_button_width + half_button_width;

// Marks over the maze, 40 × 40 frames side by side: the shortest way through a cell, a cell
// the start cannot reach, the frame around the chosen tool and the cell under the pointer,
// and the warning ring round each of the two cells where the way is pinched to a corner.
constexpr const char* marks_file = "Data/editorMarks.bmp";
enum class Mark { Way = 0, Unreached = 1, Chosen = 2, Pinch = 3 };
constexpr int mark_count = 4;
constexpr int pinch_line = 3;   // the ring's width, inside the cell's edge

constexpr int editor_picture_count = 4;   // the lettering, the panel, its buttons and the marks
