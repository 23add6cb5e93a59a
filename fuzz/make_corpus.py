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

# The level verdict: the same files, and the ones each reader once took its own way.
verdict_dir = os.path.join(here, "corpus", "level_verdict")
os.makedirs(verdict_dir, exist_ok=True)
write(verdict_dir, "lf.txt", b"\n".join(rows) + b"\n")
write(verdict_dir, "crlf_ctrl_z.txt", b"\r\n".join(rows) + b"\r\n\x1a")
write(verdict_dir, "bom.txt", b"\xef\xbb\xbf" + b"\n".join(rows) + b"\n")
write(verdict_dir, "two_starts.txt", b"\n".join([rows[0], b"xsooooooxoooosox"] + rows[2:]) + b"\n")
write(verdict_dir, "open_border.txt", b"\n".join([rows[0], b"osooooooxoooooox"] + rows[2:]) + b"\n")
walled = [rows[0], b"xsxoooooooooooox", b"xxxoooooooooooox"] + [b"xoooooooooooooox"] * 7 + [b"xooooooooooooobx", rows[0]]
write(verdict_dir, "walled_in.txt", b"\n".join(walled) + b"\n")
corner = [rows[0]] + [b"xsoooooxxxxxxxxx"] + [b"xooooooxxxxxxxxx"] * 5 + [b"xxxxxxxoooooooox"] * 3
corner += [b"xxxxxxxooooooobx", rows[0]]
write(verdict_dir, "corner.txt", b"\n".join(corner) + b"\n")
write(verdict_dir, "junk.txt", b"?x\n" * 300)


# Level links: a first byte that is even makes the rest the bytes before the checksum (which the
# fuzzer adds); an odd one makes the rest the link's text.
def maze_bytes(maze_rows):
    cells = b"".join(maze_rows)
    packed = bytearray()
    for i in range(0, 192, 4):
        value = 0
        for c in cells[i:i + 4]:
            value = value << 2 | {ord("x"): 0, ord("o"): 1, ord("s"): 1, ord("b"): 2}[c]
        packed.append(value)
    packed.append(cells.index(b"s"))
    return bytes(packed)


link_dir = os.path.join(here, "corpus", "link")
os.makedirs(link_dir, exist_ok=True)
write(link_dir, "one_maze.bin", b"\x00\x11" + maze_bytes(rows))
write(link_dir, "pack_of_two.bin", b"\x00\x12" + maze_bytes(rows) + maze_bytes(walled))
write(link_dir, "walled_in.bin", b"\x00\x11" + maze_bytes(walled))
write(link_dir, "corner.bin", b"\x00\x11" + maze_bytes(corner))
write(link_dir, "text.txt", b"\x01#EQAAAAAFVVVUBVVVVAQAAAQEVVVUBAAAAARWlVQEVpVUBAAABAVVVVQAAAAAAAAAAERlMZSk")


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

# The picture fuzzer reads a recipe (see picture_fuzzer.cpp): a first byte of 0 builds a TGA
# from the header fields that follow, 1 a BMP; 2 and 3 take the rest as a .tga or .bmp file
# as it stands, which keeps bad files found before among the seeds.
picture_dir = os.path.join(here, "corpus", "picture")
os.makedirs(picture_dir, exist_ok=True)
body = bytes((i * 37 + 11) % 256 for i in range(600))

tga_types = {"mapped": 0, "true": 1, "grey": 2, "rle_mapped": 3, "rle_true": 4, "rle_grey": 5}
tga_depths = {8: 0, 15: 1, 16: 2, 24: 3, 32: 4}
for name, depth, descriptor in [("mapped", 8, 0x20), ("true", 24, 0x20), ("true", 32, 0x08), ("true", 16, 0x00),
                                ("true", 15, 0x20), ("grey", 8, 0x00), ("rle_mapped", 8, 0x20),
                                ("rle_true", 24, 0x00), ("rle_true", 32, 0x28), ("rle_true", 16, 0x20),
                                ("rle_grey", 8, 0x20)]:
    # type, depth, width 5, height 3, descriptor, no ID, the map (8 entries for mapped kinds),
    # 24-bit map entries, no cut, packets that end at the picture's end, then the body.
    recipe = bytes([0, tga_types[name], tga_depths[depth], 4, 2, descriptor, 0, 8, 0, 0, 0]) + body
    write(picture_dir, "tga_%s_%d.bin" % (name, depth), recipe)
# A wide run-length picture, and one cut short by 7 bytes.
write(picture_dir, "tga_rle_wide.bin", bytes([0, 4, 3, 0x80 | 29, 3, 0x20, 2, 0, 0, 0, 0]) + body)
write(picture_dir, "tga_rle_cut.bin", bytes([0, 4, 3, 9, 9, 0x20, 0, 0, 0, 0xC7, 0]) + body)

bmp_infos = {40: 0, 12: 1, 108: 2, 124: 3}
bmp_depths = {1: 0, 4: 1, 8: 2, 16: 3, 24: 4, 32: 5}
for info, depth, compression, flags in [(40, 1, 0, 0), (40, 4, 0, 0), (40, 8, 0, 1), (40, 4, 2, 0), (40, 8, 1, 0),
                                        (40, 16, 0, 0), (40, 16, 3, 0), (40, 24, 0, 1), (40, 32, 0, 0),
                                        (40, 32, 3, 0), (12, 8, 0, 0), (12, 24, 0, 0), (108, 24, 0, 0),
                                        (124, 32, 3, 1)]:
    # info size, depth, compression, width 7, height 3, flags (1: top row first), no cut.
    recipe = bytes([1, bmp_infos[info], bmp_depths[depth], compression, 6, 2, flags, 0]) + body
    write(picture_dir, "bmp_%d_%d_%d.bin" % (info, depth, compression), recipe)

# Files as they stand: the game's own seeds, and bad files met before.
for seed in sorted(os.listdir(image_dir)):
    with open(os.path.join(image_dir, seed), "rb") as f:
        data = f.read()
    write(picture_dir, "raw_" + seed + ".bin", bytes([2 if seed.endswith(".tga") else 3]) + data)


def rle_tga_of_one_colour(width, height):
    packets = b""
    left = width * height
    while left > 0:
        count = min(left, 128)
        packets += bytes([0x80 | (count - 1)]) + b"\x30\x20\x10"
        left -= count
    return tga(10, width, height, 24, packets)


# The first 20 bytes of a 37 × 23 run-length TGA: once drawn from memory never set.
write(picture_dir, "raw_rle_cut_to_20_bytes.bin", b"\x02" + rle_tga_of_one_colour(37, 23)[:20])
# Packets of 128 pixels running far past a 4 × 4 picture.
write(picture_dir, "raw_rle_overrunning.bin", b"\x02" + tga(10, 4, 4, 24, b"\xff\x10\x20\x30" * 8))
# An OS/2 BMP of bit depth 257, once read by the library as a 1-bit picture without a palette:
# a finding that the unit tests read too.
with open(os.path.join(here, os.pardir, "tests", "robustness", "findings", "bmp_os2_depth_257.bmp"), "rb") as f:
    write(picture_dir, "raw_os2_depth_257.bin", b"\x03" + f.read())


# A 16 × 16 24-bit BMP whose header puts its pixels elsewhere: from memory, the library's
# seek to 2 GiB or more came back to the file's start and drew the header as pixels; the
# others start inside the header, or leave the last rows past the file's end.
def bmp_with_pixel_offset(offset):
    whole = bmp(16, 16, 24, grey * 16 * 16)
    return whole[:10] + struct.pack("<I", offset) + whole[14:]


for name, offset in (("2gib", 0x80000000), ("4gib_less_one", 0xFFFFFFFF), ("in_header", 40),
                     ("rows_past_end", 54 + 4)):
    write(picture_dir, "raw_bmp_offset_%s.bin" % name, b"\x03" + bmp_with_pixel_offset(offset))
