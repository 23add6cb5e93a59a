// orvandel-levels: the game on other levels, on Windows. The game itself reads no command line;
// this launcher beside it gives it other levels the way the Linux launcher's --levels does.
//
//   orvandel-levels FOLDER|FILE|LINK...
//
// Each FILE, each FOLDER's level1.txt, level2.txt, ... in turn (no gap), and each maze of each
// level LINK (its fragment "#..." or the page's whole address) become levels 1, 2, ... (at most
// 9). A folder dropped on the program in Explorer comes as its first argument.
//
// Every level file is read once, taken only when it is a regular file (no folder, pipe or
// device) of at most 64 KiB, and copied as a new file into a private folder made for the run
// under the user's temporary folder; each copy is then judged by the level checker's verdict
// (maze/level_verdict.h), and a level it does not pass is refused with the checker's words.
// The game plays the copies, so nothing changed after the check reaches it. The folder's Data
// holds the copies and, beside them, hard links to (or copies of) the game's own content; the
// game runs there, and the folder is removed when it ends, when the launcher's console is
// closed or Ctrl-C is pressed (which end the game too). Nothing in the game's folder or in the
// given folders is changed.
//
// Exit status: the game's own (always 1), or 1 with a message on standard error when a level
// is refused or the game's folder is incomplete; 2 on a usage error.
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/play_folder.h"
#include "common/windows_text.h"
#include "maze/level_link.h"
#include "maze/level_verdict.h"
#include "maze/maze.h"

namespace {

constexpr int max_levels = 9;
constexpr int usage_status = 2;

void say(const std::string& line) {
  std::fprintf(stderr, "orvandel-levels: %s\n", line.c_str());
  std::fflush(stderr);
}

// One level to play: the bytes of a file (named `shown`), or a maze of a link.
struct Level {
  std::string shown;
  std::string bytes;
};

// The bytes of a level file, read once: false, with `why`, when it is no regular file or is
// longer than longest_level_file.
bool read_level(const std::wstring& path, std::string& bytes, std::string& why) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      why = "is a folder, not a level file";
    } else {
      why = windows_error("cannot be read", code).substr(std::string("cannot be read: ").size());
      why = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ? "no such file" : "cannot be read: " + why;
    }
    return false;
  }
  BY_HANDLE_FILE_INFORMATION info;
  const DWORD type = GetFileType(file);
  if (type != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    CloseHandle(file);
    why = type == FILE_TYPE_PIPE ? "is a pipe, not a level file"
          : type == FILE_TYPE_CHAR ? "is a device, not a level file"
                                   : "is no regular file";
    return false;
  }
  bytes.assign(longest_level_file + 1, '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    DWORD n = 0;
    if (!ReadFile(file, &bytes[got], static_cast<DWORD>(bytes.size() - got), &n, nullptr) || n == 0) break;
    got += n;
  }
  CloseHandle(file);
  bytes.resize(got);
  if (bytes.size() > longest_level_file) {
    why = "is longer than " + std::to_string(longest_level_file) + " bytes";
    return false;
  }
  return true;
}

// The game running and its private folder, for the console's Ctrl-C and close, which come on
// a thread of their own.
HANDLE game_process = nullptr;
HANDLE finished = nullptr;   // set once the folder is gone

BOOL WINAPI on_console_event(DWORD) {
  if (game_process != nullptr) TerminateProcess(game_process, 1);
  // The main thread removes the folder once the game is gone; a closed console gives the
  // process a few seconds before it ends it.
  if (finished != nullptr) WaitForSingleObject(finished, 4000);
  return TRUE;
}

bool add_level(std::vector<Level>& levels, Level level) {
  if (static_cast<int>(levels.size()) == max_levels) {
    say("more than " + std::to_string(max_levels) + " levels given");
    return false;
  }
  levels.push_back(std::move(level));
  return true;
}

// The levels of one argument, in order; false, with a message, when it gives none.
bool levels_of(const std::wstring& given, std::vector<Level>& levels) {
  const std::string shown = narrow(given);
  const DWORD attributes = GetFileAttributesW(given.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES && given.find(L'#') != std::wstring::npos) {
    const LevelLink link = decode_level_link(narrow(given.substr(given.rfind(L'#'))));
    if (!link.ok) {
      say(shown + ": " + link.reason);
      return false;
    }
    for (std::size_t i = 0; i < link.mazes.size(); ++i) {
      if (!add_level(levels, Level{shown + " (maze " + std::to_string(i + 1) + ")", maze_text(link.mazes[i])})) return false;
    }
    return true;
  }
  std::vector<std::wstring> files;
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    const std::wstring folder = given + (given.back() == L'\\' || given.back() == L'/' ? L"" : L"\\");
    int found = 0;
    for (int n = 1; n <= max_levels; ++n) {
      const std::wstring file = folder + L"level" + std::to_wstring(n) + L".txt";
      if (GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES && GetLastError() == ERROR_FILE_NOT_FOUND) continue;
      if (found != n - 1) {
        say(shown + " has level" + std::to_string(n) + ".txt but no level" + std::to_string(found + 1) + ".txt");
        return false;
      }
      files.push_back(file);
      found = n;
    }
    if (found == 0) {
      say(shown + " holds no level1.txt");
      return false;
    }
  } else {
    files.push_back(given);
  }
  for (const std::wstring& file : files) {
    Level level{narrow(file), ""};
    std::string why;
    if (!read_level(file, level.bytes, why)) {
      std::fprintf(stderr, "%s: malformed: %s\n", level.shown.c_str(), why.c_str());
      say("not started: a level above is refused");
      return false;
    }
    if (!add_level(levels, level)) return false;
  }
  return true;
}

int run(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: orvandel-levels FOLDER|FILE|LINK...\n");
    return usage_status;
  }
  const std::wstring home = program_folder();
  const std::wstring game = home + L"orvandel.exe";
  const std::wstring data = home + L"Data";
  const DWORD data_attributes = GetFileAttributesW(data.c_str());
  if (home.empty() || data_attributes == INVALID_FILE_ATTRIBUTES || (data_attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    say("the game data is missing (" + narrow(data) + ")");
    return 1;
  }
  if (GetFileAttributesW(game.c_str()) == INVALID_FILE_ATTRIBUTES) {
    say("the game program is missing (" + narrow(game) + ")");
    return 1;
  }
  std::vector<Level> levels;
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] == L'\0') {
      say("a level's name is empty");
      return 1;
    }
    if (!levels_of(argv[i], levels)) return 1;
  }

  std::wstring folder;
  std::string error;
  if (!make_play_folder(data, {}, folder, error)) {
    say(error);
    return 1;
  }
  // Each copy judged, as the game will read it; the checker's words name the level given.
  bool refused = false;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    if (!put_play_level(folder, static_cast<int>(i + 1), levels[i].bytes, error)) {
      say(error);
      remove_play_folder(folder);
      return 1;
    }
    const LevelVerdict verdict = judge_level_file(narrow(play_level_path(folder, static_cast<int>(i + 1))));
    for (const std::string& problem : verdict.problems) {
      std::fprintf(stderr, "%s: %s: %s\n", levels[i].shown.c_str(), standing_words(verdict.standing), problem.c_str());
      refused = true;
    }
  }
  if (refused) {
    say("not started: a level above is refused");
    remove_play_folder(folder);
    return 1;
  }

  finished = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(on_console_event, TRUE);
  // The game ends with the launcher, even when the launcher is ended from outside.
  const HANDLE job = CreateJobObjectW(nullptr, nullptr);
  if (job != nullptr) {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
  }
  std::wstring command = L"\"" + game + L"\"";
  STARTUPINFOW start{};
  start.cb = sizeof start;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(game.c_str(), &command[0], nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, folder.c_str(), &start,
                      &process)) {
    say(windows_error("cannot start the game", GetLastError()));
    remove_play_folder(folder);
    return 1;
  }
  if (job != nullptr) AssignProcessToJobObject(job, process.hProcess);
  game_process = process.hProcess;
  ResumeThread(process.hThread);
  CloseHandle(process.hThread);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 1;
  GetExitCodeProcess(process.hProcess, &status);
  remove_play_folder(folder);
  SetEvent(finished);
  return static_cast<int>(status);
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv == nullptr) {
    say("cannot read the command line");
    return 1;
  }
  const int status = run(argc, argv);
  LocalFree(argv);
  return status;
}
