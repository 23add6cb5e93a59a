// The names of the files that keep an editor's unsaved maze, the same on every desktop host:
// editor-unsaved-HASH-SESSION.txt in the user's state folder, HASH naming the level file.
#pragma once

#include <string>

constexpr const char* kept_prefix = "editor-unsaved-";
constexpr const char* kept_suffix = ".txt";

// The part of a kept file's name that names the level file: a hash of its path (FNV-1a).
std::string path_hash(const std::string& file);

// Whether `name` is a kept file of the level file of `hash`: editor-unsaved-HASH-SESSION.txt,
// or editor-unsaved-HASH.txt as editors before sessions named them.
bool kept_name_of(const std::string& name, const std::string& hash);
