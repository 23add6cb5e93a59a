// The desktop's clipboard, as the editor's host uses it: a level link offered to other
// programs while the editor runs, and the text another program offers, for a paste.
//
// On X11 (and so under Wayland's X support) the editor owns the CLIPBOARD selection through a
// connection and a hidden window of its own and answers what other programs ask of it once a
// frame; elsewhere (another video driver, no display) there is no clipboard and every call
// says so.
#pragma once

#include <string>

// Puts `text` on the clipboard; false when there is no clipboard or it could not be taken.
bool clipboard_offer(const std::string& text);

// Answers the requests waiting for the text offered (and lets it go when another program
// takes the clipboard). Never blocks; once a frame.
void clipboard_serve();

// The text on the clipboard, when it is text (at most clipboard_paste_limit bytes); false when
// there is none, no clipboard, or its owner does not answer within a second.
constexpr std::size_t clipboard_paste_limit = 65536;
bool clipboard_text(std::string& text);
