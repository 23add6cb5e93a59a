// The platform's part of the editor's level files: reading one as a regular file, telling a
// full path from a relative one, and the atomic save of level_files.h.
//
// One backend is linked into the editor: file_access_posix.cpp (the desktop, the tests and
// the browser's file system) or file_access_windows.cpp (Windows). Paths are the editor's
// own strings: on Windows in the system's code page, either slash separating folders.
#pragma once

#include <string>

#include "editor/level_files.h"

// The bytes of the level file `path`, up to one past longest_level_file. False, with
// `message` saying why, when it cannot be opened as a regular file (a folder, a pipe or a
// device is not read, and a pipe is never waited for) or is longer than longest_level_file.
// `opened` receives the file read, or what the path names when it was refused (exists false
// when there is no such file).
bool read_level_file(const std::string& path, std::string& text, std::string& message, FileIdentity& opened);

// Whether `name` names a file by itself, from no folder the editor was started in: "/..." on
// the desktop; "C:\...", "C:/...", "\\server\..." or "\..." on Windows.
bool is_full_path(const std::string& name);

// A path as the editor keeps it: on Windows with "/" in place of every "\" (both name the same
// file there, and the editor splits names at "/"); unchanged elsewhere.
std::string editor_path(const std::string& given);

// The working directory as editor_path gives it; empty when it cannot be told.
std::string working_folder();

// Whether `path` names anything at all, a link to nothing included.
bool names_anything(const std::string& path);

// The file `path` names, a link followed to its target; exists false when it names nothing.
FileIdentity file_identity(const std::string& path);

// Makes the folder `path` (for anyone to read, as a folder of the player's levels); false,
// with errno set, when it cannot be made.
bool make_folder(const std::string& path);
