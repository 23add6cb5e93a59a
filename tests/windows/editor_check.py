"""The maze editor on Windows, under Wine: orvandel-editor.exe from the unpacked zip opens a
level, saves a change (the file checked byte for byte), asks before it writes over a file
that is no level and never replaces a folder, keeps unsaved changes through a killed editor
(in %LOCALAPPDATA%\\Orvandel, offered again at the next start and gone once saved), reads no
kept file through a link, puts the maze's link on the clipboard and opens it again given as an
argument, plays the maze in the game from a private folder that is gone afterwards, and saves
a pack of generated mazes as a folder that the level checker passes.

Run by run_wine.sh inside its Xvfb: `editor_check.py GAME_DIR SHOTS_DIR`, with WINEPREFIX set.
The panel's verdict and the cells are read by their pixels, as tests/e2e/editor_e2e.py reads
them on Linux.
"""

import glob
import os
import signal
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, os.pardir, "e2e"))

from editor_e2e import CELL, EDITOR_SIZE, GAME_SIZE, EditorRun, Failure  # noqa: E402
from wine_tools import STEP_TIMEOUT, level_link, run_wine, windows_path, wine_folder, x_clipboard  # noqa: E402
from xsession import wait_for  # noqa: E402

KEY_TIMEOUT = 15.0     # a key sent to a Wine window now and then takes seconds to arrive
LEVEL = "level2.txt"   # the shipped level the player's maze.txt starts as


def path_hash(path):
    """The part of a kept file's name that names its level file: FNV-1a of the path."""
    value = 14695981039346656037
    for byte in path.encode():
        value = ((value ^ byte) * 1099511628211) & 0xFFFFFFFFFFFFFFFF
    return "%016x" % value


def grid_text(rows):
    return "".join("".join(row) + "\n" for row in rows).encode()


class WineEditorRun(EditorRun):
    def __init__(self, game_dir, shots):
        super().__init__(game_dir, shots, None)
        self.state = os.path.join(wine_folder("LOCALAPPDATA"), "Orvandel")
        self.temporary = wine_folder("TEMP")
        self.starts = 0

    def start(self, name="maze.txt"):
        self.starts += 1
        log = open(os.path.join(self.shots, "editor-wine-%d.log" % self.starts), "wb")
        env = dict(os.environ, SDL_AUDIODRIVER="dummy")
        self.proc = subprocess.Popen(["wine", os.path.join(self.build, "orvandel-editor.exe"), "--data",
                                      windows_path(self.build), name],
                                     cwd=self.work, stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                                     env=env)
        self.window = wait_for(lambda: self.proc.poll() is None and self.x.find_window("Orvandel editor"), 30)
        if not self.window:
            raise Failure("no window named Orvandel editor appeared (%s)"
                          % ("running" if self.proc.poll() is None else "exited %d" % self.proc.returncode))
        if self.size() != EDITOR_SIZE:
            raise Failure("the editor's window is %s, not %s" % (self.size(), EDITOR_SIZE))

    def close(self, what):
        self.x.close_request(self.window)
        try:
            status = self.proc.wait(STEP_TIMEOUT)
        except subprocess.TimeoutExpired:
            raise Failure("%s: the editor did not end on a close request" % what)
        if status != 1:
            raise Failure("%s: the editor ended with status %d, not 1" % (what, status))
        wait_for(lambda: self.x.find_window("Orvandel editor") is None, 10)

    def kept_files(self):
        return sorted(glob.glob(os.path.join(self.state, "editor-unsaved-*.txt")))

    def play_folders(self):
        return sorted(glob.glob(os.path.join(self.temporary, "orvandel-play-*")))

    def is_wall(self, column, row):
        return self.pixel(column * CELL + CELL // 2, row * CELL + CELL // 2) == self.pixel(CELL // 2, CELL // 2)

    def type_name(self, name):
        self.key("a")
        for _ in range(40):
            self.key("BackSpace")
        for c in name:
            self.key({".": "period", "-": "minus", "_": "underscore"}.get(c, c))
        self.key("Return")

    def run(self):
        for path in self.kept_files():   # an earlier run's, in the cached prefix
            os.remove(path)
        maze = os.path.join(self.work, "maze.txt")
        with open(os.path.join(self.build, "Data", LEVEL), "rb") as fh:
            original = fh.read()
        with open(maze, "wb") as fh:
            fh.write(original)
        rows = [list(line) for line in original.decode().split("\n") if line]
        # two floor cells away from the border, to paint as walls
        floors = [(c, r) for r in range(1, 11) for c in range(1, 15) if rows[r][c] == "o"]
        first, second = floors[0], floors[-1]

        # A kept file of maze.txt that is a symbolic link, to a maze with `first` walled: never
        # read through, never written, never removed.
        os.makedirs(self.state, exist_ok=True)
        linked_rows = [list(row) for row in rows]
        linked_rows[first[1]][first[0]] = "x"
        target = os.path.join(self.work, "elsewhere.txt")
        target_bytes = ("Z:%s/maze.txt\n" % self.work).encode() + grid_text(linked_rows)
        with open(target, "wb") as fh:
            fh.write(target_bytes)
        link = os.path.join(self.state, "editor-unsaved-%s-1-1-1.txt" % path_hash("Z:%s/maze.txt" % self.work))
        os.symlink(target, link)

        self.start()
        self.wait_verdict("good", "the shipped %s opened as maze.txt" % LEVEL)
        if self.is_wall(*first) or not self.is_wall(0, 0):
            raise Failure("the cells shown are not those of maze.txt (a kept file that is a link was read?)")
        self.ok("orvandel-editor.exe opens maze.txt (a shipped level) and proves it solvable; a kept file "
                "that is a link is not read")

        self.stroke([first])
        self.key("s")
        rows[first[1]][first[0]] = "x"
        want = grid_text(rows)
        if not wait_for(lambda: open(maze, "rb").read() == want, KEY_TIMEOUT):
            raise Failure("s did not save the painted wall: maze.txt holds %r" % open(maze, "rb").read())
        left = [n for n in os.listdir(self.work) if n not in ("maze.txt", "elsewhere.txt")]
        if left:
            raise Failure("the save left %s beside maze.txt" % ", ".join(left))
        self.ok("a wall painted and saved: maze.txt holds exactly the new maze, nothing left beside it")

        self.key("l")
        shared = "#" + level_link(["".join(row) for row in rows])
        if not wait_for(lambda: x_clipboard() == shared, KEY_TIMEOUT):
            raise Failure("l put %r on the clipboard, not the maze's link %s" % (x_clipboard(), shared))
        self.ok("l puts the maze's whole level link on the clipboard (%d characters)" % len(shared))

        notes = os.path.join(self.work, "notes.txt")
        with open(notes, "wb") as fh:
            fh.write(b"not a maze\r\n")
        folder = os.path.join(self.work, "box.txt")
        os.mkdir(folder)
        self.type_name("notes.txt")
        self.key("n")
        self.type_name("box.txt")
        self.key("y")
        time.sleep(1.0)
        if open(notes, "rb").read() != b"not a maze\r\n" or not os.path.isdir(folder) or os.listdir(folder):
            raise Failure("save as onto a file that is no level, or onto a folder, changed it")
        if sorted(os.listdir(self.work)) != ["box.txt", "elsewhere.txt", "maze.txt", "notes.txt"]:
            raise Failure("the refused saves left files: %s" % ", ".join(sorted(os.listdir(self.work))))
        self.ok("save as notes.txt (no level) asks and n leaves it; a folder box.txt is not replaced")

        # Unsaved changes, then the editor killed: the next start offers them again.
        self.stroke([second])
        if not wait_for(lambda: len(self.kept_files()) == 2, 5):
            raise Failure("an unsaved change made no kept file in %s" % self.state)
        os.kill(self.proc.pid, signal.SIGKILL)
        self.proc.wait(STEP_TIMEOUT)
        wait_for(lambda: self.x.find_window("Orvandel editor") is None, 10)
        if open(maze, "rb").read() != want:
            raise Failure("maze.txt changed without a save")
        self.start()
        if not wait_for(lambda: self.is_wall(*second), 5):
            raise Failure("the next start does not show the unsaved wall at %s" % (second,))
        self.key("s")
        rows[second[1]][second[0]] = "x"
        want = grid_text(rows)
        if not wait_for(lambda: open(maze, "rb").read() == want and self.kept_files() == [link], KEY_TIMEOUT):
            raise Failure("saving the kept maze: maze.txt %s, kept files %s"
                          % ("as wanted" if open(maze, "rb").read() == want else "not as wanted", self.kept_files()))
        self.ok("unsaved changes survive a killed editor: offered at the next start, saved, and the kept file gone")

        before = self.play_folders()
        self.key("p")
        if not wait_for(lambda: self.size() == GAME_SIZE, 10):
            raise Failure("p did not start the game run (the window is %s)" % (self.size(),))
        if not wait_for(lambda: len(self.play_folders()) == len(before) + 1, KEY_TIMEOUT):
            raise Failure("the game run plays from no private folder in %%TEMP%% (%s held %s and holds %s)"
                          % (self.temporary, before, ", ".join(sorted(os.listdir(self.temporary)))))
        time.sleep(0.5)
        self.key("Escape")
        if not wait_for(lambda: self.size() == EDITOR_SIZE, 10):
            raise Failure("Esc in the game run did not come back to the editor")
        if not wait_for(lambda: self.play_folders() == before, 5):
            raise Failure("the private play folder is still there: %s" % self.play_folders())
        self.ok("p plays the maze in the game from a private folder, Esc comes back, and the folder is gone")
        # A pack: the pack view filled with generated mazes of rising difficulty, saved as a
        # folder, each file one the level checker passes.
        self.key("k")
        self.key("f")
        self.key("s")
        self.key("Return")
        pack = os.path.join(self.work, "pack")
        names = ["level%d.txt" % n for n in (1, 2, 3)]
        if not wait_for(lambda: os.path.isdir(pack) and sorted(os.listdir(pack)) == names, KEY_TIMEOUT):
            raise Failure("k f s Return saved no pack folder of level1.txt to level3.txt: %s"
                          % (os.listdir(pack) if os.path.isdir(pack) else "no folder"))
        for name in names:
            code, out, err = run_wine([os.path.join(self.build, "orvandel-check-level.exe"), windows_path(os.path.join(pack, name))])
            if code != 0:
                raise Failure("the level checker refuses the pack's %s: %s" % (name, err.strip()))
        self.key("k")
        self.ok("a pack of three generated mazes saved as a folder of level1.txt to level3.txt, each passed "
                "by orvandel-check-level.exe")
        self.close("after play")
        self.ok("a close request ends the editor with status 1")

        # The link L made opens in the editor given as an argument: its maze, not the file's.
        self.start(shared)
        if not wait_for(lambda: self.is_wall(*first) and not self.is_wall(*second), KEY_TIMEOUT):
            raise Failure("orvandel-editor.exe %s does not show the link's maze" % shared)
        self.ok("orvandel-editor.exe LINK opens the maze of the link that L put on the clipboard")

        # A close request while the maze is played ends the editor, and the play folder goes too.
        before = self.play_folders()
        self.key("p")
        if not wait_for(lambda: self.size() == GAME_SIZE and len(self.play_folders()) == len(before) + 1, KEY_TIMEOUT):
            raise Failure("p did not start the game run on the link's maze")
        self.close("a close request in the game run")
        if not wait_for(lambda: self.play_folders() == before, 5):
            raise Failure("the editor ended in the game run and left its play folder: %s" % self.play_folders())
        self.ok("a close request in the game run ends the editor with status 1 and removes the play folder")
        if not os.path.islink(link) or open(target, "rb").read() != target_bytes:
            raise Failure("the kept file that is a link, or its target, was changed")
        self.ok("the kept file that is a link and its target are as they were")

    def cleanup(self):
        super().cleanup()
        for path in self.kept_files():
            os.remove(path)


def main():
    game_dir, shots = sys.argv[1], sys.argv[2]
    started = time.monotonic()
    run = WineEditorRun(game_dir, shots)
    failed = 0
    try:
        run.run()
    except (Failure, subprocess.SubprocessError, OSError) as e:
        failed = 1
        print("FAIL %d - editor on Windows: %s" % (run.passed + 1, e), flush=True)
        try:
            run.shot("FAILED-editor-wine.png")
        except Exception:
            pass
    finally:
        run.cleanup()
    print("editor on Windows: %s after %.0f s" % ("FAILED" if failed else "done", time.monotonic() - started))
    return failed


if __name__ == "__main__":
    sys.exit(main())
