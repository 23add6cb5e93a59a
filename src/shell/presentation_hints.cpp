// The SDL 2 hints that keep GL out of presenting the frames where GL would be drawn in software.
#include "shell/presentation_hints.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr const char* render_node_prefix = "renderD";   // DRM's render nodes: renderD128, ...

}  // namespace

bool gpu_render_node_present(const char* folder) {
  DIR* nodes = opendir(folder);
  if (nodes == nullptr) return false;
  bool found = false;
  while (const dirent* entry = readdir(nodes)) {
    if (std::strncmp(entry->d_name, render_node_prefix, std::strlen(render_node_prefix)) != 0) continue;
    const std::string path = std::string(folder) + "/" + entry->d_name;
    if (access(path.c_str(), R_OK | W_OK) == 0) {
      found = true;
      break;
    }
  }
  closedir(nodes);
  return found;
}

void choose_presentation() {
#if defined(__unix__) && !defined(__EMSCRIPTEN__)
  if (gpu_render_node_present("/dev/dri")) return;
  // Without overwriting: a user's own value wins.
  setenv("SDL_RENDER_DRIVER", "software", 0);
  setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
#endif
}
