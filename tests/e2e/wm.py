"""A minimal window manager for the full-screen check: just enough of one for a window to ask
for full screen the way desktops answer (the _NET_WM_STATE_FULLSCREEN message).

SDL 1.2 over SDL 2 goes full screen only through the window manager; with none (a bare Xvfb)
its request goes unanswered and the window stays as it is. Classic SDL 1.2 maps its own
screen-sized window instead and needs none. This one maps and configures windows as they ask,
never reparents them (so the named window stays a child of the root, as the run expects), and
puts a window that asks for full screen over the whole screen, then back where it was.

    python3 wm.py     (on $DISPLAY; prints "ready" once it manages the screen; ends on SIGTERM)
"""

import signal
import sys

from Xlib import X, Xatom, display, error


def main():
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    d = display.Display()
    screen = d.screen()
    root = screen.root
    atom = d.intern_atom
    net_wm_state = atom("_NET_WM_STATE")
    fullscreen = atom("_NET_WM_STATE_FULLSCREEN")
    check = atom("_NET_SUPPORTING_WM_CHECK")

    failed = []
    root.change_attributes(event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask,
                           onerror=lambda *a: failed.append(a))
    d.sync()
    if failed:
        print("wm: another window manager runs", flush=True)
        return 1

    # What a client reads to know an EWMH window manager runs and what it supports.
    marker = root.create_window(-10, -10, 1, 1, 0, X.CopyFromParent, override_redirect=True)
    for w in (root, marker):
        w.change_property(check, Xatom.WINDOW, 32, [marker.id])
    marker.change_property(atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8, b"orvandel-e2e-wm")
    root.change_property(atom("_NET_SUPPORTED"), Xatom.ATOM, 32, [net_wm_state, fullscreen])
    d.sync()
    print("ready", flush=True)

    saved = {}   # window id -> geometry before full screen
    while True:
        ev = d.next_event()
        try:
            if ev.type == X.MapRequest:
                ev.window.map()
            elif ev.type == X.ConfigureRequest:
                if ev.window.id in saved:
                    continue   # a full-screen window keeps the screen
                values = {}
                for bit, name in ((X.CWX, "x"), (X.CWY, "y"), (X.CWWidth, "width"),
                                  (X.CWHeight, "height"), (X.CWBorderWidth, "border_width")):
                    if ev.value_mask & bit:
                        values[name] = getattr(ev, name)
                if values:
                    ev.window.configure(**values)
            elif ev.type == X.ClientMessage and ev.client_type == net_wm_state:
                action, first, second = ev.data[1][:3]
                if fullscreen not in (first, second):
                    continue
                w = ev.window
                on = w.id in saved
                want = {0: False, 1: True, 2: not on}.get(action, on)
                if want and not on:
                    g = w.get_geometry()
                    t = w.translate_coords(root, 0, 0)
                    saved[w.id] = (-t.x, -t.y, g.width, g.height)
                    w.configure(x=0, y=0, width=screen.width_in_pixels,
                                height=screen.height_in_pixels, border_width=0, stack_mode=X.Above)
                    w.change_property(net_wm_state, Xatom.ATOM, 32, [fullscreen])
                elif on and not want:
                    x, y, width, height = saved.pop(w.id)
                    w.configure(x=x, y=y, width=width, height=height)
                    w.change_property(net_wm_state, Xatom.ATOM, 32, [])
            elif ev.type == X.DestroyNotify:
                saved.pop(ev.window.id, None)
        except error.XError:
            pass   # the window went away meanwhile
        d.flush()


if __name__ == "__main__":
    sys.exit(main())
