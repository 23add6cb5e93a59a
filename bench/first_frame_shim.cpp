// LD_PRELOAD shim for startup.sh: timestamps a program's first SDL_Flip, the first frame it shows.
//
// Measurement only, never linked into the game. On the first flip it appends
// "<pid> <ns since ORVANDEL_BENCH_T0_NS>" to the file ORVANDEL_BENCH_LOG (bench_launch sets
// the start time just before it executes the program), and when ORVANDEL_BENCH_EXIT_AT_FIRST_FRAME
// is 1 it ends the process right after that frame.
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

using FlipFunction = int (*)(SDL_Surface*);

bool seen_first_frame = false;

long long monotonic_ns() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

void record_first_frame(long long at) {
  const char* log = std::getenv("ORVANDEL_BENCH_LOG");
  const char* start = std::getenv("ORVANDEL_BENCH_T0_NS");
  if (log == nullptr || start == nullptr) return;
  char line[64];
  const int n = std::snprintf(line, sizeof line, "%d %lld\n", static_cast<int>(getpid()), at - std::atoll(start));
  const int fd = open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  if (n > 0 && write(fd, line, static_cast<size_t>(n)) < 0) {
    // Nothing to do: the script reports a run without a line as failed.
  }
  close(fd);
}

}  // namespace

extern "C" int SDL_Flip(SDL_Surface* screen) {
  static const FlipFunction real_flip = reinterpret_cast<FlipFunction>(dlsym(RTLD_NEXT, "SDL_Flip"));
  const int result = real_flip != nullptr ? real_flip(screen) : -1;
  if (!seen_first_frame) {
    seen_first_frame = true;
    record_first_frame(monotonic_ns());
    const char* leave = std::getenv("ORVANDEL_BENCH_EXIT_AT_FIRST_FRAME");
    if (leave != nullptr && std::strcmp(leave, "1") == 0) _exit(0);
  }
  return result;
}
