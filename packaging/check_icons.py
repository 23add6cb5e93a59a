#!/usr/bin/env python3
"""Checks icon files for the install test: each a well-formed PNG (chunk CRCs, zlib stream)
of 8-bit RGBA, square, of the size its folder names (.../hicolor/48x48/apps/NAME.png), with
at least one pixel that is not fully transparent.

    check_icons.py ICON...

Exit status 0 when every icon passes; otherwise the first fault, on stderr, ends it.
"""

import struct
import sys
import zlib


def check(path):
    size = int(path.split("/")[-3].split("x")[0])
    with open(path, "rb") as fh:
        data = fh.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: no PNG signature")
    pos, idat, ihdr, types = 8, b"", None, []
    while pos < len(data):
        n, = struct.unpack(">I", data[pos:pos + 4])
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + n]
        crc, = struct.unpack(">I", data[pos + 8 + n:pos + 12 + n])
        if zlib.crc32(kind + body) != crc:
            sys.exit(f"{path}: bad CRC in {kind}")
        types.append(kind)
        if kind == b"IHDR":
            ihdr = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    if types[0] != b"IHDR" or types[-1] != b"IEND" or ihdr is None:
        sys.exit(f"{path}: bad chunk order")
    w, h, depth, colour = ihdr[:4]
    if (w, h) != (size, size) or depth != 8 or colour != 6:
        sys.exit(f"{path}: {w}x{h} depth {depth} type {colour}, not {size}x{size} RGBA")
    raw = zlib.decompress(idat)
    if len(raw) != h * (1 + 4 * w):
        sys.exit(f"{path}: {len(raw)} bytes of pixels")
    if not any(raw[1 + y * (1 + 4 * w) + 4 * x + 3] for y in range(h) for x in range(w)):
        sys.exit(f"{path}: fully transparent")


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: check_icons.py ICON...")
    for path in sys.argv[1:]:
        check(path)


if __name__ == "__main__":
    main()
