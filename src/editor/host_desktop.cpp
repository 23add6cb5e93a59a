// The editor's host on the desktop and under the tests: no page, so no requests, nothing kept
// and no link to open; a level link made is printed on standard output, to copy from there.
#include "editor/host.h"

#include <cstdio>

bool host_take_request(HostRequest&) { return false; }
void host_keep_maze(const std::string&, bool) {}
bool host_kept_maze(std::string&, bool&) { return false; }
bool host_opened_link(std::string&) { return false; }
void host_share_link(const std::string& fragment) {
  std::printf("level link: #%s\n", fragment.c_str());
  std::fflush(stdout);
}
void host_download(const std::string&, const std::string&) {}
