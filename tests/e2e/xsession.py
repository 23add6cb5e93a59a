"""The X side of the end-to-end run: the game's window, its pixels, the pointer and keys.

Pixels are read with GetImage and decoded through the visual's channel masks (SDL may
choose a DirectColor visual). Pointer motion, clicks and keys go through xdotool, which
sends them as real input through XTEST; a close request is the WM_DELETE_WINDOW message
that a window manager would send. Motion at a real mouse's report rate (125 to 1000 a
second) is injected through XTEST directly: one xdotool process per step is far too slow.
"""

import subprocess
import time

from Xlib import X, display, protocol
from Xlib.ext import xfixes  # noqa: F401  (registers the extension's requests)
from Xlib.ext import xtest

import images


def xdotool(*args):
    subprocess.run(["xdotool"] + [str(a) for a in args], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def _shift(mask):
    s = 0
    while mask and not mask & 1:
        mask >>= 1
        s += 1
    return s, mask


_inner_cache = {}


def inner_pixels(expected, spread=12):
    """Indices of the pixels of `expected` whose 3x3 neighbourhood is known and flat."""
    key = id(expected)
    if key in _inner_cache and _inner_cache[key][0] is expected:
        return _inner_cache[key][1]
    w, h = images.WIDTH, images.HEIGHT
    er, eg, eb, mask = expected.planes()
    flat = bytearray(mask)   # 0xff where known, narrowed below
    for plane in (er, eg, eb):
        for y in range(h):
            row = y * w
            for dy in (-1, 0, 1):
                yy = y + dy
                if yy < 0 or yy >= h:
                    flat[row:row + w] = bytes(w)
                    break
                other = yy * w
                for dx in (-1, 0, 1):
                    for x in range(max(0, -dx), min(w, w - dx)):
                        i = row + x
                        if flat[i] and (not mask[other + x + dx] or
                                        abs(plane[other + x + dx] - plane[i]) > spread):
                            flat[i] = 0
            flat[row] = flat[row + w - 1] = 0
    inner = [i for i, v in enumerate(flat) if v]
    _inner_cache[key] = (expected, inner)
    return inner


def _wait_until(due):
    """Sleeps until the monotonic clock reaches `due`, the last half millisecond spinning, so
    that injected events keep a mouse's rate."""
    while True:
        left = due - time.monotonic()
        if left <= 0:
            return
        if left > 0.001:
            time.sleep(left - 0.0005)


class Capture:
    """One 640x480 reading of the screen as red, green and blue planes."""

    def __init__(self, red, green, blue):
        self.red, self.green, self.blue = red, green, blue

    def pixel(self, x, y):
        i = y * images.WIDTH + x
        return self.red[i], self.green[i], self.blue[i]

    def rgb(self):
        out = bytearray(len(self.red) * 3)
        out[0::3], out[1::3], out[2::3] = self.red, self.green, self.blue
        return bytes(out)

    def save_ppm(self, path):
        with open(path, "wb") as fh:
            fh.write(b"P6\n%d %d\n255\n" % (images.WIDTH, images.HEIGHT))
            fh.write(self.rgb())

    def mismatch_scaled(self, expected, tolerance=40):
        """Like mismatch, for a picture that was scaled on its way to the screen: its edges
        blend, so only the pixels whose whole 3x3 neighbourhood is known and of one colour
        (within a few steps) are compared, each within `tolerance` per channel."""
        inner = inner_pixels(expected)
        er, eg, eb, _ = expected.planes()
        count, first = 0, None
        for got, want in ((self.red, er), (self.green, eg), (self.blue, eb)):
            for i in inner:
                if abs(got[i] - want[i]) > tolerance:
                    count += 1
                    if first is None or i < first:
                        first = i
        if first is None:
            return None
        return count, first % images.WIDTH, first // images.WIDTH

    def mismatch(self, expected):
        """None when every known pixel of `expected` matches; else (count, first x, y)."""
        er, eg, eb, mask = expected.planes()
        m = int.from_bytes(mask, "big")
        diff = 0
        for got, want in ((self.red, er), (self.green, eg), (self.blue, eb)):
            diff |= (int.from_bytes(got, "big") ^ int.from_bytes(want, "big")) & m
        if not diff:
            return None
        d = diff.to_bytes(len(mask), "big")
        first = len(d) - len(d.lstrip(b"\0"))
        count = len(d) - d.count(0)
        return count, first % images.WIDTH, first // images.WIDTH


class Session:
    def __init__(self):
        self.d = display.Display()
        self.screen = self.d.screen()
        self.root = self.screen.root
        self.atom_protocols = self.d.intern_atom("WM_PROTOCOLS")
        self.atom_delete = self.d.intern_atom("WM_DELETE_WINDOW")
        self.d.xfixes_query_version()
        info = self.d.display.info
        self.lsb_first = info.image_byte_order == X.LSBFirst
        self.bpp = {f.depth: f.bits_per_pixel for f in info.pixmap_formats}

    @property
    def size(self):
        return self.screen.width_in_pixels, self.screen.height_in_pixels

    # -- windows ---------------------------------------------------------------------------

    def find_window(self, name="Orvandel"):
        """The mapped top-level window with this name, or None."""
        for w in self.root.query_tree().children:
            try:
                if w.get_wm_name() == name and w.get_attributes().map_state == X.IsViewable:
                    return w
            except Exception:   # a window that went away while we looked
                continue
        return None

    def fullscreen_window(self):
        """The window that shows the game in full screen, or None: classic SDL 1.2's own
        mapped override-redirect child of the root that covers the whole screen, or (SDL 1.2
        over SDL 2) the named window, which the window manager put over the whole screen."""
        width, height = self.size
        for w in self.root.query_tree().children:
            try:
                a = w.get_attributes()
                g = w.get_geometry()
                name = w.get_wm_name()
            except Exception:
                continue
            if a.map_state == X.IsViewable and (g.width, g.height) == (width, height) and \
                    (a.override_redirect or name == "Orvandel"):
                return w
        return None

    def is_override_redirect(self, w):
        return bool(w.get_attributes().override_redirect)

    def geometry(self, w):
        g = w.get_geometry()
        t = w.translate_coords(self.root, 0, 0)
        return -t.x, -t.y, g.width, g.height

    def close_request(self, w):
        """What a window manager sends when the user closes the window."""
        ev = protocol.event.ClientMessage(window=w, client_type=self.atom_protocols,
                                          data=(32, [self.atom_delete, X.CurrentTime, 0, 0, 0]))
        w.send_event(ev, event_mask=0)
        self.d.flush()

    # -- pixels ----------------------------------------------------------------------------

    def capture(self, x, y, drawable=None, visual=None):
        """The 640x480 area at (x, y) of the screen (or of `drawable`)."""
        return Capture(*self._planes(x, y, images.WIDTH, images.HEIGHT, drawable, visual))

    def capture_scaled(self, x, y, scale):
        """The picture shown `scale` times as large at (x, y) of the screen, read back at
        640x480: each picture pixel is the screen pixel under its centre."""
        w, h = round(images.WIDTH * scale), round(images.HEIGHT * scale)
        planes = self._planes(x, y, w, h)
        cols = [min(w - 1, int((i + 0.5) * scale)) for i in range(images.WIDTH)]
        rows = [min(h - 1, int((j + 0.5) * scale)) for j in range(images.HEIGHT)]
        out = []
        for plane in planes:
            picked = bytearray()
            for r in rows:
                line = plane[r * w:(r + 1) * w]
                picked += bytes(line[c] for c in cols)
            out.append(bytes(picked))
        return Capture(*out)

    def _planes(self, x, y, w, h, drawable=None, visual=None):
        drawable = drawable or self.root
        img = drawable.get_image(x, y, w, h, X.ZPixmap, 0xFFFFFFFF)
        vis = self._visual(visual or self.screen.root_visual)
        bpp = self.bpp[img.depth]
        data = img.data
        planes = []
        for mask in (vis.red_mask, vis.green_mask, vis.blue_mask):
            shift, bits = _shift(mask)
            if bpp == 32 and bits == 0xFF and shift % 8 == 0:
                byte = shift // 8 if self.lsb_first else 3 - shift // 8
                planes.append(bytes(data[byte::4]))
            else:
                planes.append(self._slow_plane(data, bpp, mask, w, h))
        return planes

    def _slow_plane(self, data, bpp, mask, width, height):
        """Decodes any other pixel layout one pixel at a time, scaled to 8 bits."""
        shift, bits = _shift(mask)
        size = bpp // 8
        order = "little" if self.lsb_first else "big"
        out = bytearray(width * height)
        pad = (-(width * size)) % 4
        stride = width * size + pad
        for y in range(height):
            for x in range(width):
                o = y * stride + x * size
                v = (int.from_bytes(data[o:o + size], order) >> shift) & bits
                out[y * width + x] = v * 255 // bits if bits else 0
        return bytes(out)

    def _visual(self, visual_id):
        for depth in self.screen.allowed_depths:
            for v in depth.visuals:
                if v.visual_id == visual_id:
                    return v
        raise LookupError("visual 0x%x not found" % visual_id)

    def cursor_visible(self):
        """Whether the pointer's current cursor has any opaque pixel."""
        img = self.d.xfixes_get_cursor_image(self.root)
        return any(p >> 24 for p in img.cursor_image)

    # -- input -----------------------------------------------------------------------------

    def pointer(self):
        p = self.root.query_pointer()
        return p.root_x, p.root_y

    def move(self, x, y):
        xdotool("mousemove", x, y)

    def glide(self, positions, pause=0.015):
        """Moves the pointer through screen positions, one small step at a time."""
        if not positions:
            return
        args = []
        for x, y in positions:
            args += ["mousemove", x, y, "sleep", pause]
        xdotool(*args)

    def region(self, x, y, w, h):
        """The w x h area at (x, y) of the screen as rows of (r, g, b): a quick look at a few
        pixels, far cheaper than a whole capture."""
        img = self.root.get_image(x, y, w, h, X.ZPixmap, 0xFFFFFFFF)
        vis = self._visual(self.screen.root_visual)
        size = self.bpp[img.depth] // 8
        order = "little" if self.lsb_first else "big"
        stride = w * size + (-(w * size)) % 4
        fields = [_shift(m) for m in (vis.red_mask, vis.green_mask, vis.blue_mask)]
        rows = []
        for row in range(h):
            out = []
            for col in range(w):
                o = row * stride + col * size
                v = int.from_bytes(img.data[o:o + size], order)
                out.append(tuple(((v >> sh) & bits) * 255 // bits if bits else 0 for sh, bits in fields))
            rows.append(out)
        return rows

    def inject_motion(self, positions, rate):
        """Moves the pointer through screen positions at `rate` events a second, as a mouse
        reports; returns the monotonic time of the last event's delivery to the server."""
        period = 1.0 / rate
        start = time.monotonic()
        for i, (x, y) in enumerate(positions):
            _wait_until(start + i * period)
            xtest.fake_input(self.d, X.MotionNotify, x=x, y=y)
            self.d.flush()
        self.d.sync()
        return time.monotonic()

    def inject_clicks(self, count, rate, button=1):
        """Presses and releases `button` in turn, `count` events at `rate` a second where the
        pointer is, as a free-spinning wheel or a macro does; returns the monotonic time of
        the last event's delivery to the server."""
        period = 1.0 / rate
        start = time.monotonic()
        for i in range(count):
            _wait_until(start + i * period)
            xtest.fake_input(self.d, X.ButtonPress if i % 2 == 0 else X.ButtonRelease, button)
            self.d.flush()
        self.d.sync()
        return time.monotonic()

    def inject_button(self, pressed, button=1):
        xtest.fake_input(self.d, X.ButtonPress if pressed else X.ButtonRelease, button)
        self.d.sync()
        return time.monotonic()

    def press(self, button=1):
        xdotool("mousedown", button)

    def release(self, button=1):
        xdotool("mouseup", button)

    def click(self, x, y, button=1):
        xdotool("mousemove", x, y, "sleep", 0.03, "mousedown", button, "sleep", 0.03,
                "mouseup", button)

    def key(self, w, name):
        """Presses and releases a key with the window focused (no window manager here:
        focus follows the pointer, so it is set explicitly)."""
        xdotool("windowfocus", w.id, "sleep", 0.02, "key", name)


def wait_for(predicate, timeout, interval=0.02):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            return value
        time.sleep(interval)
