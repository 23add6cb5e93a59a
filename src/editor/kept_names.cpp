// The names of kept files: one hash of the level file's path, one test of a name.
#include "editor/kept_names.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>

std::string path_hash(const std::string& file) {
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : file) hash = (hash ^ c) * 1099511628211ull;
  char text[17];
  std::snprintf(text, sizeof text, "%016" PRIx64, hash);
  return text;
}

bool kept_name_of(const std::string& name, const std::string& hash) {
  const std::string head = kept_prefix + hash;
  const std::string tail = kept_suffix;
  if (name.size() < head.size() + tail.size() || name.compare(0, head.size(), head) != 0 ||
      name.compare(name.size() - tail.size(), tail.size(), tail) != 0) {
    return false;
  }
  return name.size() == head.size() + tail.size() || name[head.size()] == '-';
}
