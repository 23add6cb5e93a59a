"""Small helpers of the Wine checks: Windows names of Unix paths, the Wine user's folders, Wine
programs run to their end with their output read back, level links, and the X clipboard."""

import base64
import os
import struct
import subprocess
import tempfile
import time
import zlib

STEP_TIMEOUT = 60.0


def windows_path(path):
    """Wine's Z: drive is the Unix root: the Windows name of a Unix path, without asking Wine."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def run_wine(arguments, cwd=None, env=None):
    """Runs `wine ARGUMENTS...` to its end: (exit status, standard output, standard error), line
    ends as on Unix. The output goes through files, not pipes: the first Wine program of a
    session starts Wine's own services, which inherit its handles and would hold a pipe open
    long after the program ended."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        code = subprocess.run(["wine"] + list(arguments), cwd=cwd, env=env, stdin=subprocess.DEVNULL, stdout=out,
                              stderr=err, timeout=STEP_TIMEOUT).returncode
        out.seek(0)
        err.seek(0)
        return (code, out.read().decode("utf-8", "replace").replace("\r\n", "\n"),
                err.read().decode("utf-8", "replace").replace("\r\n", "\n"))


def wine_folder(variable):
    """The Unix path of a folder that a Windows variable names (%TEMP%, %LOCALAPPDATA%)."""
    shown = run_wine(["cmd", "/c", "echo", "%" + variable + "%"])[1].strip()
    return subprocess.run(["winepath", "-u", shown], capture_output=True, text=True, check=True,
                          timeout=STEP_TIMEOUT).stdout.strip()


def level_link(rows):
    """The link text of one maze (rows of "x", "o", "s", "b"), as the maze model writes it
    (maze/level_link.h): the version and count, four cells a byte, the start, a CRC-32."""
    kinds = {"x": 0, "o": 1, "s": 1, "b": 2}
    cells = [kinds[c] for row in rows for c in row]
    body = bytearray([(1 << 4) | 1])
    for i in range(0, len(cells), 4):
        four = cells[i:i + 4]
        body.append(four[0] << 6 | four[1] << 4 | four[2] << 2 | four[3])
    body.append([c for row in rows for c in row].index("s"))
    body += struct.pack(">I", zlib.crc32(bytes(body)) & 0xFFFFFFFF)
    return base64.urlsafe_b64encode(bytes(body)).decode().rstrip("=")


def x_clipboard(timeout=5.0):
    """The text on the X display's CLIPBOARD, which Wine fills from the Windows clipboard;
    None when no one answers."""
    from Xlib import X, display
    d = display.Display()
    try:
        w = d.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
        selection, utf8 = d.intern_atom("CLIPBOARD"), d.intern_atom("UTF8_STRING")
        target = d.intern_atom("ORVANDEL_CLIPBOARD")
        w.convert_selection(selection, utf8, target, X.CurrentTime)
        d.flush()
        due = time.monotonic() + timeout
        while time.monotonic() < due:
            while d.pending_events():
                e = d.next_event()
                if e.type == X.SelectionNotify:
                    if e.property == X.NONE:
                        return None
                    got = w.get_full_property(target, X.AnyPropertyType)
                    if got is None:
                        return None
                    value = got.value
                    return value.decode("utf-8") if isinstance(value, bytes) else str(value)
            time.sleep(0.02)
        return None
    finally:
        d.close()
