// What the editor asks of the place it runs in: the browser's page around it, or nothing on the desktop.
//
// One backend is linked into the editor: host_desktop.cpp (the desktop and the tests: no page,
// no requests, unsaved changes kept in a file) or host_web.cpp (editor.html: the page's
// buttons, local storage, the link).
#pragma once

#include <cstdint>
#include <string>

// A request of the page's buttons, taken once a frame.
struct HostRequest {
  enum Kind { None, Generate, CopyLink, Download, OpenText } kind = None;
  int difficulty = 0;       // Generate: 1 to 9
  std::uint64_t seed = 0;   // Generate
  std::string text;         // OpenText: the level file text the page read
};
// False, `request` untouched, when none is waiting.
bool host_take_request(HostRequest& request);

// The maze being edited for the level file `file` (a full path), as level file text, after
// every change, and whether it holds changes not saved. The page keeps it across a reload and
// asks before a tab with changes is closed; the desktop keeps unsaved changes in a file of
// the user's state folder until they are saved, so that a closed window or a crash loses none.
void host_keep_maze(const std::string& file, const std::string& level_text, bool unsaved);
// The maze kept for `file` by an earlier session; false when there is none.
bool host_kept_maze(const std::string& file, std::string& level_text, bool& unsaved);

// The level link the page was opened with (the address's fragment, without "#"); false when none.
bool host_opened_link(std::string& fragment);
// Hands the page a level link to put on the clipboard, and a level file to download.
void host_share_link(const std::string& fragment);
void host_download(const std::string& file_name, const std::string& level_text);
