// What the editor asks of the place it runs in: the browser's page around it, or nothing on the desktop.
//
// One backend is linked into the editor: host_desktop.cpp (the desktop and the tests: no page,
// no requests, unsaved changes kept in a file), host_windows.cpp (the same on Windows, the
// file under %LOCALAPPDATA%) or host_web.cpp (editor.html: the page's buttons, local
// storage, the link).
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

// A new session of the editor begins (start_editor): what an earlier start in this process
// kept is let go and left where it is, as a closed window or a crash leaves it.
void host_begin_session();

// The maze being edited for the level file `file` (a full path), as level file text, after
// every change, and whether it holds changes not saved. The page keeps it across a reload and
// asks before a tab with changes is closed; the desktop keeps unsaved changes in a file of
// the user's state folder until they are saved, so that a closed window or a crash loses none.
// Told `unsaved` false (saved, under this name or another), the host drops what it kept for
// `file` in this session. The maze of another file stays kept until that file is told so.
void host_keep_maze(const std::string& file, const std::string& level_text, bool unsaved);
// The maze kept for `file` by an earlier session that has ended (the newest, when there are
// several), now this session's own; false when there is none. `note` says, for the panel,
// what else was found and left as it is (a kept maze that cannot be read, another editor's
// unsaved changes to the same file); empty when nothing.
bool host_kept_maze(const std::string& file, std::string& level_text, bool& unsaved, std::string& note);

// The level link the page was opened with (the address's fragment, without "#"); false when none.
bool host_opened_link(std::string& fragment);
// Puts a level link on the clipboard: the page's, or the desktop's while the editor runs (it
// goes to standard output too). False when there is no clipboard to put it on.
bool host_share_link(const std::string& fragment);
// The text on the clipboard, for a paste into a prompt; false when there is none.
bool host_clipboard_text(std::string& text);
// A level file to download.
void host_download(const std::string& file_name, const std::string& level_text);
