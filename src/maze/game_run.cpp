// The game run. (Stub: being written.)
#include "maze/game_run.h"

#include "screens/slide_show.h"

bool run_game() {
  run_end_slides();
  return true;
}
