// Numbered file names, built digit by digit from digit_chars.
#include "common/numbered_name.h"

#include <cstring>

// Checks the whole length before copying anything, so a refused call leaves only the NUL at the
// front of name.
bool numbered_file_name(char* name, std::size_t size, const char* prefix, int n, int digits, const char* suffix) {
  if (size == 0) {
    return false;
  }
  name[0] = '\0';
  const std::size_t prefix_length = std::strlen(prefix);
  const std::size_t suffix_length = std::strlen(suffix);
  if (n < 0 || digits < 1 || prefix_length + static_cast<std::size_t>(digits) + suffix_length >= size) {
    return false;
  }
  std::memcpy(name, prefix, prefix_length);
  // Digits go in from the right: 3 in two digits gives "03", and 12 in one digit gives "2".
  char* digit = name + prefix_length + digits;
  for (int i = 0; i < digits; ++i) {
    *--digit = digit_chars[n % 10];
    n /= 10;
  }
  std::memcpy(name + prefix_length + digits, suffix, suffix_length + 1);
  return true;
}
