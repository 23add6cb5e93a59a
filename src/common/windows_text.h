// Text between the game's narrow strings and Win32's wide calls, and the words of a Win32
// error (Windows only). Narrow text is in the ANSI code page, which the narrow Win32 calls
// (GetCurrentDirectoryA, FormatMessageA) give and take.
#pragma once

#include <string>

// The wide form of narrow text; empty for empty text or text the code page cannot convert.
std::wstring wide(const std::string& text);

// The narrow form of wide text; a character the code page lacks becomes its default ("?").
std::string narrow(const std::wstring& text);

// The words of a Win32 error code, after `what`: "cannot make a folder: Access is denied"
// (no final full stop or line break; "error N" when Windows has no words for it).
std::string windows_error(const std::string& what, unsigned long code);
