// The collision probe. (Stub: being written.)
#include "maze/probe.h"

std::int32_t probe_position(std::int32_t, std::int32_t) {
  return 0;
}

std::int32_t probe_path(std::int32_t, std::int32_t, std::int32_t, std::int32_t) {
  return 0;
}
