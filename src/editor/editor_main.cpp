// orvandel-editor: the maze editor's entry. Start-up as the game's, then the editor's one screen.
//
//   orvandel-editor [--data DIR] [FILE | LINK]
//
// DIR is the folder that holds the game's Data (the working directory when not given); FILE is
// the level file to edit, looked up from the working directory the editor was started in
// (level1.txt there when not given). LINK is a level link, the page's full address or its `#`
// part: its maze opens as a maze of no file yet (a file of that name goes first). Exit status 1 on every way out, as the game's; 2 on a
// usage error.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "editor/editor_screen.h"
#include "editor/file_access.h"
#include "shell/assets.h"
#include "shell/startup.h"

namespace {

constexpr int usage_status = 2;

int usage() {
  std::fprintf(stderr, "usage: orvandel-editor [--data DIR] [FILE | LINK]\n");
  return usage_status;
}

}  // namespace

int main(int argc, char** argv) {
  std::string data_folder, file;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--data") == 0 && i + 1 < argc) {
      data_folder = argv[++i];
    } else if (argv[i][0] == '-' || !file.empty()) {
      return usage();
    } else {
      file = editor_path(argv[i]);
    }
  }
  const std::string here = working_folder();
  const std::string user_folder = here.empty() ? "." : here;
  if (!data_folder.empty() && chdir(data_folder.c_str()) != 0) {
    std::fprintf(stderr, "orvandel-editor: cannot enter %s: %s\n", data_folder.c_str(), std::strerror(errno));
    return 1;
  }
  if (!init_system_with_window(editor_width, editor_height)) {
    return 1;
  }
  load_assets();
  load_editor_pictures();
  if (!open_editor_display()) {
    return 1;
  }
  SDL_WM_SetCaption(editor_caption, nullptr);
  start_editor(user_folder, file);
  run_editor();
  return 1;
}
