// The pictures of the game, grouped by where they are seen. Each writer throws on failure.
#pragma once

#include <string>

#include "content/canvas.h"

// The title menu's background: the title, the buttons and the sound icon are antialiased
// against it, as they are always drawn over it at fixed places.
Canvas make_menu_background();

// bcMenu.bmp (the scenery with the title's subtitle and ornament), title.tga (the lettering and
// its glow), buttonsMenu.bmp and sound.bmp.
void write_menu_pictures(const std::string& out_dir);
// blocks.bmp, player.bmp, lifes.bmp and ann.bmp.
void write_maze_pictures(const std::string& out_dir);
// The maze editor's lettering, panel, buttons and marks (editor/editor_pictures.h).
void write_editor_pictures(const std::string& out_dir);
// presentation.tga, buttonsPresent.bmp and the slides of the opening and ending shows; and in
// packs/N/ (N from 1 to 8) the pictures whose words name the count of halls, for a pack of N
// mazes played instead of the nine shipped levels: presentation.tga and hardcore03.tga. The
// game reads only Data's own files; whoever plays a pack of N puts those of packs/N/ in place
// of the shipped ones (a pack of nine is told as the shipped game).
void write_story_pictures(const std::string& out_dir);
// The folder of Data that holds the pack pictures, one folder a count within it.
constexpr const char* pack_pictures_dir = "packs";

// A 103 × 119 button sheet: four 103 × 29 pictures one every 30 rows (normal A, pressed A,
// normal B, pressed B), each antialiased against the given 103 × 29 background; the rows
// between the pictures are keyed. label_size_a sets the size of the first label (an arrow alone
// wants a larger one than a word).
Canvas make_button_sheet(const std::string& label_a, const std::string& label_b, const Canvas& under_a,
                         const Canvas& under_b, int label_size_a = 15);
