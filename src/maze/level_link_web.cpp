// The page's reading of a link's fragment: the game's own link decoder, so the page and the
// game can never disagree about a link. The page asks for a decode, then for the level texts
// of the mazes or for the reason the link was refused.
#include <cstddef>
#include <string>

#include <emscripten/emscripten.h>

#include "maze/level_link.h"

namespace {

// The last link decoded for the page: set by orvandel_decode_level_link, read by the two
// calls below until the next decode.
LevelLink page_link;
std::string page_text;

}  // namespace

// Decodes `length` bytes of a fragment (a leading '#' allowed; the bytes need no terminator
// and may hold any value). The number of mazes, 1 to max_pack_mazes, or 0 when the link is
// refused.
extern "C" EMSCRIPTEN_KEEPALIVE int orvandel_decode_level_link(const char* bytes, int length) {
  const std::string text = bytes && length > 0 ? std::string(bytes, static_cast<std::size_t>(length)) : std::string();
  page_link = decode_level_link(text);
  return page_link.ok ? static_cast<int>(page_link.mazes.size()) : 0;
}

// The level file text of maze `index` (from 0) of the last link decoded, as the game reads it
// from Data/levelN.txt; empty outside the pack. Valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* orvandel_level_link_text(int index) {
  page_text.clear();
  if (page_link.ok && index >= 0 && static_cast<std::size_t>(index) < page_link.mazes.size()) {
    page_text = maze_text(page_link.mazes[static_cast<std::size_t>(index)]);
  }
  return page_text.c_str();
}

// Why the last link was refused, in the checker's words ("the link ..."); empty for a link
// that was taken.
extern "C" EMSCRIPTEN_KEEPALIVE const char* orvandel_level_link_reason() {
  return page_link.ok ? "" : page_link.reason.c_str();
}
