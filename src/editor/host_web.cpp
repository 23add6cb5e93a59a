// The editor's host in the browser: editor.html's buttons, local storage across a reload, the
// question before a tab with unsaved changes closes, the level link and the download.
//
// The page queues its buttons' requests (editor_page.js); the editor takes one a frame, so
// nothing calls into the program while it sleeps between frames.
#include <emscripten.h>

#include <sstream>

#include "editor/host.h"

// The page's strings are copied into a buffer of the editor's: each of these gives the length
// written, or -1 when there is nothing (or too much) to give.
constexpr int page_text_size = 4096;

// A waiting request: "generate D SEED", "link", "download" or "open" and a line feed and the
// level file text the page read.
EM_JS(int, web_take_request, (char* buffer, int size), {
  var queue = Module.orvandelEditorRequests;
  if (!queue || queue.length === 0) return -1;
  var text = queue.shift();
  if (lengthBytesUTF8(text) >= size) return -1;
  stringToUTF8(text, buffer, size);
  return lengthBytesUTF8(text);
});

EM_JS(void, web_keep_maze, (const char* text, int unsaved), {
  if (Module.orvandelEditorKeep) Module.orvandelEditorKeep(UTF8ToString(text), unsaved !== 0);
});

// The kept maze with its unsaved flag in front ("1" or "0").
EM_JS(int, web_kept_maze, (char* buffer, int size), {
  var kept = Module.orvandelEditorKept ? Module.orvandelEditorKept() : null;
  if (kept === null || lengthBytesUTF8(kept) >= size) return -1;
  stringToUTF8(kept, buffer, size);
  return lengthBytesUTF8(kept);
});

EM_JS(int, web_opened_link, (char* buffer, int size), {
  var fragment = window.location.hash.replace(/^#/, "");
  if (fragment === "" || lengthBytesUTF8(fragment) >= size) return -1;
  stringToUTF8(fragment, buffer, size);
  return lengthBytesUTF8(fragment);
});

EM_JS(void, web_share_link, (const char* fragment), {
  if (Module.orvandelEditorShare) Module.orvandelEditorShare(UTF8ToString(fragment));
});

EM_JS(void, web_download, (const char* name, const char* text), {
  if (Module.orvandelEditorDownload) Module.orvandelEditorDownload(UTF8ToString(name), UTF8ToString(text));
});

namespace {

// The text one of the page's functions above gives.
bool take_text(int (*give)(char*, int), std::string& text) {
  static char buffer[page_text_size];
  const int length = give(buffer, page_text_size);
  if (length < 0) return false;
  text.assign(buffer, static_cast<std::size_t>(length));
  return true;
}

}  // namespace

bool host_take_request(HostRequest& request) {
  std::string text;
  if (!take_text(web_take_request, text)) return false;
  const std::size_t line_end = text.find('\n');
  const std::string head = text.substr(0, line_end);
  std::istringstream words(head);
  std::string kind;
  words >> kind;
  request = HostRequest{};
  if (kind == "generate") {
    words >> request.difficulty >> request.seed;
    request.kind = words ? HostRequest::Generate : HostRequest::None;
  } else if (kind == "link") {
    request.kind = HostRequest::CopyLink;
  } else if (kind == "download") {
    request.kind = HostRequest::Download;
  } else if (kind == "open" && line_end != std::string::npos) {
    request.kind = HostRequest::OpenText;
    request.text = text.substr(line_end + 1);
  }
  return request.kind != HostRequest::None;
}

// The page edits one maze, whatever its file in the page's own file system.
void host_keep_maze(const std::string&, const std::string& level_text, bool unsaved) {
  web_keep_maze(level_text.c_str(), unsaved ? 1 : 0);
}

void host_begin_session() {}

bool host_kept_maze(const std::string&, std::string& level_text, bool& unsaved, std::string& note) {
  note.clear();
  std::string kept;
  if (!take_text(web_kept_maze, kept) || kept.empty()) return false;
  unsaved = kept[0] == '1';
  level_text = kept.substr(1);
  return true;
}

bool host_opened_link(std::string& fragment) { return take_text(web_opened_link, fragment); }

bool host_share_link(const std::string& fragment) {
  web_share_link(fragment.c_str());
  return true;
}

// The page's own paste goes into its own fields; the canvas takes none.
bool host_clipboard_text(std::string&) { return false; }

void host_download(const std::string& file_name, const std::string& level_text) {
  web_download(file_name.c_str(), level_text.c_str());
}
