// The ten images with their sprite sheets, and the one routine through which every picture is drawn.
#pragma once

#include <SDL.h>

#include <cstddef>

#include "common/cell.h"

// The one colour key of every picture: exactly magenta is transparent.
constexpr Uint8 colour_key_red = 255;
constexpr Uint8 colour_key_green = 0;
constexpr Uint8 colour_key_blue = 255;
constexpr Uint32 colour_key_rgb = Uint32{colour_key_red} << 16 | Uint32{colour_key_green} << 8 | colour_key_blue;

// The ten fixed images, in load order. Each is null when its file failed to load (a null
// image draws nothing). Loaded once by load_assets and kept for the life of the process.
extern SDL_Surface* bcMenu;          // main menu background
extern SDL_Surface* buttonsMenu;     // main menu button sheet
extern SDL_Surface* title;           // title picture
extern SDL_Surface* buttonsPresent;  // mode menu and slide show button sheet
extern SDL_Surface* blocks;          // floor, wall and goal blocks
extern SDL_Surface* player;          // player sprite
extern SDL_Surface* presentation;    // mode menu background
extern SDL_Surface* lifes;           // lives strip
extern SDL_Surface* ann;             // shown while an attempt waits to start
extern SDL_Surface* sound;           // sound icon sheet

// The ten image files in load order: the slot each fills and the file it is loaded from.
struct ImageFile {
  SDL_Surface** slot;
  const char* path;   // "Data/bcMenu.bmp", ...
};
constexpr int image_count = 10;
extern const ImageFile image_files[image_count];

// Frame tables, filled once by load_assets and never changed afterwards.
constexpr int button_frame_count = 4;
constexpr int sound_icon_frame_count = 2;
constexpr int block_frame_count = 3;
constexpr int lives_frame_count = 3;
constexpr int button_width = 103;
constexpr int button_height = 29;
constexpr int button_pitch = 30;        // one button picture every 30 rows of its sheet
constexpr int sound_icon_width = 16;
constexpr int sound_icon_height = 17;
constexpr int lives_width = 100;
constexpr int lives_height = 30;
extern SDL_Rect button_frames[button_frame_count];
extern SDL_Rect sound_icon_frames[sound_icon_frame_count];
extern SDL_Rect block_frames[block_frame_count];
extern SDL_Rect lives_frames[lives_frame_count];

// Loads an image file (BMP or TGA) and converts it once to the display's pixel format,
// with exactly magenta (255, 0, 255) as a run-length accelerated colour key. Needs an open
// display. Null when the file is missing, unreadable or cannot be converted. The caller owns it.
SDL_Surface* load_image(const char* path);

// Loads the ten images into their slots (a failure leaves its slot null and loading goes
// on) and fills the four frame tables. Runs once, after the window is open.
void load_assets();

// Blits image (or the frame of it, when frame is not null) with its top-left corner at
// (x, y) of target, each narrowed to 16 bits, clipped to the image and the target.
// A null image or target draws nothing; the result of the blit is ignored on purpose.
void draw_image(int x, int y, SDL_Surface* image, SDL_Surface* target, const SDL_Rect* frame);
