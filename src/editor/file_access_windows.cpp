// Level files on Windows: a reader of regular files only and an atomic writer that replaces only what it may.
//
// The desktop's guarantees with Win32's means: a file is known by its volume's serial number
// and its file index (GetFileInformationByHandle) in place of a device and an inode; the new
// maze goes into a new file beside the file saved (CREATE_NEW), flushed, then moved over it
// by MoveFileExW, which replaces only when told to and otherwise fails on a file that appeared
// meanwhile. A symbolic link is followed to its target, as on the desktop.
#include "editor/file_access.h"

#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "common/windows_text.h"
#include "maze/level_verdict.h"
#include "maze/maze.h"

namespace {

std::string name_of(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The folder part of a path, with its separator ("" for a bare name).
std::wstring folder_of(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L"/\\");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

bool missing(DWORD code) { return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND; }

FileIdentity identity_of(const BY_HANDLE_FILE_INFORMATION& info) {
  return FileIdentity{true, info.dwVolumeSerialNumber,
                      (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

// What an open handle is: a regular file (kind empty) or a few words ("a folder").
const char* kind_words(HANDLE file, const BY_HANDLE_FILE_INFORMATION* info) {
  const DWORD type = GetFileType(file);
  if (type == FILE_TYPE_PIPE) return "a pipe";
  if (type == FILE_TYPE_CHAR) return "a device";
  if (type != FILE_TYPE_DISK) return "no regular file";
  if (info != nullptr && (info->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return "a folder";
  return "";
}

// Opens what `path` names for its attributes only, links followed; a folder opens too.
HANDLE open_to_look(const std::wstring& path) {
  return CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// Why `path` could not be opened for reading (the open's error in `code`), and what it names.
std::string refusal(const std::string& path, DWORD code, FileIdentity& named) {
  const std::string name = name_of(path);
  const std::wstring where = wide(path);
  const DWORD attributes = GetFileAttributesW(where.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD look_code = GetLastError();
    if (missing(look_code)) return "no file " + name;
    named.exists = true;   // something may be there: better not treated as missing
    return windows_error("cannot read " + name, code);
  }
  named.exists = true;
  const HANDLE look = open_to_look(where);
  if (look == INVALID_HANDLE_VALUE) {
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && missing(GetLastError())) return name + " is a link to no file";
    return windows_error("cannot read " + name, code);
  }
  BY_HANDLE_FILE_INFORMATION info;
  const bool known = GetFileInformationByHandle(look, &info) != 0;
  if (known) named = identity_of(info);
  const std::string kind = kind_words(look, known ? &info : nullptr);
  CloseHandle(look);
  if (!kind.empty()) return name + " is " + kind + ", not a level file";
  return windows_error("cannot read " + name, code);
}

bool write_all(HANDLE file, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD n = 0;
    if (!WriteFile(file, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &n, nullptr) || n == 0) return false;
    done += n;
  }
  return true;
}

// The path of the file an open handle is (a link's target), or empty.
std::wstring final_path(HANDLE file) {
  std::vector<wchar_t> buffer(MAX_PATH + 1);
  for (int tries = 0; tries < 2; ++tries) {
    const DWORD n = GetFinalPathNameByHandleW(file, buffer.data(), static_cast<DWORD>(buffer.size()), FILE_NAME_NORMALIZED);
    if (n == 0) return std::wstring();
    if (n < buffer.size()) return std::wstring(buffer.data(), n);
    buffer.resize(n + 1);
  }
  return std::wstring();
}

unsigned temporary_count = 0;   // temporaries made by this process, for unique names

}  // namespace

bool read_level_file(const std::string& path, std::string& text, std::string& message, FileIdentity& opened) {
  opened = FileIdentity{};
  // Shared for every other use, so that another program holding the file does not keep it
  // from the editor. A folder does not open without FILE_FLAG_BACKUP_SEMANTICS; a pipe or a
  // device opens but is no disk file, and is never read.
  const HANDLE file = CreateFileW(wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    message = refusal(path, GetLastError(), opened);
    return false;
  }
  BY_HANDLE_FILE_INFORMATION info;
  const bool known = GetFileInformationByHandle(file, &info) != 0;
  const std::string kind = kind_words(file, known ? &info : nullptr);
  if (!kind.empty()) {
    opened.exists = true;
    if (known) opened = identity_of(info);
    CloseHandle(file);
    message = name_of(path) + " is " + kind + ", not a level file";
    return false;
  }
  if (known) opened = identity_of(info);
  text.assign(longest_level_file + 1, '\0');
  std::size_t got = 0;
  while (got < text.size()) {
    DWORD n = 0;
    if (!ReadFile(file, &text[got], static_cast<DWORD>(text.size() - got), &n, nullptr) || n == 0) break;
    got += n;
  }
  CloseHandle(file);
  text.resize(got);
  if (text.size() > longest_level_file) {
    message = "not a level: the file is too long";
    return false;
  }
  return true;
}

bool is_full_path(const std::string& name) {
  if (name.empty()) return false;
  if (name[0] == '/' || name[0] == '\\') return true;   // the current drive's root, or \\server\share
  return name.size() >= 2 && name[1] == ':';             // a drive
}

std::string editor_path(const std::string& given) {
  std::string path = given;
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

std::string working_folder() {
  std::vector<char> here(MAX_PATH + 1);
  DWORD n = GetCurrentDirectoryA(static_cast<DWORD>(here.size()), here.data());
  if (n >= here.size()) {
    here.resize(n + 1);
    n = GetCurrentDirectoryA(static_cast<DWORD>(here.size()), here.data());
  }
  if (n == 0 || n >= here.size()) return "";
  return editor_path(std::string(here.data(), n));
}

SaveOutcome save_level_file(const std::string& path, const Maze& maze, const FileIdentity& replaceable, bool replace_any,
                            FileIdentity& written, std::string& error) {
  const std::string name = name_of(path);
  const std::wstring where = wide(path);
  // The file written: the path's own, or the target of the link it is.
  std::wstring target = where;
  bool exists = true;
  const DWORD attributes = GetFileAttributesW(where.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD code = GetLastError();
    if (!missing(code)) {
      error = windows_error("cannot look at " + name, code);
      return SaveOutcome::Failed;
    }
    exists = false;
  } else {
    const HANDLE look = open_to_look(where);
    if (look == INVALID_HANDLE_VALUE) {
      const DWORD code = GetLastError();
      error = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && missing(code)
                  ? name + " is a link to no file: not saved through it"
                  : windows_error("cannot look at " + name, code);
      return SaveOutcome::Failed;
    }
    BY_HANDLE_FILE_INFORMATION info;
    const bool known = GetFileInformationByHandle(look, &info) != 0;
    const std::string kind = known ? kind_words(look, &info) : "no regular file";
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && kind.empty()) target = final_path(look);
    CloseHandle(look);
    if (!kind.empty()) {
      error = name + " is " + kind + ", not a level file: not replaced";
      return SaveOutcome::Failed;
    }
    if (target.empty()) {
      error = name + " is a link whose target cannot be told: not saved through it";
      return SaveOutcome::Failed;
    }
    if (!replace_any && !same_file(identity_of(info), replaceable)) return SaveOutcome::Exists;
  }

  // A short name beside the file, made new: never a file that was there.
  std::wstring temporary;
  HANDLE file = INVALID_HANDLE_VALUE;
  for (int tries = 0; tries < 100 && file == INVALID_HANDLE_VALUE; ++tries) {
    wchar_t short_name[32];
    std::swprintf(short_name, 32, L".orv%04lx%04x", static_cast<unsigned long>(GetCurrentProcessId() & 0xffff),
                  ++temporary_count & 0xffff);
    temporary = folder_of(target) + short_name;
    file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  if (file == INVALID_HANDLE_VALUE) {
    error = windows_error("cannot write beside " + name, GetLastError());
    return SaveOutcome::Failed;
  }
  const bool wrote = write_all(file, maze_text(maze));
  const DWORD write_code = GetLastError();
  const bool flushed = wrote && FlushFileBuffers(file) != 0;
  const DWORD flush_code = GetLastError();
  const bool closed = CloseHandle(file) != 0;
  if (!wrote || !flushed || !closed) {
    error = windows_error("cannot write " + name, !wrote ? write_code : !flushed ? flush_code : GetLastError());
    DeleteFileW(temporary.c_str());
    return SaveOutcome::Failed;
  }
  // Without MOVEFILE_REPLACE_EXISTING a file that appeared since it was looked at stays.
  const DWORD how = MOVEFILE_WRITE_THROUGH | (exists ? MOVEFILE_REPLACE_EXISTING : 0);
  if (!MoveFileExW(temporary.c_str(), target.c_str(), how)) {
    const DWORD code = GetLastError();
    DeleteFileW(temporary.c_str());
    if (!exists && (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS)) return SaveOutcome::Exists;
    error = windows_error("cannot put " + name + " in place", code);
    return SaveOutcome::Failed;
  }
  written = FileIdentity{};
  const HANDLE saved = open_to_look(target);
  if (saved != INVALID_HANDLE_VALUE) {
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileInformationByHandle(saved, &info)) written = identity_of(info);
    CloseHandle(saved);
  }
  error.clear();
  return SaveOutcome::Saved;
}

bool names_anything(const std::string& path) { return GetFileAttributesW(wide(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

FileIdentity file_identity(const std::string& path) {
  FileIdentity named;
  const HANDLE look = open_to_look(wide(path));
  if (look == INVALID_HANDLE_VALUE) return named;
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileInformationByHandle(look, &info)) named = identity_of(info);
  CloseHandle(look);
  return named;
}

bool make_folder(const std::string& path) {
  if (CreateDirectoryW(wide(path).c_str(), nullptr)) return true;
  const DWORD code = GetLastError();
  errno = code == ERROR_ALREADY_EXISTS ? EEXIST : missing(code) ? ENOENT : code == ERROR_ACCESS_DENIED ? EACCES : EIO;
  return false;
}
