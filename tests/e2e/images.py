"""Pictures as the game draws them: its BMP and TGA files read byte by byte as its image
library reads them, and 640x480 frames composed from them with the colour key, each pixel
known or not and labelled with the layer that drew it.
"""

import os
import struct
import subprocess

import layout as L

WIDTH, HEIGHT = L.window_width, L.window_height
KEY = bytes((L.colour_key_red, L.colour_key_green, L.colour_key_blue))   # exactly magenta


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
