"""What the game should show: its pictures composed from the real Data files.

Every expected frame is built at run time from the images in the build's Data folder,
drawn in the game's order with its colour key, so the end-to-end run follows the art
wherever it changes. Also here: the level files read the way the game reads them, and
the pointer paths that steer the player through them.
"""

import collections
import copy
import os
import re
import struct
import subprocess

import layout as L

WIDTH, HEIGHT = L.window_width, L.window_height
KEY = bytes((L.colour_key_red, L.colour_key_green, L.colour_key_blue))   # exactly magenta
BLOCK = L.cell_size
COLUMNS, ROWS = L.level_columns, L.level_rows
CENTRE = BLOCK // 2
REACH = L.probe_reach

# Frame tables of the sprite sheets: entry i as (x, y, width, height).
def button_frame(i):
    return (0, L.button_pitch * i, L.button_width, L.button_height)


def sound_frame(i):
    return (0, L.sound_icon_height * i, L.sound_icon_width, L.sound_icon_height)


def block_frame(i):
    return (L.block_size * i, 0, L.block_size, L.block_size)


def lives_frame(i):
    return (0, L.lives_height * i, L.lives_width, L.lives_height)


class Image:
    """An image file as 8-bit RGB rows. BMP and TGA files are read here, byte by byte as
    the game's image library reads them; any other layout is left to ImageMagick."""

    def __init__(self, name, width, height, rgb):
        self.name, self.width, self.height, self.rgb = name, width, height, rgb

    @classmethod
    def load(cls, path):
        """None for a missing file."""
        if not os.path.isfile(path):
            return None
        with open(path, "rb") as fh:
            data = fh.read()
        decoded = None
        try:
            if data[:2] == b"BM":
                decoded = _read_bmp(data)
            elif path.lower().endswith(".tga"):
                decoded = _read_tga(data)
        except (IndexError, ValueError, struct.error):
            decoded = None
        if decoded is None:
            decoded = _read_with_imagemagick(path)
        width, height, rgb = decoded
        return cls(os.path.basename(path), width, height, bytes(rgb))


def _read_with_imagemagick(path):
    size = subprocess.run(["identify", "-format", "%w %h\n", path + "[0]"],
                          capture_output=True, text=True, check=True).stdout.split()
    width, height = int(size[0]), int(size[1])
    rgb = subprocess.run(["convert", path + "[0]", "-alpha", "off", "-depth", "8", "rgb:-"],
                         capture_output=True, check=True).stdout
    if len(rgb) != width * height * 3:
        raise ValueError("%s: %d bytes of RGB for %dx%d" % (path, len(rgb), width, height))
    return width, height, rgb


def _bgr_rows_to_rgb(rows, width, bpp):
    """Rows of B, G, R (and a fourth byte) pixels, top row first, to one RGB string."""
    out = bytearray()
    for row in rows:
        line = bytearray(width * 3)
        line[0::3], line[1::3], line[2::3] = row[2::bpp], row[1::bpp], row[0::bpp]
        out += line
    return out


def _read_tga(data):
    """Uncompressed or run-length true-colour TGA of 24 or 32 bits; None for others.
    Alpha is dropped: the game draws every picture opaque but for its colour key."""
    id_len, cmap_type, kind = data[0], data[1], data[2]
    width, height = struct.unpack_from("<HH", data, 12)
    bits, desc = data[16], data[17]
    if cmap_type != 0 or kind not in (2, 10) or bits not in (24, 32) or width == 0 or height == 0:
        return None
    bpp = bits // 8
    at = 18 + id_len
    count = width * height * bpp
    if kind == 2:
        pixels = data[at:at + count]
    else:
        out = bytearray()
        while len(out) < count:
            head = data[at]
            at += 1
            n = (head & 0x7F) + 1
            if head & 0x80:
                out += data[at:at + bpp] * n
                at += bpp
            else:
                out += data[at:at + n * bpp]
                at += n * bpp
        pixels = bytes(out[:count])
    if len(pixels) != count:
        raise ValueError("TGA cut short")
    stride = width * bpp
    rows = [pixels[r * stride:(r + 1) * stride] for r in range(height)]
    if not desc & 0x20:          # bottom-up unless the top-origin bit is set
        rows.reverse()
    if desc & 0x10:              # right-to-left
        rows = [b"".join(row[i:i + bpp] for i in range(stride - bpp, -1, -bpp)) for row in rows]
    return width, height, _bgr_rows_to_rgb(rows, width, bpp)


def _read_bmp(data):
    """Uncompressed BMP of 24 or 32 bits, or 8 bits with a palette; None for others."""
    offset = struct.unpack_from("<I", data, 10)[0]
    header = struct.unpack_from("<I", data, 14)[0]
    if header < 40:
        return None
    width, height, _, bits, compression = struct.unpack_from("<iiHHI", data, 18)
    top_down = height < 0
    height = abs(height)
    if width <= 0 or height == 0 or compression not in (0, 3):
        return None
    if compression == 3 and bits == 32:
        masks = struct.unpack_from("<III", data, 54) if header == 40 else struct.unpack_from("<III", data, 40 + 14)
        if masks != (0xFF0000, 0xFF00, 0xFF):
            return None
    elif compression == 3:
        return None
    stride = (width * bits + 31) // 32 * 4
    rows = [data[offset + r * stride:offset + (r + 1) * stride] for r in range(height)]
    if any(len(row) < stride for row in rows):
        raise ValueError("BMP cut short")
    if not top_down:
        rows.reverse()
    if bits in (24, 32):
        bpp = bits // 8
        return width, height, _bgr_rows_to_rgb([row[:width * bpp] for row in rows], width, bpp)
    if bits == 8:
        colours = struct.unpack_from("<I", data, 46)[0] or 256
        palette = data[14 + header:14 + header + 4 * colours]
        table = [bytes((palette[4 * i + 2], palette[4 * i + 1], palette[4 * i])) for i in range(colours)]
        out = bytearray()
        for row in rows:
            out += b"".join(table[i] if i < colours else b"\0\0\0" for i in row[:width])
        return width, height, out
    return None


class Frame:
    """A 640x480 picture with, per pixel, whether it is known and which layer drew it.

    Pixels that no layer covers (a keyed pixel over nothing) are unknown: the game leaves
    there whatever an earlier frame drew, so a comparison skips them.
    """

    def __init__(self):
        self.rgb = bytearray(WIDTH * HEIGHT * 3)
        self.known = bytearray(WIDTH * HEIGHT)
        self.layer = [None] * (WIDTH * HEIGHT)
        self._planes = None

    def copy(self):
        other = Frame.__new__(Frame)
        other.rgb = bytearray(self.rgb)
        other.known = bytearray(self.known)
        other.layer = list(self.layer)
        other._planes = None
        return other

    def fill(self, colour, name):
        self.rgb[:] = bytes(colour) * (WIDTH * HEIGHT)
        self.known[:] = b"\x01" * (WIDTH * HEIGHT)
        self.layer = [name] * (WIDTH * HEIGHT)
        self._planes = None
        return self

    def draw(self, image, x, y, frame=None, label=None):
        """Blits `image` (or its `frame`) with its top-left corner at (x, y), clipped to
        the image and to the picture, skipping the key colour as every image of the game does."""
        if image is None:
            return self
        self._planes = None
        label = label or image.name
        fx, fy, fw, fh = frame if frame else (0, 0, image.width, image.height)
        # clip the frame to the image
        fw = min(fw, image.width - fx)
        fh = min(fh, image.height - fy)
        for row in range(max(0, fh)):
            ty = y + row
            if not 0 <= ty < HEIGHT:
                continue
            sx0, tx0, count = fx, x, fw
            if tx0 < 0:
                sx0, count, tx0 = sx0 - tx0, count + tx0, 0
            count = min(count, WIDTH - tx0)
            if count <= 0:
                continue
            so = ((fy + row) * image.width + sx0) * 3
            src = image.rgb[so:so + count * 3]
            to = ty * WIDTH + tx0
            if KEY not in src:
                self.rgb[to * 3:(to + count) * 3] = src
                self.known[to:to + count] = b"\x01" * count
                self.layer[to:to + count] = [label] * count
                continue
            for i in range(count):
                p = src[i * 3:i * 3 + 3]
                if p != KEY:
                    self.rgb[(to + i) * 3:(to + i) * 3 + 3] = p
                    self.known[to + i] = 1
                    self.layer[to + i] = label
        return self

    def over(self, colour, name):
        """A copy with every pixel that no layer covers known as `colour`: what a frame
        shows when nothing was drawn there before, as on a window's first frame."""
        other = self.copy()
        for i, k in enumerate(other.known):
            if not k:
                other.rgb[i * 3:i * 3 + 3] = bytes(colour)
                other.known[i] = 1
                other.layer[i] = name
        return other

    def pixel(self, x, y):
        o = (y * WIDTH + x) * 3
        return tuple(self.rgb[o:o + 3])

    def planes(self):
        """(red, green, blue, mask) as bytes of one byte per pixel; mask is 0xff where known."""
        if self._planes is None:
            mask = bytes(self.known).replace(b"\x01", b"\xff")
            self._planes = bytes(self.rgb[0::3]), bytes(self.rgb[1::3]), bytes(self.rgb[2::3]), mask
        return self._planes


class Content:
    """The images of a build's Data folder and the frames the game composes from them."""

    IMAGES = ["bcMenu.bmp", "buttonsMenu.bmp", "title.tga", "buttonsPresent.bmp", "blocks.bmp",
              "player.bmp", "presentation.tga", "lifes.bmp", "ann.bmp", "sound.bmp"]

    def __init__(self, data_dir):
        self.data_dir = data_dir
        self.images = {}
        for name in self.IMAGES:
            self.images[name.split(".")[0]] = Image.load(os.path.join(data_dir, name))
        missing = [n for n in self.IMAGES if self.images[n.split(".")[0]] is None]
        if missing:
            raise FileNotFoundError("Data lacks " + ", ".join(missing))
        self._cache = {}

    def img(self, name):
        return self.images[name]

    def without(self, *names):
        """The same content with these images missing, as when the game refuses their files:
        it then draws nothing in their place."""
        other = copy.copy(self)
        other.images = dict(self.images, **{n: None for n in names})
        other._cache = {}
        return other

    def slides(self, prefix):
        """The slide files of a show, in order up to the first that is missing."""
        found = []
        for n in range(L.first_slide, L.slide_limit):
            path = os.path.join(self.data_dir, "%s%02d.tga" % (prefix, n))
            if not os.path.isfile(path):
                break
            found.append(path)
        return found

    def _cached(self, key, build):
        if key not in self._cache:
            self._cache[key] = build()
        return self._cache[key]

    def title_menu(self, a_down=False, b_down=False, music_on=True):
        def build():
            f = Frame()
            f.draw(self.img("bcMenu"), 0, 0)
            f.draw(self.img("buttonsMenu"), L.play_button_left, L.play_button_top, button_frame(1 if a_down else 0),
                   label="buttonsMenu.bmp frame %d" % (1 if a_down else 0))
            f.draw(self.img("buttonsMenu"), L.exit_button_left, L.exit_button_top, button_frame(3 if b_down else 2),
                   label="buttonsMenu.bmp frame %d" % (3 if b_down else 2))
            f.draw(self.img("title"), L.title_left, L.title_top)
            f.draw(self.img("sound"), L.sound_icon_left, L.sound_icon_top, sound_frame(0 if music_on else 1),
                   label="sound.bmp frame %d" % (0 if music_on else 1))
            return f
        return self._cached(("title", a_down, b_down, music_on), build)

    def mode_menu(self, a_down=False, b_down=False):
        def build():
            f = Frame()
            f.draw(self.img("presentation"), 0, 0)
            f.draw(self.img("buttonsPresent"), L.go_button_left, L.go_button_top, button_frame(1 if a_down else 0),
                   label="buttonsPresent.bmp frame %d" % (1 if a_down else 0))
            f.draw(self.img("buttonsPresent"), L.story_button_left, L.story_button_top, button_frame(3 if b_down else 2),
                   label="buttonsPresent.bmp frame %d" % (3 if b_down else 2))
            return f
        return self._cached(("mode", a_down, b_down), build)

    def slide(self, path, pressed=False):
        def build():
            f = Frame()
            f.draw(Image.load(path), 0, 0)
            f.draw(self.img("buttonsPresent"), L.next_button_left, L.next_button_top, button_frame(1 if pressed else 0),
                   label="buttonsPresent.bmp frame %d" % (1 if pressed else 0))
            return f
        return self._cached(("slide", path, pressed), build)

    def level_picture(self, level):
        """The maze drawn once per level: a black surface with one block per cell."""
        def build():
            f = Frame().fill((0, 0, 0), "level picture")
            for r in range(ROWS):
                for c in range(COLUMNS):
                    kind = level.grid[r][c]
                    i = {FLOOR: 0, START: 0, WALL: 1, GOAL: 2}[kind]
                    f.draw(self.img("blocks"), BLOCK * c, BLOCK * r, block_frame(i),
                           label="blocks.bmp frame %d (cell %d,%d)" % (i, c, r))
            return f
        return self._cached(("level", level.key()), build)

    def waiting(self, level, crashes):
        """A level's frame while the attempt waits: the player on the start cell, the
        lives strip and the prompt."""
        def build():
            f = self.level_picture(level).copy()
            sx, sy = level.start_centre()
            f.draw(self.img("player"), sx - L.player_offset, sy - L.player_offset)
            f.draw(self.img("lifes"), L.lives_left, L.lives_top, lives_frame(crashes),
                   label="lifes.bmp frame %d" % crashes)
            f.draw(self.img("ann"), L.ann_left, L.ann_top)
            return f
        return self._cached(("waiting", level.key(), crashes), build)

    def moving(self, level, crashes, x, y):
        """A level's frame while the player steers, the pointer at (x, y)."""
        f = self.level_picture(level).copy()
        f.draw(self.img("player"), x - L.player_offset, y - L.player_offset)
        f.draw(self.img("lifes"), L.lives_left, L.lives_top, lives_frame(crashes), label="lifes.bmp frame %d" % crashes)
        return f


# ---------------------------------------------------------------------------------------
# Levels

FLOOR, GOAL, START, WALL = 0, 1, 2, -1
CELL_KINDS = {ord("o"): FLOOR, ord("b"): GOAL, ord("s"): START, ord("x"): WALL}


class Level:
    """A level as the game sees it: its grid after reading the file over the grid that
    the level before it left, and the start cell."""

    def __init__(self, number, path, grid, start):
        self.number, self.path, self.grid, self.start = number, path, grid, start

    def key(self):
        return (self.number, tuple(tuple(r) for r in self.grid), self.start)

    def start_centre(self):
        c, r = self.start
        return BLOCK * c + CENTRE, BLOCK * r + CENTRE

    def cell(self, c, r):
        if 0 <= c < COLUMNS and 0 <= r < ROWS:
            return self.grid[r][c]
        return WALL     # off the grid counts as a wall, the safe side for a path

    def probe(self, x, y):
        """-1 on a wall, 1 on a goal, 0 when clear: four corners REACH px around (x, y)."""
        for dx, dy in ((-REACH, -REACH), (REACH, -REACH), (-REACH, REACH), (REACH, REACH)):
            px, py = x + dx, y + dy
            c, r = int(px / BLOCK), int(py / BLOCK)   # truncating toward zero
            kind = self.cell(c, r)
            if kind == WALL:
                return -1
            if kind == GOAL:
                return 1
        return 0


def read_levels(data_dir):
    """The levels 1..9 in play order, up to the first missing file; each read over the
    grid that the one before left, as the game does (text mode: CR LF reads as LF, a
    Ctrl-Z ends the file)."""
    grid = [[FLOOR] * COLUMNS for _ in range(ROWS)]
    start = (0, 0)
    levels = []
    for n in range(L.first_level, L.last_level + 1):
        path = os.path.join(data_dir, "level%d.txt" % n)
        if not os.path.isfile(path):
            break
        with open(path, "rb") as fh:
            raw = fh.read()
        raw = raw.split(b"\x1a", 1)[0].replace(b"\r\n", b"\n")
        pos, last = 0, None

        def read():
            nonlocal pos, last
            if pos < len(raw):
                last = raw[pos]
                pos += 1
            return last

        grid = [list(r) for r in grid]
        for i in range(ROWS * COLUMNS):
            ch = read()
            if ch == 10:
                ch = read()
            if ch in CELL_KINDS:
                grid[i // COLUMNS][i % COLUMNS] = CELL_KINDS[ch]
        for r in range(ROWS):
            for c in range(COLUMNS):
                if grid[r][c] == START:
                    start = (c, r)
        levels.append(Level(n, path, grid, start))
    return levels


def cell_route(level, goal_test):
    """Shortest route over open cells (4-neighbour) from the start cell to the first
    cell that passes `goal_test`; a list of (column, row), or None."""
    first = level.start
    seen = {first: None}
    queue = collections.deque([first])
    while queue:
        cell = queue.popleft()
        if goal_test(cell):
            route = []
            while cell is not None:
                route.append(cell)
                cell = seen[cell]
            return route[::-1]
        c, r = cell
        for nc, nr in ((c + 1, r), (c - 1, r), (c, r + 1), (c, r - 1)):
            if (nc, nr) not in seen and level.cell(nc, nr) != WALL:
                seen[(nc, nr)] = cell
                # a goal cell ends the route: the player never walks through one
                if level.cell(nc, nr) == GOAL and not goal_test((nc, nr)):
                    continue
                queue.append((nc, nr))
    return None


def centres(route):
    return [(BLOCK * c + CENTRE, BLOCK * r + CENTRE) for c, r in route]


def goal_points(level):
    """Pointer waypoints from the start centre to a goal cell's centre, by our own search."""
    route = cell_route(level, lambda cell: level.cell(*cell) == GOAL)
    return centres(route) if route else None


def crash_points(level):
    """Waypoints from the start centre into the nearest wall next to an open cell: the
    route to that cell's centre, then half a cell on toward the wall."""
    def beside_wall(cell):
        c, r = cell
        return level.cell(c, r) != GOAL and any(
            level.cell(c + dc, r + dr) == WALL for dc, dr in ((1, 0), (-1, 0), (0, 1), (0, -1)))
    route = cell_route(level, beside_wall)
    if not route:
        return None
    c, r = route[-1]
    for dc, dr in ((1, 0), (-1, 0), (0, 1), (0, -1)):
        if level.cell(c + dc, r + dr) == WALL:
            x, y = centres(route)[-1]
            return centres(route) + [(x + CENTRE * dc, y + CENTRE * dr)]
    return None


def steps(points, start=None, stride=(3, 4)):
    """Pointer positions from `start` (or the first point) through the points, in straight
    moves of 3 or 4 px, alternately, as a hand would move the mouse."""
    out = []
    here = start or points[0]
    k = 0
    for target in points:
        while here != target:
            dx, dy = target[0] - here[0], target[1] - here[1]
            dist = max(abs(dx), abs(dy))
            step = stride[k % len(stride)]
            k += 1
            if dist <= step:
                here = target
            else:
                here = (here[0] + round(dx * step / dist), here[1] + round(dy * step / dist))
            out.append(here)
    return out


def walk(level, positions):
    """Plays `positions` against our model of the probe: ('goal', i), ('wall', i) or
    ('clear', None) with i the index of the first position that touches it."""
    for i, (x, y) in enumerate(positions):
        r = level.probe(x, y)
        if r == -1:
            return "wall", i
        if r == 1:
            return "goal", i
    return "clear", None


def find_checker(build_dir):
    for rel in ("orvandel-check-level", "tools/orvandel-check-level"):
        path = os.path.join(build_dir, rel)
        if os.path.isfile(path) and os.access(path, os.X_OK):
            return path
    return None


def checker_points(checker, build_dir, level):
    """The pointer positions that `orvandel-check-level --path` prints for a level (one
    "x y" line each), cut down to the corners of the path: straight runs between them are
    then walked in our own small steps."""
    rel = os.path.relpath(level.path, build_dir)
    done = subprocess.run([checker, "--path", rel], cwd=build_dir, capture_output=True,
                          text=True, timeout=30)
    if done.returncode != 0:
        raise RuntimeError("%s --path %s exited %d: %s" % (os.path.basename(checker), rel, done.returncode,
                                                          done.stderr.strip() or done.stdout.strip()))
    pairs = [(int(a), int(b)) for a, b in re.findall(r"^\s*(-?\d+)\s+(-?\d+)\s*$", done.stdout, re.M)]
    if not pairs:
        raise RuntimeError("%s --path %s printed no positions" % (os.path.basename(checker), rel))
    return corners(pairs)


def corners(points):
    """The first and last point and every point where the direction of travel changes."""
    out = [points[0]]
    for i in range(1, len(points) - 1):
        a, b, c = out[-1], points[i], points[i + 1]
        if (b[0] - a[0]) * (c[1] - b[1]) != (b[1] - a[1]) * (c[0] - b[0]):
            out.append(b)
    if len(points) > 1 and points[-1] != out[-1]:
        out.append(points[-1])
    return out
