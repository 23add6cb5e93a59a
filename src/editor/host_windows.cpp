// The editor's host on Windows: no page, so no requests and no link to open; a level link made
// goes to the clipboard (and standard output); unsaved changes are kept in the user's state
// folder, %LOCALAPPDATA%\Orvandel, until they are saved.
//
// Kept changes, as on the desktop: every session keeps the unsaved maze of a level file in a
// file of its own, editor-unsaved-HASH-SESSION.txt, holding the path on its first line and
// then the maze. The session holds each of its kept files open with no sharing for as long as
// it runs: no other program can open, change or remove it, so a kept file that opens belongs
// to a session that has ended (a closed window, a crash; Windows closes a dead process's
// files). A kept file is made with CREATE_NEW, never over one that is there, and no kept file
// is opened through a symbolic link or a junction, nor in a state folder that is one.
#include "editor/host.h"

#include <windows.h>

#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/windows_text.h"
#include "editor/kept_names.h"
#include "maze/level_verdict.h"

namespace {

constexpr std::size_t kept_limit = 8192;   // a path line and a level file

// %LOCALAPPDATA%\Orvandel; empty when LOCALAPPDATA is not set to a full path.
std::wstring state_folder() {
  const DWORD n = GetEnvironmentVariableW(L"LOCALAPPDATA", nullptr, 0);
  if (n < 2) return std::wstring();
  std::wstring base(n, L'\0');
  const DWORD got = GetEnvironmentVariableW(L"LOCALAPPDATA", &base[0], n);
  if (got == 0 || got >= n) return std::wstring();
  base.resize(got);
  if (base.size() < 3 || base[1] != L':') return std::wstring();
  return base + L"\\Orvandel";
}

// Whether the state folder is there as a real folder (not a link or junction to one); made
// first when `make` is set.
bool state_folder_ready(bool make) {
  const std::wstring folder = state_folder();
  if (folder.empty()) return false;
  if (make) CreateDirectoryW(folder.c_str(), nullptr);   // there already is as good
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
         (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

// The final path of an open file or folder, as the system names it; empty when unknown.
std::wstring final_path(HANDLE handle) {
  std::vector<wchar_t> buffer(MAX_PATH + 1);
  for (int tries = 0; tries < 2; ++tries) {
    const DWORD n = GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()), FILE_NAME_NORMALIZED);
    if (n == 0) return std::wstring();
    if (n < buffer.size()) return std::wstring(buffer.data(), n);
    buffer.resize(n + 1);
  }
  return std::wstring();
}

// A kept file of this session: open, shared with no one, for as long as the session runs.
struct Kept {
  std::string file;   // the level file it keeps the maze of
  HANDLE handle;
};
std::vector<Kept> kept_files;
unsigned session_files = 0;   // kept files made by this process, for unique names

// The whole file becomes `bytes`, in one write from its start.
bool write_all_at_start(HANDLE handle, const std::string& bytes) {
  LARGE_INTEGER start{};
  if (!SetFilePointerEx(handle, start, nullptr, FILE_BEGIN)) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD n = 0;
    if (!WriteFile(handle, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &n, nullptr) || n == 0) {
      return false;
    }
    done += n;
  }
  return SetEndOfFile(handle) != 0;
}

// Lets go of a kept file; `remove` removes it too (the very file held, whatever its name now).
void let_go(Kept& kept, bool remove) {
  if (remove) {
    FILE_DISPOSITION_INFO gone{};
    gone.DeleteFile = TRUE;
    SetFileInformationByHandle(kept.handle, FileDispositionInfo, &gone, sizeof gone);
  }
  CloseHandle(kept.handle);
  kept.handle = INVALID_HANDLE_VALUE;
}

// Whether the file open as `handle` is the one `path` names itself, and no file that a link
// there led to: its final name is the state folder's final name and the name opened.
bool named_as_opened(HANDLE handle, const std::wstring& path) {
  const std::wstring file = final_path(handle);
  const HANDLE folder = CreateFileW(state_folder().c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return false;
  const std::wstring folder_name = final_path(folder);
  CloseHandle(folder);
  const std::size_t slash = path.find_last_of(L"\\/");
  const std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
  const std::wstring expected = folder_name + L"\\" + name;
  return !file.empty() && !folder_name.empty() && CompareStringOrdinal(file.c_str(), -1, expected.c_str(), -1, TRUE) == CSTR_EQUAL;
}

// Opens a kept file for this session alone, never through a link: INVALID_HANDLE_VALUE, with
// the system's error, when another session holds it or it is no plain file.
HANDLE open_kept(const std::wstring& path, DWORD disposition) {
  // Looked at by name first: a file system that follows a link in spite of
  // FILE_FLAG_OPEN_REPARSE_POINT (Wine's, for a Unix symbolic link) still names it one here.
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (disposition == OPEN_EXISTING &&
      (attributes == INVALID_FILE_ATTRIBUTES || (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)) {
    SetLastError(ERROR_INVALID_NAME);
    return INVALID_HANDLE_VALUE;
  }
  const HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, disposition,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return handle;
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0 ||
      !named_as_opened(handle, path)) {
    CloseHandle(handle);
    SetLastError(ERROR_INVALID_NAME);
    return INVALID_HANDLE_VALUE;
  }
  return handle;
}

// A new kept file holding `bytes`. No other program can open it from its making on, so no
// other editor ever finds it unheld while this one runs. False when it cannot be made.
bool make_kept(const std::string& file, const std::string& bytes, Kept& made) {
  if (!state_folder_ready(true)) return false;
  char session[64];
  std::snprintf(session, sizeof session, "%lu-%u-%llx", static_cast<unsigned long>(GetCurrentProcessId()), ++session_files,
                static_cast<unsigned long long>(GetTickCount64()));
  const std::string name = kept_prefix + path_hash(file) + "-" + session + kept_suffix;
  const HANDLE handle = open_kept(state_folder() + L"\\" + wide(name), CREATE_NEW);
  if (handle == INVALID_HANDLE_VALUE) return false;
  if (!write_all_at_start(handle, bytes)) {
    Kept failed{file, handle};
    let_go(failed, true);
    return false;
  }
  made = Kept{file, handle};
  return true;
}

Kept* kept_for(const std::string& file) {
  for (Kept& kept : kept_files) {
    if (kept.file == file) return &kept;
  }
  return nullptr;
}

void forget(const Kept* gone) {
  for (std::size_t i = 0; i < kept_files.size(); ++i) {
    if (&kept_files[i] == gone) {
      kept_files.erase(kept_files.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
  }
}

std::string count_words(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

bool host_take_request(HostRequest&) { return false; }

void host_begin_session() {
  for (Kept& kept : kept_files) let_go(kept, false);
  kept_files.clear();
}

// Kept without a flush to the disk: it guards against a closed window and a crash of the
// editor, not of the machine. A write that fails keeps nothing, and editing goes on.
void host_keep_maze(const std::string& file, const std::string& level_text, bool unsaved) {
  Kept* kept = kept_for(file);
  if (!unsaved || file.empty()) {
    if (kept != nullptr) {
      let_go(*kept, true);
      forget(kept);
    }
    return;
  }
  const std::string bytes = file + "\n" + level_text;
  if (kept != nullptr) {
    if (write_all_at_start(kept->handle, bytes)) return;
    let_go(*kept, false);   // full, or cut off: made again below
    forget(kept);
  }
  Kept made;
  if (make_kept(file, bytes, made)) kept_files.push_back(made);
}

bool host_kept_maze(const std::string& file, std::string& level_text, bool& unsaved, std::string& note) {
  note.clear();
  if (!state_folder_ready(false)) {
    const std::wstring folder = state_folder();
    if (!folder.empty() && GetFileAttributesW(folder.c_str()) != INVALID_FILE_ATTRIBUTES) {
      note = "Nothing kept is read: the state folder is no real folder";
    }
    return false;
  }
  const std::string hash = path_hash(file);
  const std::wstring folder = state_folder() + L"\\";
  WIN32_FIND_DATAW found;
  const HANDLE listing = FindFirstFileW((folder + wide(kept_prefix + hash) + L"*").c_str(), &found);
  if (listing == INVALID_HANDLE_VALUE) return false;
  int unreadable = 0, running = 0, older = 0;
  Kept newest{file, INVALID_HANDLE_VALUE};
  FILETIME newest_time{};
  std::string newest_text;
  do {
    const std::string name = narrow(found.cFileName);
    if (!kept_name_of(name, hash)) continue;
    const HANDLE handle = open_kept(folder + found.cFileName, OPEN_EXISTING);
    if (handle == INVALID_HANDLE_VALUE) {
      if (GetLastError() == ERROR_SHARING_VIOLATION) {
        ++running;
      } else {
        ++unreadable;
      }
      continue;
    }
    std::string bytes(kept_limit, '\0');
    DWORD got = 0;
    if (!ReadFile(handle, &bytes[0], static_cast<DWORD>(bytes.size()), &got, nullptr)) got = 0;
    bytes.resize(got);
    const std::size_t line_end = bytes.find('\n');
    if (line_end != std::string::npos && bytes.compare(0, line_end, file) != 0) {
      CloseHandle(handle);   // another level file's, of the same hash
      continue;
    }
    if (line_end == std::string::npos || !read_level_text(bytes.substr(line_end + 1)).grid) {
      CloseHandle(handle);
      ++unreadable;
      continue;
    }
    FILETIME changed{};
    GetFileTime(handle, nullptr, nullptr, &changed);
    const bool newer = newest.handle == INVALID_HANDLE_VALUE || CompareFileTime(&changed, &newest_time) > 0;
    if (newest.handle != INVALID_HANDLE_VALUE) ++older;
    if (newer) {
      if (newest.handle != INVALID_HANDLE_VALUE) CloseHandle(newest.handle);
      newest = Kept{file, handle};
      newest_time = changed;
      newest_text = bytes.substr(line_end + 1);
    } else {
      CloseHandle(handle);
    }
  } while (FindNextFileW(listing, &found));
  FindClose(listing);
  std::vector<std::string> notes;
  if (unreadable > 0) notes.push_back(count_words(unreadable, "kept maze", "kept mazes") + " of this file cannot be read: left in the state folder");
  if (running > 0) notes.push_back("another editor has unsaved changes to this file");
  if (older > 0) notes.push_back(count_words(older, "older kept maze", "older kept mazes") + " left in the state folder");
  for (const std::string& line : notes) note += (note.empty() ? "" : "; ") + line;
  if (!note.empty()) note[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(note[0])));
  if (newest.handle == INVALID_HANDLE_VALUE) return false;
  Kept* earlier = kept_for(file);   // a session takes over only what no one holds, so none
  if (earlier != nullptr) {
    let_go(*earlier, false);
    forget(earlier);
  }
  kept_files.push_back(newest);
  level_text = newest_text;
  unsaved = true;
  return true;
}

bool host_opened_link(std::string&) { return false; }

// The whole link, "#" and all, on the clipboard as text; standard output has it too, for a
// player who started the editor from a console.
bool host_share_link(const std::string& fragment) {
  const std::string link = "#" + fragment;
  std::printf("level link: %s\n", link.c_str());
  std::fflush(stdout);
  if (!OpenClipboard(nullptr)) return false;
  EmptyClipboard();
  const std::wstring text = wide(link);
  const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
  void* bytes = memory != nullptr ? GlobalLock(memory) : nullptr;
  bool offered = false;
  if (bytes != nullptr) {
    std::memcpy(bytes, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(memory);
    offered = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;   // the clipboard owns it then
    if (!offered) GlobalFree(memory);
  } else if (memory != nullptr) {
    GlobalFree(memory);
  }
  CloseClipboard();
  return offered;
}

// At most as much text as the desktop's clipboard gives (clipboard_paste_limit there).
bool host_clipboard_text(std::string& text) {
  constexpr std::size_t paste_limit = 65536;
  if (!OpenClipboard(nullptr)) return false;
  bool got = false;
  const HANDLE data = GetClipboardData(CF_UNICODETEXT);
  const wchar_t* chars = data != nullptr ? static_cast<const wchar_t*>(GlobalLock(data)) : nullptr;
  if (chars != nullptr) {
    const std::size_t room = GlobalSize(data) / sizeof(wchar_t);
    std::size_t n = 0;
    while (n < room && n < paste_limit && chars[n] != L'\0') ++n;
    text = narrow(std::wstring(chars, n));
    got = true;
    GlobalUnlock(data);
  }
  CloseClipboard();
  return got;
}

void host_download(const std::string&, const std::string&) {}
