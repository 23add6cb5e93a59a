// startup.sh's launcher: notes the time in ORVANDEL_BENCH_T0_NS, then executes the program in its place.
//
// The start-up time measured by first_frame_shim thus covers everything from this exec on:
// loading the program and its libraries, SDL, the window, the images, up to the first frame.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_launch PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  const std::string start = std::to_string(static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
  setenv("ORVANDEL_BENCH_T0_NS", start.c_str(), 1);
  execv(argv[1], argv + 1);
  std::perror("bench_launch: exec");
  return 127;
}
