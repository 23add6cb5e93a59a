// The opening and ending slide shows: numbered pictures, one a screen, with a next button.
#pragma once

#include <SDL.h>

// The slide on show. Owned by the running show, which frees it on every way out: null
// outside a show.
extern SDL_Surface* slide_image;

// Where a slide show draws its next button over the slide at (0, 0).
constexpr int next_button_left = 250;
constexpr int next_button_top = 430;
constexpr int first_slide = 1;
constexpr int slide_limit = 100;   // slides 01 to 99: no three-digit name is ever tried
constexpr int slide_digits = 2;

// The opening show ("Data/hardcore01.tga" on), then the game run. True on every return;
// Esc returns at once without starting the game run.
bool run_intro_slides();

// The ending show ("Data/end01.tga" on). True on every return.
bool run_end_slides();
