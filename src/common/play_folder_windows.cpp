// A private folder for one run of the game on levels of its own, by Win32's file calls.
#include "common/play_folder.h"
#include "common/windows_text.h"

#include <windows.h>

#include <cstdio>
#include <cwchar>

namespace {

// Builds, fills and removes a throwaway folder whose Data stands in for the shipped one.
// make_play_folder creates both folders and links or copies the wanted content, put_play_level
// then adds levels under the names play_level_path gives, and remove_play_folder takes it all down
// again. The folder's path is the only thing passed between these calls. This counter, together
// with the process id and the tick count, keeps the folder names of one process apart.
unsigned folders_made = 0;   // by this process, for unique names

bool is_level_name(const wchar_t* name) {
  return std::wcslen(name) == 10 && std::wcsncmp(name, L"level", 5) == 0 && name[5] >= L'1' && name[5] <= L'9' &&
         _wcsicmp(name + 6, L".txt") == 0;
}

// An empty list means everything but the levels; otherwise the list alone decides, so a level file
// named in it is taken too.
bool wanted(const wchar_t* name, const std::vector<std::wstring>& only) {
  if (only.empty()) return !is_level_name(name);
  for (const std::wstring& one : only) {
    if (_wcsicmp(one.c_str(), name) == 0) return true;
  }
  return false;
}

}  // namespace

std::wstring program_folder() {
  std::wstring path(MAX_PATH, L'\0');
  for (int tries = 0; tries < 6; ++tries) {
    const DWORD n = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
    if (n == 0) return std::wstring();
    // A result equal to the buffer's size means the path was cut off, so the buffer doubles and
    // the call is repeated, from 260 characters up to 8320 on the sixth try.
    if (n < path.size()) {
      path.resize(n);
      const std::size_t slash = path.find_last_of(L"\\/");
      return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
    }
    path.resize(path.size() * 2);
  }
  return std::wstring();
}

std::wstring play_level_path(const std::wstring& folder, int number) {
  return folder + L"\\Data\\level" + std::to_wstring(number) + L".txt";
}

bool make_play_folder(const std::wstring& shipped_data, const std::vector<std::wstring>& only, std::wstring& folder,
                      std::string& error) {
  wchar_t temporary[MAX_PATH + 1];
  const DWORD n = GetTempPathW(MAX_PATH + 1, temporary);
  if (n == 0 || n > MAX_PATH) {
    error = windows_error("cannot find the temporary folder", GetLastError());
    return false;
  }
  folder.clear();
  DWORD code = ERROR_ALREADY_EXISTS;
  // Only a name already taken is worth another try, with the next counter value; any other error
  // ends the loop and is reported below.
  for (int tries = 0; tries < 100 && folder.empty() && code == ERROR_ALREADY_EXISTS; ++tries) {
    wchar_t name[64];
    std::swprintf(name, 64, L"orvandel-play-%lu-%u-%llx", static_cast<unsigned long>(GetCurrentProcessId()), ++folders_made,
                  static_cast<unsigned long long>(GetTickCount64()));
    // GetTempPathW ends its path with a backslash, so the name follows directly.
    const std::wstring made = std::wstring(temporary) + name;
    if (CreateDirectoryW(made.c_str(), nullptr)) {
      folder = made;
    } else {
      code = GetLastError();
    }
  }
  if (folder.empty()) {
    error = windows_error("cannot make a folder to play in", code);
    return false;
  }
  const std::wstring data = folder + L"\\Data";
  if (!CreateDirectoryW(data.c_str(), nullptr)) {
    error = windows_error("cannot make a folder to play in", GetLastError());
    RemoveDirectoryW(folder.c_str());
    folder.clear();
    return false;
  }
  WIN32_FIND_DATAW found;
  const HANDLE listing = FindFirstFileW((shipped_data + L"\\*").c_str(), &found);
  if (listing == INVALID_HANDLE_VALUE) return true;   // no content: the run shows what it finds
  do {
    if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) continue;
    if (!wanted(found.cFileName, only)) continue;
    const std::wstring from = shipped_data + L"\\" + found.cFileName;
    const std::wstring to = data + L"\\" + found.cFileName;
    // A read-only file is copied and the copy made writable: the folder's files must go again,
    // and a link's attributes are its target's.
    const bool read_only = (found.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    if (read_only || !CreateHardLinkW(to.c_str(), from.c_str(), nullptr)) {
      if (CopyFileW(from.c_str(), to.c_str(), TRUE) && read_only) SetFileAttributesW(to.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
  } while (FindNextFileW(listing, &found));
  FindClose(listing);
  return true;
}

bool put_play_level(const std::wstring& folder, int number, const std::string& bytes, std::string& error) {
  const std::wstring path = play_level_path(folder, number);
  // CREATE_NEW fails if the name exists. That matters because an existing file here may be a hard
  // link, and writing through it would change the shipped file.
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = windows_error("cannot write level" + std::to_string(number) + ".txt to play", GetLastError());
    return false;
  }
  std::size_t done = 0;
  bool wrote = true;
  // Goes on after a partial write and stops when nothing more is written; empty bytes skip the
  // loop and leave a valid empty file.
  while (wrote && done < bytes.size()) {
    DWORD n = 0;
    wrote = WriteFile(file, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &n, nullptr) && n > 0;
    done += n;
  }
  // Read before CloseHandle, which may set an error of its own.
  const DWORD code = GetLastError();
  if (!CloseHandle(file) || !wrote) {
    error = windows_error("cannot write level" + std::to_string(number) + ".txt to play", code);
    DeleteFileW(path.c_str());
    return false;
  }
  return true;
}

void remove_play_folder(const std::wstring& folder) {
  // An empty path would turn into "\Data" at the root of the current drive.
  if (folder.empty()) return;
  const std::wstring data = folder + L"\\Data";
  WIN32_FIND_DATAW found;
  const HANDLE listing = FindFirstFileW((data + L"\\*").c_str(), &found);
  if (listing != INVALID_HANDLE_VALUE) {
    do {
      // A folder or a link to one that appeared there stays (and keeps the folder); a file, or
      // a link to one, is removed by its own name: DeleteFileW never reaches a link's target.
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
      DeleteFileW((data + L"\\" + found.cFileName).c_str());
    } while (FindNextFileW(listing, &found));
    FindClose(listing);
  }
  // RemoveDirectoryW removes only empty folders, so Data has to go before its parent.
  RemoveDirectoryW(data.c_str());
  RemoveDirectoryW(folder.c_str());
}
