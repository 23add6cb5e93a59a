// The private working folder for a game run on the edited maze, and the run itself.
#include "editor/play_maze.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/level_files.h"
#include "maze/game_run.h"
#include "sound/audio.h"

namespace {

constexpr const char* play_folder_pattern = "/orvandel-play-XXXXXX";
// The sounds the game run plays, which the private Data links to.
constexpr const char* played_sounds[] = {crash_file, win_file};

bool no_ending() { return true; }

std::string temporary_folder() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp";
}

// "Data/crash.wav" -> "crash.wav"
const char* data_name(const char* data_path) { return std::strchr(data_path, '/') + 1; }

std::string current_folder() {
  char here[4096];
  return getcwd(here, sizeof here) != nullptr ? here : "";
}

// The folder of the run that is playing, for the exit: a quit request ends the process inside
// the game run, and the folder goes with it. A plain array: it outlives every destructor.
constexpr std::size_t folder_size = 4096;
char playing_folder[folder_size] = "";

void remove_play_folder(const std::string& folder) {
  for (const char* sound : played_sounds) unlink((folder + "/Data/" + data_name(sound)).c_str());
  for (int level = first_level; level <= last_level; ++level) {
    unlink((folder + "/Data/level" + std::to_string(level) + ".txt").c_str());
  }
  rmdir((folder + "/Data").c_str());
  rmdir(folder.c_str());
  if (folder == playing_folder) playing_folder[0] = '\0';
}

void remove_playing_folder_at_exit() {
  if (playing_folder[0] != '\0') remove_play_folder(playing_folder);
}

}  // namespace

bool play_maze(const Maze& maze, std::string& error) { return play_mazes({maze}, error); }

bool play_mazes(const std::vector<Maze>& mazes, std::string& error) {
  if (mazes.empty() || mazes.size() > static_cast<std::size_t>(last_level)) {
    error = "no maze to play";
    return false;
  }
  const std::string data = current_folder() + "/Data/";
  std::string folder = temporary_folder() + play_folder_pattern;
  if (data.size() == std::strlen("/Data/") || folder.size() >= folder_size || mkdtemp(&folder[0]) == nullptr) {
    error = std::string("cannot make a folder to play in: ") + std::strerror(errno);
    return false;
  }
  static const bool cleanup_registered = std::atexit(remove_playing_folder_at_exit) == 0;
  (void)cleanup_registered;
  std::strcpy(playing_folder, folder.c_str());
  std::string saved;
  bool made = mkdir((folder + "/Data").c_str(), 0700) == 0;
  for (std::size_t i = 0; made && i < mazes.size(); ++i) {
    made = save_maze_file(folder + "/Data/level" + std::to_string(i + 1) + ".txt", mazes[i], saved);
  }
  if (!made) {
    error = std::string("cannot make a folder to play in: ") + (saved.empty() ? std::strerror(errno) : saved.c_str());
    remove_play_folder(folder);
    return false;
  }
  for (const char* effect : played_sounds) {
    // A sound that cannot be linked is only silent.
    symlink((data + data_name(effect)).c_str(), (folder + "/Data/" + data_name(effect)).c_str());
  }
  // Back to the working directory, and the folder gone, however the run ends: an exception
  // of the tests' scripted events unwinds through it too.
  struct Return {
    int back;
    std::string folder;
    ~Return() {
      if (back >= 0) {
        if (fchdir(back) != 0) std::perror("orvandel-editor: cannot return to the game's folder");
        close(back);
      }
      remove_play_folder(folder);
    }
  } guard{open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC), folder};
  if (guard.back < 0 || chdir(folder.c_str()) != 0) {
    error = std::string("cannot enter the folder to play in: ") + std::strerror(errno);
    return false;
  }
  run_game(no_ending);
  return true;
}
