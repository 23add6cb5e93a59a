"""The installer under Wine: a silent install for the current user, the game started from its
Start-menu entry, a silent uninstall, and nothing left behind.

Run by run_wine.sh inside its Xvfb: `installer_check.py SETUP_EXE GAME_DIR SHOTS_DIR`, with
WINEPREFIX set. GAME_DIR is the unpacked zip's Orvandel folder: the install must hold the
same files, byte for byte. The game is started through the shortcut from the root folder, so
that the title menu is drawn only when the shortcut starts it in the install folder, where
its Data is. After the uninstall the user's folders and the uninstall entries of the
registry are as they were before the install.
"""

import filecmp
import os
import shutil
import struct
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, os.pardir, "e2e"))

import e2e  # noqa: E402
from e2e import Failure, Run  # noqa: E402

UNINSTALL_KEYS = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall"
APP_KEY = UNINSTALL_KEYS + r"\Orvandel"
STEP_TIMEOUT = 60.0


def wine(*args):
    done = subprocess.run(["wine"] + list(args), capture_output=True, text=True, timeout=STEP_TIMEOUT)
    return done.returncode, done.stdout.replace("\r\n", "\n")


def unix_path(windows_path):
    return subprocess.run(["winepath", "-u", windows_path], capture_output=True, text=True,
                          check=True, timeout=STEP_TIMEOUT).stdout.strip()


def user_files(root, temporary):
    """Every file and folder under the Wine user's folder, as relative paths, the temporary
    folder left out: the uninstaller runs from a copy of itself there, which Windows removes
    at the next restart."""
    found = set()
    for folder, dirs, files in os.walk(root):
        dirs[:] = [d for d in dirs if os.path.join(folder, d) != temporary]
        for name in dirs + files:
            found.add(os.path.relpath(os.path.join(folder, name), root))
    return found


def snapshot(users, temporary):
    code, keys = wine("reg", "query", UNINSTALL_KEYS, "/s")
    return user_files(users, temporary), keys


def registry_value(name):
    code, out = wine("reg", "query", APP_KEY, "/v", name)
    for line in out.splitlines():
        parts = line.split(None, 2)
        if len(parts) == 3 and parts[0] == name:
            return parts[2]
    return None


def same_files(game_dir, install):
    compared = 0
    for folder, _, files in os.walk(game_dir):
        for name in files:
            rel = os.path.relpath(os.path.join(folder, name), game_dir)
            if rel in ("layout.json", "orvandel-check-level"):   # the test's own helpers
                continue
            there = os.path.join(install, rel)
            if not os.path.isfile(there) or not filecmp.cmp(os.path.join(folder, name), there, shallow=False):
                raise Failure("the install lacks %s of the zip, or holds other bytes" % rel)
            compared += 1
    return compared


def remove_leftover(install):
    """Removes what a failed run left in the cached prefix, through its own uninstaller, or
    by hand when it lost that too."""
    uninstaller = os.path.join(install, "uninstall.exe")
    if os.path.isfile(uninstaller):
        wine(uninstaller, "/S")
        e2e.wait_for(lambda: not os.path.exists(install), STEP_TIMEOUT, interval=0.2)
    if os.path.exists(install):
        shutil.rmtree(install, ignore_errors=True)
        wine("reg", "delete", APP_KEY, "/f")
    print("installer: removed an install an earlier run left", flush=True)


def shortcut_target(path):
    """The target and the start folder that a shell link (.lnk) names."""
    with open(path, "rb") as fh:
        data = fh.read()
    has_id_list, has_link_info, is_unicode = 0x1, 0x2, 0x80
    strings_before_start_folder = (0x4, 0x8)   # its name, its relative path
    has_start_folder = 0x10
    flags = struct.unpack_from("<I", data, 0x14)[0]
    at = 0x4C
    if flags & has_id_list:
        at += 2 + struct.unpack_from("<H", data, at)[0]
    target = None
    if flags & has_link_info:
        size, header, _, _, base, _ = struct.unpack_from("<6I", data, at)
        if header >= 0x24:
            start = end = at + struct.unpack_from("<I", data, at + 28)[0]
            while data[end:end + 2] != b"\0\0":
                end += 2
            target = data[start:end].decode("utf-16-le")
        else:
            target = data[at + base:data.index(b"\0", at + base)].decode("mbcs" if os.name == "nt" else "latin-1")
        at += size

    def string(at):
        count = struct.unpack_from("<H", data, at)[0]
        width = 2 if flags & is_unicode else 1
        raw = data[at + 2:at + 2 + count * width]
        text = raw.decode("utf-16-le" if width == 2 else "latin-1").rstrip("\0")   # Wine counts the NUL
        return text, at + 2 + count * width

    for flag in strings_before_start_folder:
        if flags & flag:
            _, at = string(at)
    start_in = string(at)[0] if flags & has_start_folder else None
    if not target or not start_in:
        raise Failure("the Start-menu entry names no target or no start folder")
    return target, start_in


def check(run, setup, game_dir):
    local = unix_path(wine("cmd", "/c", "echo", "%LOCALAPPDATA%")[1].strip())
    programs = unix_path(wine("cmd", "/c", "echo", "%APPDATA%")[1].strip())
    users = os.path.realpath(os.path.dirname(os.path.dirname(local)))   # C:\users\NAME\AppData\Local -> C:\users\NAME
    temporary = os.path.realpath(unix_path(wine("cmd", "/c", "echo", "%TEMP%")[1].strip()))
    install = os.path.join(local, "Programs", "Orvandel")
    shortcut = os.path.join(programs, "Microsoft", "Windows", "Start Menu", "Programs", "Orvandel.lnk")
    if os.path.exists(install):
        remove_leftover(install)
    before = snapshot(users, temporary)

    code, out = wine(setup, "/S")
    if code != 0:
        raise Failure("orvandel-setup.exe /S exited %d: %s" % (code, out.strip()))
    compared = same_files(game_dir, install)
    for path in (os.path.join(install, "uninstall.exe"), shortcut):
        if not os.path.isfile(path):
            raise Failure("the install made no %s" % path)
    quiet = registry_value("QuietUninstallString")
    if not quiet:
        raise Failure("no uninstall entry %s with a QuietUninstallString" % APP_KEY)
    run.ok("silent install into %%LOCALAPPDATA%%\\Programs\\Orvandel: the zip's %d files, an uninstaller, "
           "a Start-menu entry and an uninstall entry" % compared)

    # The game as the shortcut starts it: its target, in its start folder. (Wine's `start`
    # of a shortcut does not wait for the program, whose exit status is then lost.)
    target, start_in = shortcut_target(shortcut)
    if unix_path(target) != os.path.join(install, "orvandel.exe") or unix_path(start_in) != install:
        raise Failure("the Start-menu entry starts %s in %s" % (target, start_in))
    e2e.GAME_COMMAND = ["wine", target]
    game = run.open_title(folder=unix_path(start_in))
    game.close()
    game.expect_exit("close request in the game started as the Start-menu entry starts it")
    run.ok("the Start-menu entry starts the installed game in its folder: the title menu drawn from Data")

    # What the system's uninstall list runs for a quiet removal. The uninstaller copies itself
    # away and returns at once: the removal is done when the folder is gone.
    program = quiet.rsplit(" /S", 1)[0].strip('"')
    code, out = wine(program, "/S")
    if code != 0:
        raise Failure("%s /S exited %d" % (program, code))
    if not e2e.wait_for(lambda: not os.path.exists(install), STEP_TIMEOUT, interval=0.2):
        raise Failure("%s is still there after the uninstall: %s"
                      % (install, ", ".join(sorted(os.listdir(install)))))
    # the uninstaller's own copy in the temporary folder goes when it ends
    after = e2e.wait_for(lambda: snapshot(users, temporary) == before and before, STEP_TIMEOUT, interval=0.5)
    if not after:
        files, keys = snapshot(users, temporary)
        added = sorted(files - before[0])
        raise Failure("after the uninstall: %s%s" % ("left " + ", ".join(added) if added else "",
                                                     "; the uninstall entries differ" if keys != before[1] else ""))
    run.ok("silent uninstall: the install folder, the Start-menu entry and the uninstall entry gone, "
           "the user's folders as before")


def main():
    setup, game_dir, shots = sys.argv[1], sys.argv[2], sys.argv[3]
    run = Run(game_dir, shots, None)
    started = time.monotonic()
    failed = 0
    try:
        check(run, setup, game_dir)
    except (Failure, RuntimeError, subprocess.SubprocessError, OSError) as e:
        failed = 1
        print("FAIL %d - installer: %s" % (run.passed + 1, e), flush=True)
    finally:
        for g in run.games:
            g.stop()
        run.cleanup()
    print("installer: %d passed, %d failed; %.0f s" % (run.passed, failed, time.monotonic() - started))
    return failed


if __name__ == "__main__":
    sys.exit(main())
