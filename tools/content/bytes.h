// Little-endian fields and whole-file writes for the generator's file formats (BMP, TGA, WAV) and the icon maker.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

void put16(std::vector<std::uint8_t>& out, unsigned v);
void put32(std::vector<std::uint8_t>& out, unsigned v);
void put_text(std::vector<std::uint8_t>& out, const char* text);   // the characters, no terminator
// Writes the bytes as the whole file; throws when that fails, and removes what was written.
void write_file(const std::string& path, const std::vector<std::uint8_t>& data);
