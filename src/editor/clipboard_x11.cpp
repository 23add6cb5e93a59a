// The clipboard on X11: a connection and an unmapped window of the editor's own hold the
// CLIPBOARD selection. SDL's own connection is left alone: its events are SDL's.
#include "editor/clipboard.h"

#include <SDL.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstring>

namespace {

constexpr int paste_wait_steps = 100;     // a paste waits at most this many steps ...
constexpr useconds_t paste_step_us = 10000;   // ... of 10 ms for the owner's answer

Display* display = nullptr;
Window window = 0;
bool tried = false;
Atom clipboard = None, targets = None, utf8_string = None, text_atom = None, paste_property = None;
std::string offered;
bool owning = false;

int (*earlier_handler)(Display*, XErrorEvent*) = nullptr;

// A requestor that went away before its answer is no fault of the editor's: errors on this
// connection are dropped; SDL's go to the handler it set.
int on_error(Display* on, XErrorEvent* error) {
  if (on == display) return 0;
  return earlier_handler != nullptr ? earlier_handler(on, error) : 0;
}

// The connection, made the first time it is needed, and only where SDL shows its window on X11.
bool connected() {
  if (tried) return display != nullptr;
  tried = true;
  char driver[32] = "";
  if (SDL_VideoDriverName(driver, sizeof driver) == nullptr || std::strcmp(driver, "x11") != 0) return false;
  display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  earlier_handler = XSetErrorHandler(on_error);
  window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  clipboard = XInternAtom(display, "CLIPBOARD", False);
  targets = XInternAtom(display, "TARGETS", False);
  utf8_string = XInternAtom(display, "UTF8_STRING", False);
  text_atom = XInternAtom(display, "TEXT", False);
  paste_property = XInternAtom(display, "ORVANDEL_PASTE", False);
  return true;
}

void answer(const XSelectionRequestEvent& request) {
  XSelectionEvent reply{};
  reply.type = SelectionNotify;
  reply.display = request.display;
  reply.requestor = request.requestor;
  reply.selection = request.selection;
  reply.target = request.target;
  reply.time = request.time;
  // An old client names no property: the target is the property then.
  reply.property = request.property != None ? request.property : request.target;
  const auto* bytes = reinterpret_cast<const unsigned char*>(offered.data());
  const int length = static_cast<int>(offered.size());
  if (!owning || request.selection != clipboard) {
    reply.property = None;
  } else if (request.target == targets) {
    const Atom offered_targets[] = {targets, utf8_string, XA_STRING, text_atom};
    XChangeProperty(display, request.requestor, reply.property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(offered_targets), 4);
  } else if (request.target == utf8_string || request.target == text_atom) {
    XChangeProperty(display, request.requestor, reply.property, utf8_string, 8, PropModeReplace, bytes, length);
  } else if (request.target == XA_STRING) {
    XChangeProperty(display, request.requestor, reply.property, XA_STRING, 8, PropModeReplace, bytes, length);
  } else {
    reply.property = None;   // MULTIPLE, TIMESTAMP and every other target are refused
  }
  XEvent sent{};
  sent.xselection = reply;
  XSendEvent(display, request.requestor, False, NoEventMask, &sent);
}

void take(const XEvent& event) {
  if (event.type == SelectionRequest) {
    answer(event.xselectionrequest);
  } else if (event.type == SelectionClear && event.xselectionclear.selection == clipboard) {
    owning = false;   // another program has the clipboard now
    offered.clear();
  }
}

// The paste property of the window as text, then deleted; false when it is none or no text.
bool read_property(std::string& text) {
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  const long longs = static_cast<long>(clipboard_paste_limit / 4);
  if (XGetWindowProperty(display, window, paste_property, 0, longs, True, AnyPropertyType, &type, &format, &items,
                         &after, &data) != Success) {
    return false;
  }
  const bool is_text = data != nullptr && format == 8 && (type == utf8_string || type == XA_STRING) && after == 0;
  if (is_text) text.assign(reinterpret_cast<const char*>(data), items);
  if (data != nullptr) XFree(data);
  return is_text;
}

bool convert(Atom target, std::string& text) {
  XDeleteProperty(display, window, paste_property);
  XConvertSelection(display, clipboard, target, paste_property, window, CurrentTime);
  XFlush(display);
  for (int step = 0; step < paste_wait_steps; ++step) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == SelectionNotify && event.xselection.requestor == window) {
        return event.xselection.property != None && read_property(text);
      }
      take(event);
    }
    usleep(paste_step_us);
  }
  return false;
}

}  // namespace

bool clipboard_offer(const std::string& text) {
  if (!connected()) return false;
  offered = text;
  XSetSelectionOwner(display, clipboard, window, CurrentTime);
  owning = XGetSelectionOwner(display, clipboard) == window;
  if (!owning) offered.clear();
  XFlush(display);
  return owning;
}

void clipboard_serve() {
  if (display == nullptr) return;
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    take(event);
  }
  XFlush(display);
}

bool clipboard_text(std::string& text) {
  text.clear();
  if (!connected()) return false;
  if (owning) {
    text = offered;
    return true;
  }
  return convert(utf8_string, text) || convert(XA_STRING, text);
}
