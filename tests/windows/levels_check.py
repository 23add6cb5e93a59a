"""The pack launcher on Windows, under Wine: orvandel-levels.exe from the unpacked zip plays a
folder of three levels in order to the ending show, and a level link's maze, judged by the
game window's pixels; it refuses an unsolvable level with the level checker's own words, and
a pipe, a folder with a gap, an over-long file and too many levels with theirs, starting no
game; every run leaves neither its private folder in %TEMP% nor a change in the pack.

Run by run_wine.sh inside its Xvfb: `levels_check.py GAME_DIR SHOTS_DIR`, with WINEPREFIX set.
"""

import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, os.pardir, "e2e"))

import e2e  # noqa: E402
import levels  # noqa: E402
from e2e import Failure, Run  # noqa: E402
from wine_tools import level_link, run_wine, windows_path, wine_folder  # noqa: E402

PACK = (2, 5, 9)      # the shipped levels that become the pack's levels 1, 2 and 3
LINKED = 4            # the shipped level sent as a link
WALLED_IN = ["xxxxxxxxxxxxxxxx", "xsxoooooooooooox", "xxxoooooooooooox"] + ["xoooooooooooooox"] * 7 + \
            ["xooooooooooooobx", "xxxxxxxxxxxxxxxx"]


def file_link(path):
    with open(path) as fh:
        return level_link([line for line in fh.read().split("\n") if line])


class LevelsRun:
    def __init__(self, game_dir, shots):
        self.game_dir, self.shots = game_dir, shots
        self.run = Run(game_dir, shots, None)
        self.work = tempfile.mkdtemp(prefix="wine-levels-")
        self.temporary = wine_folder("TEMP")

    def play_folders(self):
        return sorted(glob.glob(os.path.join(self.temporary, "orvandel-play-*")))

    def launcher(self, *arguments):
        code, _, err = run_wine([os.path.join(self.game_dir, "orvandel-levels.exe")] + list(arguments), cwd=self.work,
                                env=dict(os.environ, SDL_AUDIODRIVER="dummy"))
        return code, err

    def checker_words(self, path):
        err = run_wine([os.path.join(self.game_dir, "orvandel-check-level.exe"), windows_path(path)])[2]
        return [line.split(": ", 1)[1] for line in err.splitlines() if ": " in line]

    def play(self, arguments, played, what):
        """The launcher started on `arguments`, its levels `played` steered to their goals."""
        run = self.run
        before = len(self.play_folders())
        e2e.GAME_COMMAND = ["wine", os.path.join(self.game_dir, "orvandel-levels.exe")] + arguments
        game = run.open_title(folder=self.work)
        if len(self.play_folders()) != before + 1:
            raise Failure("%s: the game runs from no private folder of its own" % what)
        run.to_mode_menu(game)
        game.click(*e2e.MODE_START)
        for k, level in enumerate(played):
            run.expect_waiting(game, level, 0, "%s: level %d" % (what, k + 1))
            run.start_attempt(game, level, 0)
            run.build = os.path.dirname(level.path)   # the checker's way through the level
            positions, _ = run.goal_positions(level)
            game.glide(positions)
        return game

    def check(self):
        data = os.path.join(self.game_dir, "Data")
        pack = os.path.join(self.work, "my pack")
        os.mkdir(pack)
        for k, shipped in enumerate(PACK):
            shutil.copy(os.path.join(data, "level%d.txt" % shipped), os.path.join(pack, "level%d.txt" % (k + 1)))
        given = {name: open(os.path.join(pack, name), "rb").read() for name in os.listdir(pack)}
        played = levels.read_levels(pack)
        if [lv.grid for lv in played] != [self.run.levels[n - 1].grid for n in PACK]:
            raise Failure("the pack does not read as shipped levels %s" % (PACK,))
        leftover = self.play_folders()

        game = self.play([windows_path(pack)], played, "a pack of three")
        if not self.run.ending:
            raise Failure("the game's Data has no ending show")
        game.expect(self.run.content.slide(self.run.ending[0]), "the ending show after the pack's level 3")
        game.close()
        game.expect_exit("close request in the pack's ending show")
        if not e2e.wait_for(lambda: self.play_folders() == leftover, 10):
            raise Failure("the private folder is still there after the game: %s" % self.play_folders())
        if {name: open(os.path.join(pack, name), "rb").read() for name in os.listdir(pack)} != given:
            raise Failure("the pack folder changed")
        self.run.ok("orvandel-levels.exe plays a folder of three levels in order to the ending show, "
                    "and removes its private folder; the pack is as it was")

        linked = levels.read_levels(data)[LINKED - 1]
        link = "https://example.org/orvandel/index.html#" + file_link(linked.path)
        game = self.play([link], [linked], "a level link")
        game.expect(self.run.content.slide(self.run.ending[0]), "the ending show after the link's maze")
        game.close()
        game.expect_exit("close request after the link's maze")
        if not e2e.wait_for(lambda: self.play_folders() == leftover, 10):
            raise Failure("the private folder is still there after the link's game")
        self.run.ok("orvandel-levels.exe plays the maze of a level link given as the page's address to its goal")

        bad = os.path.join(self.work, "bad")
        os.mkdir(bad)
        shutil.copy(os.path.join(pack, "level1.txt"), os.path.join(bad, "level1.txt"))
        walled = os.path.join(bad, "level2.txt")
        with open(walled, "w") as fh:
            fh.write("\n".join(WALLED_IN) + "\n")
        words = self.checker_words(walled)
        if not words:
            raise Failure("the level checker passes the walled-in level")
        gap = os.path.join(self.work, "gap")
        os.mkdir(gap)
        shutil.copy(os.path.join(pack, "level1.txt"), os.path.join(gap, "level1.txt"))
        shutil.copy(os.path.join(pack, "level1.txt"), os.path.join(gap, "level3.txt"))
        pipe = os.path.join(self.work, "pipe.txt")
        os.mkfifo(pipe)
        long_file = os.path.join(self.work, "long.txt")
        with open(long_file, "wb") as fh:
            fh.write(open(os.path.join(pack, "level1.txt"), "rb").read() + b"\n" * 70000)
        changed = file_link(linked.path)
        changed = changed[:-1] + ("B" if changed[-1] == "A" else "A")
        cases = [
            ("an unsolvable level", [windows_path(bad)], [windows_path(walled) + ": " + w for w in words]),
            ("a pipe", [windows_path(pipe)], ["pipe.txt: malformed: is a pipe, not a level file"]),
            ("a folder with a gap", [windows_path(gap)], ["has level3.txt but no level2.txt"]),
            ("an over-long file", [windows_path(long_file)], ["long.txt: malformed: is longer than 65536 bytes"]),
            ("ten levels", [windows_path(pack)] * 3 + [windows_path(walled)], ["more than 9 levels given"]),
            ("a changed link", ["#" + changed], ["the link"]),
        ]
        for what, arguments, expected in cases:
            code, err = self.launcher(*arguments)
            if code != 1:
                raise Failure("%s: the launcher exited %d, not 1 (%s)" % (what, code, err.strip()))
            for line in expected:
                if line not in err:
                    raise Failure("%s: the launcher's words lack %r: %r" % (what, line, err))
            if self.run.x.find_window() is not None:
                raise Failure("%s: a game window appeared" % what)
            if self.play_folders() != leftover:
                raise Failure("%s: the refusal left its private folder" % what)
        self.run.ok("orvandel-levels.exe refuses, starting no game and leaving nothing: %s (the checker's "
                    "own words)" % ", ".join(c[0] for c in cases))

    def cleanup(self):
        self.run.cleanup()
        shutil.rmtree(self.work, ignore_errors=True)


def main():
    game_dir, shots = sys.argv[1], sys.argv[2]
    started = time.monotonic()
    check = LevelsRun(game_dir, shots)
    failed = 0
    try:
        check.check()
    except (Failure, RuntimeError, subprocess.SubprocessError, OSError) as e:
        failed = 1
        print("FAIL %d - pack launcher: %s" % (check.run.passed + 1, e), flush=True)
    finally:
        check.cleanup()
    print("pack launcher: %s after %.0f s" % ("FAILED" if failed else "done", time.monotonic() - started))
    return failed


if __name__ == "__main__":
    sys.exit(main())
