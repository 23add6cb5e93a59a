// startup.sh's start-up clock: runs a program and times it to the first title frame visible in its X window.
//
// first_pixel capture PROGRAM [ARGUMENT...]
//     waits until the program's window "Orvandel" is mapped, lets it run for a while, then
//     prints the pixels at the sample points (hex, one line) and ends the program.
// first_pixel measure PIXELS PROGRAM [ARGUMENT...]
//     starts the clock, executes the program and reads the sample points from the X server
//     until every one shows its captured value; prints the milliseconds from just before
//     the exec to that moment and ends the program. Exit status 1 when no such frame came.
//
// The pixels are read back from the X server (the root window at the window's place), so the
// time covers everything up to the frame being on the screen, not only until SDL_Flip returns.
// Pixel values are compared raw, in the visual the program got; capture and measure run the
// same program on the same display.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr const char* window_name = "Orvandel";
constexpr int frame_width = 640, frame_height = 480;
constexpr long long give_up_ns = 20'000'000'000LL;
constexpr long long capture_after_ns = 1'500'000'000LL;
constexpr long poll_interval_ns = 1'000'000;

// A 6 × 5 grid over the frame, and points on the title lettering, the two buttons and the
// sound icon, where the title menu differs from a frame of its background alone.
std::vector<XPoint> sample_points() {
  std::vector<XPoint> points;
  for (int row = 0; row < 5; ++row) {
    for (int column = 0; column < 6; ++column) {
      points.push_back(XPoint{static_cast<short>(50 + 108 * column), static_cast<short>(40 + 100 * row)});
    }
  }
  for (const XPoint p : {XPoint{150, 364}, XPoint{150, 394}, XPoint{628, 458}, XPoint{200, 100}, XPoint{330, 110}}) {
    points.push_back(p);
  }
  return points;
}

long long monotonic_ns() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

void pause_ns(long ns) {
  timespec wait{0, ns};
  nanosleep(&wait, nullptr);
}

// A window that closes while we look at it is no error of ours.
int ignore_x_error(Display*, XErrorEvent*) { return 0; }

// The mapped top-level window called "Orvandel" and its frame's top-left corner on the root
// window; false while there is none.
bool find_window(Display* display, int& x, int& y) {
  const Window root = DefaultRootWindow(display);
  Window root_back = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, root, &root_back, &parent, &children, &count) == 0) return false;
  bool found = false;
  for (unsigned i = count; i-- > 0 && !found;) {   // topmost first
    char* name = nullptr;
    if (XFetchName(display, children[i], &name) != 0 && name != nullptr) {
      XWindowAttributes attributes;
      if (std::strcmp(name, window_name) == 0 && XGetWindowAttributes(display, children[i], &attributes) != 0 &&
          attributes.map_state == IsViewable && attributes.width >= frame_width && attributes.height >= frame_height) {
        Window child = 0;
        // The picture sits in the window's middle when the window is larger (a full-screen one).
        found = XTranslateCoordinates(display, children[i], root, (attributes.width - frame_width) / 2,
                                      (attributes.height - frame_height) / 2, &x, &y, &child) != 0;
      }
      XFree(name);
    }
  }
  if (children != nullptr) XFree(children);
  return found;
}

std::string read_pixels(Display* display, int x, int y, const std::vector<XPoint>& points) {
  std::string text;
  for (const XPoint& p : points) {
    XImage* image = XGetImage(display, DefaultRootWindow(display), x + p.x, y + p.y, 1, 1, AllPlanes, ZPixmap);
    char value[16];
    std::snprintf(value, sizeof value, "%s%lx", text.empty() ? "" : ",", image != nullptr ? XGetPixel(image, 0, 0) : 0xFFFFFFFFUL);
    if (image != nullptr) XDestroyImage(image);
    text += value;
  }
  return text;
}

pid_t start(char** argv) {
  const pid_t pid = fork();
  if (pid == 0) {
    execv(argv[0], argv);
    std::perror("first_pixel: exec");
    _exit(127);
  }
  return pid;
}

void end(pid_t pid) {
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

}  // namespace

int main(int argc, char** argv) {
  const bool capture = argc >= 3 && std::strcmp(argv[1], "capture") == 0;
  const bool measure = argc >= 4 && std::strcmp(argv[1], "measure") == 0;
  if (!capture && !measure) {
    std::fprintf(stderr, "usage: first_pixel capture PROGRAM [ARGUMENT...]\n"
                         "       first_pixel measure PIXELS PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "first_pixel: cannot open the display\n");
    return 2;
  }
  XSetErrorHandler(ignore_x_error);
  const std::vector<XPoint> points = sample_points();
  const std::string expected = measure ? argv[2] : "";
  const long long t0 = monotonic_ns();
  const pid_t pid = start(argv + (capture ? 2 : 3));
  if (pid < 0) return 2;
  long long seen_window = 0;
  for (;;) {
    const long long now = monotonic_ns();
    if (now - t0 > give_up_ns || waitpid(pid, nullptr, WNOHANG) == pid) break;
    int x = 0, y = 0;
    if (find_window(display, x, y)) {
      if (seen_window == 0) seen_window = now;
      if (capture && now - seen_window >= capture_after_ns) {
        std::printf("%s\n", read_pixels(display, x, y, points).c_str());
        end(pid);
        return 0;
      }
      if (measure && read_pixels(display, x, y, points) == expected) {
        const long long shown = monotonic_ns();
        std::printf("%.3f\n", static_cast<double>(shown - t0) / 1e6);
        end(pid);
        return 0;
      }
    }
    pause_ns(poll_interval_ns);
  }
  end(pid);
  std::fprintf(stderr, "first_pixel: no %s frame from %s\n", capture ? "settled" : "matching", argv[capture ? 2 : 3]);
  return 1;
}
