// The editor's host on the desktop and under the tests: no page, so no requests, nothing kept and no link.
#include "editor/host.h"

bool host_take_request(HostRequest&) { return false; }
void host_keep_maze(const std::string&, bool) {}
bool host_kept_maze(std::string&, bool&) { return false; }
bool host_opened_link(std::string&) { return false; }
void host_share_link(const std::string&) {}
void host_download(const std::string&, const std::string&) {}
