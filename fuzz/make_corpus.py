#!/usr/bin/env python3
# Writes the fuzzers' seed corpus: a few tiny level files and BMP and TGA pictures of our own.
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))
level_dir = os.path.join(here, "corpus", "level")
image_dir = os.path.join(here, "corpus", "image")
os.makedirs(level_dir, exist_ok=True)
os.makedirs(image_dir, exist_ok=True)


def write(folder, name, data):
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


rows = [b"xxxxxxxxxxxxxxxx", b"xsooooooxoooooox", b"xoxxxxxoxoxxxxox", b"xoxoooxoooxoobox"]
rows += [b"xoxoxoxxxxxoxxox", b"xoooxoooooooooox"] * 3 + [b"xoooooooooooooox", b"xxxxxxxxxxxxxxxx"]
write(level_dir, "lf.txt", b"\n".join(rows) + b"\n")
write(level_dir, "crlf.txt", b"\r\n".join(rows) + b"\r\n")
write(level_dir, "one_line.txt", b"".join(rows))
write(level_dir, "short.txt", b"\n".join(rows[:5]) + b"\nxxb")
write(level_dir, "odd_bytes.txt", b"so\x00b\r\rx\n\nX. \x1aoooo" + bytes(range(128, 160)))


def bmp(width, height, bits, pixels, palette=b"", compression=0, info=40):
    offset = 14 + info + len(palette)
    if info == 12:
        header = struct.pack("<IHHHH", 12, width, height, 1, bits)
    else:
        header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, compression, len(pixels), 2835, 2835,
                             len(palette) // 4, 0)
    return b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset) + header + palette + pixels


def tga(kind, width, height, bits, pixels, colour_map=b"", map_bits=0):
    entries = len(colour_map) // max(map_bits // 8, 1)
    header = struct.pack("<BBBHHBHHHHBB", 0, 1 if colour_map else 0, kind, 0, entries, map_bits, 0, 0,
                         width, height, bits, 0x20)
    return header + colour_map + pixels


magenta, red, grey = b"\xff\x00\xff", b"\x00\x00\xff", b"\x80\x80\x80"
write(image_dir, "rgb24.bmp", bmp(2, 2, 24, magenta + red + b"\0\0" + grey + magenta + b"\0\0"))
write(image_dir, "palette8.bmp", bmp(2, 2, 8, b"\x00\x01\0\0\x01\x00\0\0", palette=b"\xff\x00\xff\x00\x80\x80\x80\x00"))
write(image_dir, "rle8.bmp", bmp(4, 2, 8, b"\x04\x01\x00\x00\x02\x00\x02\x01\x00\x01", compression=1,
                                 palette=b"\xff\x00\xff\x00\x80\x80\x80\x00"))
write(image_dir, "os2.bmp", bmp(2, 1, 24, magenta + grey + b"\0\0", info=12))
write(image_dir, "true24.tga", tga(2, 2, 2, 24, magenta + red + grey + magenta))
write(image_dir, "rle24.tga", tga(10, 4, 2, 24, b"\x83" + grey + b"\x01" + red + magenta + b"\x81" + grey))
write(image_dir, "mapped.tga", tga(1, 2, 2, 8, b"\x00\x01\x01\x00", colour_map=magenta + grey, map_bits=24))
