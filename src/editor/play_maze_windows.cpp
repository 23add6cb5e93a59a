// The private working folder for a game run on the edited maze, and the run itself (Windows).
#include "editor/play_maze.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>

#include "common/play_folder.h"
#include "common/windows_text.h"
#include "maze/game_run.h"
#include "maze/maze.h"

namespace {

bool no_ending() { return true; }

// The sounds the game run plays, which the private Data takes from the game's Data.
const std::vector<std::wstring> played_sounds = {L"crash.wav", L"win.wav"};

// The folder of the run that is playing and the folder to go back to, for the exit: a quit
// request ends the process inside the game run, and the folder goes with it. Plain arrays:
// they outlive every destructor.
constexpr std::size_t folder_size = 32768;
wchar_t playing_folder[folder_size] = L"";
wchar_t return_folder[folder_size] = L"";

void remove_playing_folder_at_exit() {
  if (playing_folder[0] == L'\0') return;
  SetCurrentDirectoryW(return_folder);   // a folder that is some process's current one does not go
  remove_play_folder(playing_folder);
  playing_folder[0] = L'\0';
}

}  // namespace

bool play_maze(const Maze& maze, std::string& error) { return play_mazes({maze}, error); }

bool play_mazes(const std::vector<Maze>& mazes, std::string& error) {
  if (mazes.empty() || mazes.size() > static_cast<std::size_t>(last_level)) {
    error = "no maze to play";
    return false;
  }
  const DWORD n = GetCurrentDirectoryW(folder_size, return_folder);
  if (n == 0 || n >= folder_size) {
    error = windows_error("cannot tell the game's folder", GetLastError());
    return false;
  }
  std::wstring folder;
  if (!make_play_folder(std::wstring(return_folder) + L"\\Data", played_sounds, folder, error)) return false;
  bool made = folder.size() < folder_size;
  for (std::size_t i = 0; made && i < mazes.size(); ++i) {
    made = put_play_level(folder, static_cast<int>(i + 1), maze_text(mazes[i]), error);
  }
  if (!made) {
    if (error.empty()) error = "cannot make a folder to play in: its name is too long";
    remove_play_folder(folder);
    return false;
  }
  static const bool cleanup_registered = std::atexit(remove_playing_folder_at_exit) == 0;
  (void)cleanup_registered;
  std::wcscpy(playing_folder, folder.c_str());
  // Back to the working directory, and the folder gone, however the run ends.
  struct Return {
    ~Return() {
      if (!SetCurrentDirectoryW(return_folder)) std::fprintf(stderr, "orvandel-editor: cannot return to the game's folder\n");
      remove_play_folder(playing_folder);
      playing_folder[0] = L'\0';
    }
  } guard;
  if (!SetCurrentDirectoryW(folder.c_str())) {
    error = windows_error("cannot enter the folder to play in", GetLastError());
    return false;
  }
  run_game(no_ending);
  return true;
}
