#!/usr/bin/env python3
"""Counts the pixels of a window dump (xwd format, 24 or 32 bits a pixel) that are not black,
for the install test: `xwd -silent -id WINDOW | lit_pixels.py` prints the count. A dump it
cannot read (cut short, another depth) counts 0.
"""

import struct
import sys


def lit_pixels(d):
    if len(d) < 100:
        return 0
    f = struct.unpack(">25I", d[:100])
    header, w, h, order, bpp, line, masks, ncolours = f[0], f[4], f[5], f[7], f[11], f[12], f[14:17], f[19]
    if bpp not in (24, 32):
        return 0
    start = header + 12 * ncolours
    mask = masks[0] | masks[1] | masks[2]
    step, end = bpp // 8, "big" if order else "little"
    lit = 0
    for y in range(h):
        row = d[start + y * line:start + y * line + w * step]
        lit += sum(1 for x in range(0, len(row), step) if int.from_bytes(row[x:x + step], end) & mask)
    return lit


if __name__ == "__main__":
    print(lit_pixels(sys.stdin.buffer.read()))
