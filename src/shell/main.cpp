// The program entry: start-up, the images, then the title menu, which never returns.
#include "screens/main_menu.h"
#include "shell/assets.h"
#include "shell/heap_settings.h"
#include "shell/startup.h"

int main(int, char**) {
  if (!init_system()) {
    return 1;
  }
  load_assets();
  release_free_heap_pages();
  run_main_menu();
}
