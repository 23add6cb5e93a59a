// Loads the ten images and their frame tables, and draws pictures through the clipping blit.
#include "shell/assets.h"

#include <vector>

#include "common/data_folder.h"
#include "shell/image_check.h"
#include "shell/platform.h"

// Turns image files into surfaces ready for the display and blits them. load_assets walks
// image_files and stores each result of load_image through its slot pointer, so until it has run
// the image pointers are null and the frame tables all zero. The frames are computed from
// constants, not from the sheets' real sizes, so the tables are filled even when an image fails to
// load. draw_image later pairs a surface with one of these frames.
SDL_Surface* bcMenu = nullptr;
SDL_Surface* buttonsMenu = nullptr;
SDL_Surface* title = nullptr;
SDL_Surface* buttonsPresent = nullptr;
SDL_Surface* blocks = nullptr;
SDL_Surface* player = nullptr;
SDL_Surface* presentation = nullptr;
SDL_Surface* lifes = nullptr;
SDL_Surface* ann = nullptr;
SDL_Surface* sound = nullptr;

SDL_Rect button_frames[button_frame_count];
SDL_Rect sound_icon_frames[sound_icon_frame_count];
SDL_Rect block_frames[block_frame_count];
SDL_Rect lives_frames[lives_frame_count];

const ImageFile image_files[image_count] = {
    {&bcMenu, "Data/bcMenu.bmp"},
    {&buttonsMenu, "Data/buttonsMenu.bmp"},
    {&title, "Data/title.tga"},
    {&buttonsPresent, "Data/buttonsPresent.bmp"},
    {&blocks, "Data/blocks.bmp"},
    {&player, "Data/player.bmp"},
    {&presentation, "Data/presentation.tga"},
    {&lifes, "Data/lifes.bmp"},
    {&ann, "Data/ann.bmp"},
    {&sound, "Data/sound.bmp"},
};

namespace {

SDL_Rect frame_rect(int x, int y, int width, int height) {
  SDL_Rect rect;
  rect.x = static_cast<Sint16>(x);
  rect.y = static_cast<Sint16>(y);
  rect.w = static_cast<Uint16>(width);
  rect.h = static_cast<Uint16>(height);
  return rect;
}

}  // namespace

// The file is opened once: the bytes that passed the check are the bytes decoded.
SDL_Surface* load_image(const char* path) {
  std::vector<unsigned char> bytes;
  if (!read_checked_image(path, bytes)) {
    return nullptr;
  }
  SDL_Surface* loaded = platform_decode_picture(bytes.data(), bytes.size(), path);
  if (loaded == nullptr) {
    return nullptr;
  }
  SDL_Surface* converted = platform_prepare_picture(loaded, colour_key_rgb);
  // The decoded surface is only a stepping stone, freed whether or not the conversion worked; a
  // failed conversion then returns null.
  SDL_FreeSurface(loaded);
  return converted;
}

void load_assets() {
  for (const ImageFile& file : image_files) {
    *file.slot = load_image(file.path);
  }
  for (int i = 0; i < button_frame_count; ++i) {
    // The pitch is one row more than the height, so a spare row parts the buttons: frame 2 covers
    // rows 60 to 88 and row 89 is never drawn.
    button_frames[i] = frame_rect(0, button_pitch * i, button_width, button_height);
  }
  for (int i = 0; i < sound_icon_frame_count; ++i) {
    sound_icon_frames[i] = frame_rect(0, sound_icon_height * i, sound_icon_width, sound_icon_height);
  }
  for (int i = 0; i < block_frame_count; ++i) {
    // Blocks lie side by side, unlike the other sheets, whose frames are stacked downwards.
    block_frames[i] = frame_rect(cell_size * i, 0, cell_size, cell_size);
  }
  for (int i = 0; i < lives_frame_count; ++i) {
    lives_frames[i] = frame_rect(0, lives_height * i, lives_width, lives_height);
  }
}

void draw_image(int x, int y, SDL_Surface* image, SDL_Surface* target, const SDL_Rect* frame) {
  if (image == nullptr || target == nullptr) {
    return;
  }
  SDL_Rect destination;
  destination.x = static_cast<Sint16>(x);
  destination.y = static_cast<Sint16>(y);
  // SDL reads only the position of a destination rectangle; the size comes from the source.
  destination.w = 0;
  destination.h = 0;
  // The blit takes a mutable source rectangle; a copy keeps the frame table untouched.
  SDL_Rect source;
  if (frame != nullptr) {
    source = *frame;
  }
  // Without a frame, source is never set, so null is passed instead, which SDL takes as the whole
  // image.
  SDL_UpperBlit(image, frame != nullptr ? &source : nullptr, target, &destination);
}
