// How SDL 1.2 over SDL 2 presents the frames: chosen once, before SDL comes up.
#pragma once

// Called before SDL_Init. Where SDL 1.2 is the layer over SDL 2, every SDL_Flip goes through
// an SDL 2 renderer; on a machine without a GPU for its GL, that renderer is a software GL
// (Mesa's llvmpipe) drawing one textured picture about ninety times a second. There this
// asks SDL 2 for its own software renderer on a plain window framebuffer instead
// (SDL_RENDER_DRIVER=software and SDL_FRAMEBUFFER_ACCELERATION=0, which only together leave
// GL out): the same picture for a fraction of the CPU and memory, in a window and full screen
// alike. Where a GPU is present nothing is set, as its GL scales a full-screen picture on the
// GPU and the software renderer would scale it on the CPU. A value the user has set for either
// is kept. Classic SDL 1.2 reads neither; on the web and on Windows nothing is set.
void choose_presentation();

// True when this machine has a GPU device that its GL could open: a DRM render node in
// dri_folder ("/dev/dri") that this process may read and write. A GPU the process may not
// open is drawn in software anyway.
bool gpu_render_node_present(const char* dri_folder);
