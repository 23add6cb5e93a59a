"""The installer under Wine: a silent install for the current user, the game and the editor
started from their Start-menu entries, a silent uninstall, and nothing left behind but the
changes the player left unsaved in the editor.

Run by run_wine.sh inside its Xvfb: `installer_check.py SETUP_EXE GAME_DIR SHOTS_DIR`, with
WINEPREFIX set. GAME_DIR is the unpacked zip's Orvandel folder: the install must hold the
same files, byte for byte. The game is started through the shortcut from the root folder, so
that the title menu is drawn only when the shortcut starts it in the install folder, where
its Data is. The editor's entry must start the installed editor in the player's Documents;
the editor it names saves a maze and keeps an unsaved change in %LOCALAPPDATA%\\Orvandel. After
the uninstall the user's folders and the uninstall entries of the registry are as they were
before the install, the kept change (untouched) the only addition.
"""

import filecmp
import glob
import os
import re
import shlex
import shutil
import struct
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, os.pardir, "e2e"))

import e2e  # noqa: E402
from e2e import Failure, Run  # noqa: E402
from wine_tools import run_wine  # noqa: E402

UNINSTALL_KEYS = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall"
APP_KEY = UNINSTALL_KEYS + r"\Orvandel"
STEP_TIMEOUT = 60.0


def wine(*args):
    code, out, _ = run_wine(args)
    return code, out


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


def project_version():
    """The version the build gives the installer: ORVANDEL_VERSION, else the project's."""
    if os.environ.get("ORVANDEL_VERSION"):
        return os.environ["ORVANDEL_VERSION"]
    with open(os.path.join(HERE, os.pardir, os.pardir, "CMakeLists.txt")) as fh:
        return re.search(r"project\(orvandel VERSION ([0-9.]+)", fh.read()).group(1)


def uninstall_entry(install):
    """What the system's list of programs shows of the install, read back from the registry:
    the version, the publisher, the installed game as the icon, and the size on disk in KB
    (the install's files, the uninstaller among them, counted to within a few KB)."""
    want = {"DisplayName": "Orvandel", "DisplayVersion": project_version(),
            "Publisher": os.environ.get("ORVANDEL_PUBLISHER", "Orvandel developers"),
            "NoModify": "0x1", "NoRepair": "0x1"}
    for name, value in want.items():
        got = registry_value(name)
        if got != value:
            raise Failure("the uninstall entry's %s is %r, not %r" % (name, got, value))
    icon = registry_value("DisplayIcon")
    if not icon or unix_path(icon) != os.path.join(install, "orvandel.exe"):
        raise Failure("the uninstall entry's DisplayIcon is %r, not the installed orvandel.exe" % icon)
    size = registry_value("EstimatedSize")
    on_disk = sum(os.path.getsize(os.path.join(folder, name))
                  for folder, _, files in os.walk(install) for name in files) // 1024
    try:
        estimated = int(size, 16)
    except (TypeError, ValueError):
        raise Failure("the uninstall entry's EstimatedSize is %r, not a number of KB" % size)
    if on_disk < 1024 or abs(estimated - on_disk) > 8 + on_disk // 100:
        raise Failure("the uninstall entry's EstimatedSize is %d KB; the install holds %d KB" % (estimated, on_disk))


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
    """The target, the start folder and the arguments that a shell link (.lnk) names."""
    with open(path, "rb") as fh:
        data = fh.read()
    has_id_list, has_link_info, is_unicode = 0x1, 0x2, 0x80
    strings_before_start_folder = (0x4, 0x8)   # its name, its relative path
    has_start_folder = 0x10
    has_arguments = 0x20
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
    start_in, arguments = None, ""
    if flags & has_start_folder:
        start_in, at = string(at)
    if flags & has_arguments:
        arguments = string(at)[0]
    if not target or not start_in:
        raise Failure("the Start-menu entry names no target or no start folder")
    return target, start_in, arguments


def editor_saved_maze():
    """What the editor saves for a new maze: its empty hall (walls round, start top left, goal
    bottom right), the maze that level1.txt opens as when there is none."""
    rows = ["x" * 16] + ["x" + "o" * 14 + "x"] * 10 + ["x" * 16]
    rows[1] = "xs" + rows[1][2:]
    rows[10] = rows[10][:14] + "bx"
    return "".join(row + "\n" for row in rows).encode()


def editor_from_its_entry(run, shortcut, install, state):
    """The installed editor as its Start-menu entry names it (its start folder, the player's
    Documents, checked by name; it runs in a folder of the test's own, which holds no one's
    files): a new maze saved with S as level1.txt, then a wall painted and the window closed
    with the change unsaved, which the editor keeps in `state`. The kept files made."""
    target, start_in, arguments = shortcut_target(shortcut)
    if unix_path(target) != os.path.join(install, "orvandel-editor.exe"):
        raise Failure("the editor's Start-menu entry starts %s" % target)
    profile = wine("cmd", "/c", "echo", "%USERPROFILE%")[1].strip()
    if start_in.lower() != (profile + "\\Documents").lower():
        raise Failure("the editor's Start-menu entry starts it in %s, not in %s\\Documents" % (start_in, profile))
    before = set(glob.glob(os.path.join(state, "editor-unsaved-*.txt")))
    folder = tempfile.mkdtemp(prefix="wine-editor-entry-")
    saved = os.path.join(folder, "level1.txt")
    proc = subprocess.Popen(["wine", target] + shlex.split(arguments), cwd=folder, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            env=dict(os.environ, SDL_AUDIODRIVER="dummy"))
    try:
        window = e2e.wait_for(lambda: run.x.find_window("Orvandel editor"), STEP_TIMEOUT)
        if not window:
            raise Failure("the editor's Start-menu entry opens no editor window")
        run.x.key(window, "s")
        if not e2e.wait_for(lambda: os.path.isfile(saved) and open(saved, "rb").read() == editor_saved_maze(), 10):
            raise Failure("S in the installed editor saved no new maze as level1.txt")
        x, y = run.x.geometry(window)[:2]
        run.x.click(x + 5 * 40 + 20, y + 5 * 40 + 20)
        kept = e2e.wait_for(lambda: set(glob.glob(os.path.join(state, "editor-unsaved-*.txt"))) - before, 10)
        if not kept:
            raise Failure("an unsaved wall in the installed editor is kept nowhere in %s" % state)
        run.x.close_request(window)
        if proc.wait(STEP_TIMEOUT) != 1:
            raise Failure("the editor did not end with status 1 on a close request")
        e2e.wait_for(lambda: run.x.find_window("Orvandel editor") is None, 10)
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
        shutil.rmtree(folder, ignore_errors=True)
    run.ok("the editor's Start-menu entry names the installed editor, started in Documents: it saves a maze, "
           "and keeps an unsaved change in %LOCALAPPDATA%\\Orvandel")
    return sorted(kept)


def check(run, setup, game_dir):
    local = unix_path(wine("cmd", "/c", "echo", "%LOCALAPPDATA%")[1].strip())
    programs = unix_path(wine("cmd", "/c", "echo", "%APPDATA%")[1].strip())
    users = os.path.realpath(os.path.dirname(os.path.dirname(local)))   # C:\users\NAME\AppData\Local -> C:\users\NAME
    temporary = os.path.realpath(unix_path(wine("cmd", "/c", "echo", "%TEMP%")[1].strip()))
    install = os.path.join(local, "Programs", "Orvandel")
    menu = os.path.join(programs, "Microsoft", "Windows", "Start Menu", "Programs")
    shortcut = os.path.join(menu, "Orvandel.lnk")
    editor_shortcut = os.path.join(menu, "Orvandel editor.lnk")
    if os.path.exists(install):
        remove_leftover(install)
    before = snapshot(users, temporary)

    code, out = wine(setup, "/S")
    if code != 0:
        raise Failure("orvandel-setup.exe /S exited %d: %s" % (code, out.strip()))
    compared = same_files(game_dir, install)
    for path in (os.path.join(install, "uninstall.exe"), shortcut, editor_shortcut):
        if not os.path.isfile(path):
            raise Failure("the install made no %s" % path)
    quiet = registry_value("QuietUninstallString")
    if not quiet:
        raise Failure("no uninstall entry %s with a QuietUninstallString" % APP_KEY)
    uninstall_entry(install)
    for program in ("orvandel.exe", "orvandel-editor.exe", "orvandel-levels.exe"):
        if not os.path.isfile(os.path.join(install, program)):
            raise Failure("the install holds no %s" % program)
    run.ok("silent install into %%LOCALAPPDATA%%\\Programs\\Orvandel: the zip's %d files (the game, the "
           "editor and the pack launcher among them), an uninstaller, Start-menu entries for the game and "
           "the editor, and an uninstall entry with the version, the publisher, the game's icon and the "
           "install's size" % compared)

    # The game as the shortcut starts it: its target, in its start folder. (Wine's `start`
    # of a shortcut does not wait for the program, whose exit status is then lost.)
    target, start_in, _ = shortcut_target(shortcut)
    if unix_path(target) != os.path.join(install, "orvandel.exe") or unix_path(start_in) != install:
        raise Failure("the Start-menu entry starts %s in %s" % (target, start_in))
    e2e.GAME_COMMAND = ["wine", target]
    game = run.open_title(folder=unix_path(start_in))
    game.close()
    game.expect_exit("close request in the game started as the Start-menu entry starts it")
    run.ok("the Start-menu entry starts the installed game in its folder: the title menu drawn from Data")

    state = os.path.join(local, "Orvandel")
    kept = editor_from_its_entry(run, editor_shortcut, install, state)
    kept_copy = {path: open(path, "rb").read() for path in kept}
    before = (before[0] | {os.path.relpath(os.path.realpath(path), users) for path in kept + [state]}, before[1])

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
    if {path: open(path, "rb").read() for path in kept} != kept_copy:
        raise Failure("the uninstall changed the editor's kept changes")
    for path in kept:
        os.remove(path)
    run.ok("silent uninstall: the install folder, the Start-menu entries and the uninstall entry gone, "
           "the user's folders as before but for the editor's kept changes, which stay as they were")

    # Once more, with a level and a pack folder of the player's own in the install folder: the
    # uninstaller removes what it installed, one file at a time, and leaves those untouched.
    code, out = wine(setup, "/S")
    if code != 0:
        raise Failure("orvandel-setup.exe /S exited %d the second time: %s" % (code, out.strip()))
    own = {os.path.join(install, "my-level.txt"): b"xxxxxxxxxxxxxxxx\r\n" * 12,
           os.path.join(install, "Data", "my-pack", "level1.txt"): b"xsooooooooooobx\r\n"}
    for path, data in own.items():
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
    code, out = wine(os.path.join(install, "uninstall.exe"), "/S")
    if code != 0:
        raise Failure("uninstall.exe /S exited %d" % code)
    if not e2e.wait_for(lambda: not os.path.exists(os.path.join(install, "orvandel.exe")), STEP_TIMEOUT, interval=0.2):
        raise Failure("the second uninstall left orvandel.exe")
    e2e.wait_for(lambda: not os.path.exists(os.path.join(install, "uninstall.exe")), STEP_TIMEOUT, interval=0.2)
    left = sorted(os.path.relpath(os.path.join(folder, name), install)
                  for folder, _, files in os.walk(install) for name in files)
    if left != sorted(os.path.relpath(path, install) for path in own):
        raise Failure("after an uninstall the install folder holds %s, not only the player's own files" % left)
    for path, data in own.items():
        if open(path, "rb").read() != data:
            raise Failure("the uninstall changed the player's %s" % path)
    shutil.rmtree(install)
    try:
        os.rmdir(os.path.dirname(install))   # Programs, which the uninstaller kept for them
    except OSError:
        pass
    run.ok("an uninstall keeps the player's own level and pack folder in the install folder, byte for byte")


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
    print("installer: %s after %.0f s" % ("FAILED" if failed else "done", time.monotonic() - started))
    return failed


if __name__ == "__main__":
    sys.exit(main())
