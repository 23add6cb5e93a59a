// Narrow and wide text by the ANSI code page, and Win32's error words.
#include "common/windows_text.h"

#include <windows.h>

std::wstring wide(const std::string& text) {
  // Returns early because MultiByteToWideChar treats a length of zero as an error.
  if (text.empty()) return std::wstring();
  // The first call, with no buffer, only measures. The length is passed explicitly, so no
  // terminating null is counted and n is exactly the size of the result; a failure gives 0 and so
  // an empty string.
  const int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &out[0], n);
  return out;
}

std::string narrow(const std::wstring& text) {
  if (text.empty()) return std::string();
  const int n = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
  return out;
}

std::string windows_error(const std::string& what, unsigned long code) {
  char text[256] = "";
  // System messages may hold placeholders such as %1; with no arguments passed, they must be left
  // unexpanded. n is 0 on failure, which leads to the numbered fallback below.
  const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                                 sizeof text, nullptr);
  std::string words(text, n);
  // Strips in whatever order they come, so "Access is denied.\r\n" loses its line break first and
  // then its full stop.
  while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == ' ' || words.back() == '.')) {
    words.pop_back();
  }
  if (words.empty()) words = "error " + std::to_string(code);
  return what + ": " + words;
}
