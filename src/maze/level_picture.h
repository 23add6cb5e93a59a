// The level picture: the maze of the grid drawn once from the shell's block images.
#pragma once

#include <SDL.h>

// The maze of the current level drawn once, 640 × 480 in the pixel format of `screen`.
// Every successful load creates a new one and never frees the old: the game run owns it
// from the load until it leaves the level, and frees it then.
extern SDL_Surface* level_picture;

// Reads a level file as read_level does and, when it could be opened, draws level_picture.
// Works without a display: with `screen` null the picture gets 32-bit 0x00RRGGBB masks.
bool load_level(const char* file_name);
