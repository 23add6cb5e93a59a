// Numbered file names: "Data/level3.txt", "Data/hardcore01.tga".
#pragma once

#include <cstddef>

// The characters from which numbered file names are built (one digit for levels, two for slides).
constexpr const char digit_chars[] = "0123456789";

// Writes prefix, n in exactly `digits` decimal digits (leading zeros, the highest ones dropped
// when n has more) and suffix into name ("Data/level" 3 ".txt" with one digit is
// "Data/level3.txt"). False, with name empty, when n is negative, digits is below 1 or the
// whole name and its NUL do not fit in size bytes.
bool numbered_file_name(char* name, std::size_t size, const char* prefix, int n, int digits, const char* suffix);
