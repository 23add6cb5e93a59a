#!/usr/bin/env python3
"""The Windows programs' resources read back under Wine: each of the four programs of FOLDER
(an unpacked zip, or the cross build's folder) is given to the probe
(tests/windows/resource_probe.cpp), which reads them through Windows' own calls, and judged:

- the version information: the project's version (CMakeLists.txt) as the fixed and the string
  versions, "Orvandel" as the product, the program's description and names, and LICENSE's
  copyright line and holder;
- the icon group: 16, 20, 24, 32, 40 and 48, 64 px as 32-bit BMP entries whose AND mask marks
  exactly the fully transparent pixels, 256 px as PNG, and LookupIconIdFromDirectoryEx picking
  each size's own entry; the entries of the sizes the Linux icon has (ICON_DIR, the hicolor
  folder or the folder of orvandel.ico that holds it) equal its PNGs pixel for pixel, and every
  program has the same icon;
- the manifest (RT_MANIFEST 1): not DPI aware (dpiAware false, dpiAwareness unaware), run as
  the invoker, Windows 7 to 10/11 declared.

    resources_check.py PROBE.exe FOLDER ICON_DIR

WINEPREFIX comes from the environment (the check refuses to run without one, rather than make
~/.wine). No display is needed. Exit status 0 when every program passes, 1 when one fails (each
fault on stderr), 2 on bad arguments.
"""

import os
import re
import struct
import subprocess
import sys
import xml.etree.ElementTree as ElementTree
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wine_tools import run_wine, windows_path  # noqa: E402

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

PROGRAMS = {
    "orvandel": "Orvandel",
    "orvandel-editor": "Orvandel maze editor",
    "orvandel-levels": "Orvandel pack launcher",
    "orvandel-check-level": "Orvandel level checker",
}
ICON_SIZES = [16, 20, 24, 32, 40, 48, 64, 256]
PNG_FROM = 256   # entries of this size and above are PNG, the smaller ones BMP
SUPPORTED_OS = {
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",   # Windows 7
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",   # Windows 8
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",   # Windows 8.1
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",   # Windows 10 and 11
}
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def project_facts():
    """The version that project() declares, and LICENSE's copyright line and holder."""
    with open(os.path.join(REPO, "CMakeLists.txt"), encoding="utf-8") as fh:
        version = re.search(r"project\(\s*orvandel\s+VERSION\s+([0-9.]+)", fh.read()).group(1)
    with open(os.path.join(REPO, "LICENSE"), encoding="utf-8") as fh:
        line = next(x.strip() for x in fh if x.startswith("Copyright "))
    holder = re.match(r"Copyright \([cC]\) [0-9, -]+ (.+)$", line).group(1)
    return version, line, holder


def decode_png(data):
    """An 8-bit RGBA PNG (as the icon maker writes it) as (width, height, RGBA bytes top-down)."""
    if data[:8] != PNG_SIGNATURE:
        raise ValueError("no PNG signature")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    if header is None or header[2:] != (8, 6, 0, 0, 0):
        raise ValueError(f"not a plain 8-bit RGBA PNG: {header}")
    w, h = header[:2]
    raw, stride, out, prev = zlib.decompress(idat), w * 4, bytearray(), bytearray(w * 4)
    for y in range(h):
        kind, row = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = row[i - 4] if i >= 4 else 0
            b = prev[i]
            c = prev[i - 4] if i >= 4 else 0
            if kind == 1:
                row[i] = (row[i] + a) & 255
            elif kind == 2:
                row[i] = (row[i] + b) & 255
            elif kind == 3:
                row[i] = (row[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        out += row
        prev = row
    return w, h, bytes(out)


def decode_bmp_entry(data, size):
    """A classic 32-bit icon entry as RGBA bytes top-down; raises on any header field or mask
    that is not what Windows' classic readers expect."""
    bi_size, w, h2, planes, bits, compression = struct.unpack("<IiiHHI", data[:20])
    if (bi_size, w, h2, planes, bits, compression) != (40, size, 2 * size, 1, 32, 0):
        raise ValueError(f"header {(bi_size, w, h2, planes, bits, compression)}, not a {size} px 32-bit BI_RGB entry")
    mask_stride = (size + 31) // 32 * 4
    if len(data) != 40 + size * size * 4 + mask_stride * size:
        raise ValueError(f"{len(data)} bytes, not a {size} px entry with its mask")
    rgba = bytearray()
    for y in range(size - 1, -1, -1):   # the rows are stored bottom-up
        colour = 40 + y * size * 4
        mask = 40 + size * size * 4 + y * mask_stride
        for x in range(size):
            b, g, r, a = data[colour + 4 * x:colour + 4 * x + 4]
            transparent = bool(data[mask + x // 8] & (0x80 >> (x % 8)))
            if transparent != (a == 0):
                raise ValueError(f"the AND mask at ({x}, {size - 1 - y}) says {transparent}, the alpha {a}")
            rgba += bytes((r, g, b, a))
    return bytes(rgba)


def probe(probe_exe, program):
    """The probe's facts about PROGRAM: (version strings, fixed versions, icon entries
    {size: (bits, bytes)}, lookups {size: id}, entry ids {size: id}, manifest text)."""
    code, out, err = run_wine([windows_path(probe_exe), windows_path(program)])
    if code != 0:
        raise RuntimeError(f"the probe ended with status {code}: {err.strip()}")
    strings, fixed, icons, lookups, ids, manifest, groups = {}, None, {}, {}, {}, [], 0
    for line in out.splitlines():
        kind, _, rest = line.partition(" ")
        if kind == "fixed":
            fixed = tuple(rest.split())
        elif kind == "string":
            name, _, value = rest.partition("=")
            strings[name] = value
        elif kind == "icon-group":
            groups += 1
        elif kind == "icon":
            size, bits, entry_id, data = rest.split(" ")
            icons[int(size)] = (int(bits), bytes.fromhex(data))
            ids[int(size)] = int(entry_id)
        elif kind == "lookup":
            size, picked = rest.split()
            lookups[int(size)] = int(picked)
        elif kind == "manifest-line":
            manifest.append(rest)
    return strings, fixed, icons, lookups, ids, "\n".join(manifest), groups


def check_program(probe_exe, folder, stem, description, facts, linux_icons):
    """The faults of one program, as a list of strings (empty when it passes), and its icon's
    entries for the comparison between programs."""
    version, copyright_line, holder = facts
    path = os.path.join(folder, stem + ".exe")
    if not os.path.isfile(path):
        return [f"no {path}"], {}
    try:
        strings, fixed, icons, lookups, ids, manifest, groups = probe(probe_exe, path)
    except (RuntimeError, subprocess.TimeoutExpired) as e:
        return [str(e)], {}
    faults = []

    four = ".".join((version.split(".") + ["0"] * 4)[:4])
    if fixed != (four, four):
        faults.append(f"fixed file and product versions {fixed}, not {four}")
    expected = {
        "CompanyName": holder, "FileDescription": description, "FileVersion": version,
        "InternalName": stem, "LegalCopyright": copyright_line, "OriginalFilename": stem + ".exe",
        "ProductName": "Orvandel", "ProductVersion": version,
    }
    for name, value in expected.items():
        if strings.get(name) != value:
            faults.append(f"version string {name} is {strings.get(name)!r}, not {value!r}")

    if groups != 1:
        faults.append(f"{groups} icon groups, not one")
    if sorted(icons) != ICON_SIZES:
        faults.append(f"icon sizes {sorted(icons)}, not {ICON_SIZES}")
    for size, (bits, data) in sorted(icons.items()):
        if bits != 32:
            faults.append(f"the {size} px icon entry has {bits} bits a pixel, not 32")
        if lookups.get(size) != ids[size]:
            faults.append(f"Windows picks entry {lookups.get(size)} for {size} px, not the {size} px entry {ids[size]}")
        try:
            if size >= PNG_FROM:
                w, h, pixels = decode_png(data)
                if (w, h) != (size, size):
                    raise ValueError(f"a {w}x{h} PNG")
            else:
                pixels = decode_bmp_entry(data, size)
        except (ValueError, struct.error, zlib.error) as e:
            faults.append(f"the {size} px icon entry: {e}")
            continue
        if size in linux_icons and pixels != linux_icons[size]:
            differ = sum(1 for i in range(0, len(pixels), 4) if pixels[i:i + 4] != linux_icons[size][i:i + 4])
            faults.append(f"the {size} px icon differs from the Linux icon's in {differ} pixels")

    try:
        root = ElementTree.fromstring(manifest)
    except ElementTree.ParseError as e:
        faults.append(f"no readable manifest: {e}")
        return faults, icons
    local = {el.tag.rpartition("}")[2]: el for el in root.iter()}
    dpi_aware = local.get("dpiAware")
    dpi_awareness = local.get("dpiAwareness")
    level = local.get("requestedExecutionLevel")
    if dpi_aware is None or (dpi_aware.text or "").strip() != "false":
        faults.append("the manifest does not say dpiAware false")
    if dpi_awareness is None or (dpi_awareness.text or "").strip() != "unaware":
        faults.append("the manifest does not say dpiAwareness unaware")
    if level is None or level.get("level") != "asInvoker":
        faults.append("the manifest does not ask for asInvoker")
    declared = {el.get("Id", "").lower() for el in root.iter() if el.tag.endswith("}supportedOS")}
    if declared != SUPPORTED_OS:
        faults.append(f"the manifest declares the systems {sorted(declared)}, not Windows 7 to 10/11")
    return faults, icons


def main():
    if len(sys.argv) != 4:
        print("usage: resources_check.py PROBE.exe FOLDER ICON_DIR", file=sys.stderr)
        return 2
    probe_exe, folder, icon_dir = sys.argv[1:]
    if not os.environ.get("WINEPREFIX"):
        print("resources_check: WINEPREFIX is not set", file=sys.stderr)
        return 2
    if not os.path.isfile(probe_exe) or not os.path.isdir(folder) or not os.path.isdir(icon_dir):
        print(f"resources_check: no probe {probe_exe}, folder {folder} or icon folder {icon_dir}", file=sys.stderr)
        return 2
    if os.path.isdir(os.path.join(icon_dir, "hicolor")):   # the folder of orvandel.ico, which holds hicolor/
        icon_dir = os.path.join(icon_dir, "hicolor")
    linux_icons = {}
    for size in ICON_SIZES:
        png = os.path.join(icon_dir, f"{size}x{size}", "apps", "orvandel.png")
        if os.path.isfile(png):
            with open(png, "rb") as fh:
                w, h, pixels = decode_png(fh.read())
            linux_icons[size] = pixels
    if 32 not in linux_icons or 48 not in linux_icons:
        print(f"resources_check: {icon_dir} has no 32 and 48 px orvandel.png", file=sys.stderr)
        return 2

    facts = project_facts()
    failed, first_icon = 0, None
    for stem, description in PROGRAMS.items():
        faults, icons = check_program(probe_exe, folder, stem, description, facts, linux_icons)
        if icons and first_icon is None:
            first_icon = (stem, icons)
        elif icons and icons != first_icon[1]:
            faults.append(f"its icon is not {first_icon[0]}.exe's")
        for fault in faults:
            print(f"resources_check: {stem}.exe: {fault}", file=sys.stderr)
        print(f"{stem}.exe: {'FAIL' if faults else 'ok'}")
        failed += bool(faults)
    # A Wine session started without a display would be joined by the next program: let it end.
    try:
        subprocess.run(["wineserver", "-w"], timeout=60, check=False)
    except subprocess.TimeoutExpired:
        print("resources_check: Wine's server still runs after 60 s", file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
