// Reads a Windows program's resources back through Windows' own calls, for the resource check
// (tests/windows/resources_check.py), which runs it under Wine:
//
//   orvandel-resource-probe PROGRAM.exe
//
// prints, one fact a line, in UTF-8:
//   fixed FILEVERSION PRODUCTVERSION       the four numbers of each, dotted (VS_FIXEDFILEINFO)
//   string NAME=VALUE                      each version string of the first translation
//   icon-group ID COUNT                    an icon group (RT_GROUP_ICON) and its number of entries
//   icon SIZE BITS ID HEX                  one entry of the group: its RT_ICON resource, in hex
//   lookup SIZE ID                         the entry Windows picks for SIZE (LookupIconIdFromDirectoryEx)
//   manifest-line TEXT                     each line of the manifest (RT_MANIFEST 1)
// A resource the program lacks gives no line of its kind. Exit status 0 when the program could
// be opened as a module, 1 (with a message on stderr) when not.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The sizes asked of LookupIconIdFromDirectoryEx, those Windows draws a program's icon at.
constexpr int lookup_sizes[] = {16, 20, 24, 32, 40, 48, 64, 256};

// The bytes of a group icon resource: a GRPICONDIR, then 14-byte GRPICONDIRENTRY records.
constexpr std::size_t group_header_bytes = 6;
constexpr std::size_t group_entry_bytes = 14;

std::string utf8(const wchar_t* text, int length = -1) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, length, &out[0], n, nullptr, nullptr);
  if (length < 0) out.pop_back();   // the terminator counted by a length of -1
  return out;
}

void line(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
}

std::string dotted(DWORD high, DWORD low) {
  return std::to_string(HIWORD(high)) + "." + std::to_string(LOWORD(high)) + "." + std::to_string(HIWORD(low)) +
         "." + std::to_string(LOWORD(low));
}

void print_version(const wchar_t* path) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
  if (size == 0) return;
  std::vector<unsigned char> info(size);
  if (!GetFileVersionInfoW(path, 0, size, info.data())) return;
  void* value = nullptr;
  UINT length = 0;
  if (VerQueryValueW(info.data(), L"\\", &value, &length) && length >= sizeof(VS_FIXEDFILEINFO)) {
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    line("fixed " + dotted(fixed->dwFileVersionMS, fixed->dwFileVersionLS) + " " +
         dotted(fixed->dwProductVersionMS, fixed->dwProductVersionLS));
  }
  if (!VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", &value, &length) || length < 4) return;
  const WORD* translation = static_cast<const WORD*>(value);
  wchar_t block[64];
  std::swprintf(block, 64, L"\\StringFileInfo\\%04x%04x\\", translation[0], translation[1]);
  static const wchar_t* const names[] = {L"CompanyName",      L"FileDescription", L"FileVersion",
                                         L"InternalName",     L"LegalCopyright",  L"OriginalFilename",
                                         L"ProductName",      L"ProductVersion"};
  for (const wchar_t* name : names) {
    const std::wstring query = std::wstring(block) + name;
    if (VerQueryValueW(info.data(), query.c_str(), &value, &length) && length > 0) {
      line("string " + utf8(name) + "=" + utf8(static_cast<const wchar_t*>(value)));
    }
  }
}

// A resource's bytes; empty when the module has none of that name and type.
std::vector<unsigned char> resource(HMODULE module, const wchar_t* name, const wchar_t* type) {
  HRSRC found = FindResourceW(module, name, type);
  if (found == nullptr) return {};
  HGLOBAL loaded = LoadResource(module, found);
  const DWORD size = SizeofResource(module, found);
  const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (bytes == nullptr) return {};
  const auto* first = static_cast<const unsigned char*>(bytes);
  return std::vector<unsigned char>(first, first + size);
}

std::string hex(const std::vector<unsigned char>& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

unsigned le16(const unsigned char* p) { return unsigned(p[0]) | unsigned(p[1]) << 8; }

BOOL CALLBACK print_icon_group(HMODULE module, LPCWSTR, LPWSTR name, LONG_PTR) {
  std::vector<unsigned char> group = resource(module, name, RT_GROUP_ICON);
  if (group.size() < group_header_bytes) return TRUE;
  const std::size_t count = le16(&group[4]);
  if (group.size() < group_header_bytes + count * group_entry_bytes) return TRUE;
  const std::string id = IS_INTRESOURCE(name) ? std::to_string(reinterpret_cast<ULONG_PTR>(name)) : utf8(name);
  line("icon-group " + id + " " + std::to_string(count));
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned char* e = &group[group_header_bytes + i * group_entry_bytes];
    const int size = e[0] == 0 ? 256 : e[0];
    const unsigned bits = le16(e + 6);
    const unsigned icon_id = le16(e + 12);
    const std::vector<unsigned char> bytes = resource(module, MAKEINTRESOURCEW(icon_id), RT_ICON);
    line("icon " + std::to_string(size) + " " + std::to_string(bits) + " " + std::to_string(icon_id) + " " + hex(bytes));
  }
  for (int size : lookup_sizes) {
    const int picked = LookupIconIdFromDirectoryEx(group.data(), TRUE, size, size, LR_DEFAULTCOLOR);
    line("lookup " + std::to_string(size) + " " + std::to_string(picked));
  }
  return TRUE;
}

void print_manifest(HMODULE module) {
  const std::vector<unsigned char> bytes = resource(module, MAKEINTRESOURCEW(1), RT_MANIFEST);
  const std::string text(bytes.begin(), bytes.end());
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string one = text.substr(start, end - start);
    if (!one.empty() && one.back() == '\r') one.pop_back();
    line("manifest-line " + one);
    start = end + 1;
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fputs("usage: orvandel-resource-probe PROGRAM.exe\n", stderr);
    return 1;
  }
  _setmode(_fileno(stdout), _O_BINARY);   // lines end in LF alone, as the check reads them
  HMODULE module = LoadLibraryExW(argv[1], nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (module == nullptr) {
    std::fprintf(stderr, "orvandel-resource-probe: cannot open %s as a module (error %lu)\n", utf8(argv[1]).c_str(),
                 GetLastError());
    return 1;
  }
  print_version(argv[1]);
  EnumResourceNamesW(module, RT_GROUP_ICON, print_icon_group, 0);   // none: no lines, and that is the answer
  print_manifest(module);
  FreeLibrary(module);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
