"""Level files read as text on Windows, through the real game: CR LF reads as one line feed
and a Ctrl-Z byte ends the file, exactly as the game reads them on Linux.

Run by run_wine.sh inside its Xvfb: `text_levels.py GAME_DIR SHOTS_DIR`. A copy of the game's
folder gets level 1 with CR LF line ends, which is played to its goal along the level
checker's path (orvandel-check-level.exe reads the same file), and level 2 with CR LF line
ends and a Ctrl-Z after its eighth row, followed by a row of walls that must never be read:
its last four rows keep what level 1 left there. Both frames are those of the e2e's model of
the reading rule (tests/e2e/levels.py).
"""

import glob
import os
import shutil
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, os.pardir, "e2e"))

import e2e  # noqa: E402
import levels  # noqa: E402
from e2e import Failure, Run  # noqa: E402

CUT_AFTER_ROWS = 8
NEVER_READ = b"x" * 16 + b"\r\n"


def text_folder(game_dir):
    folder = tempfile.mkdtemp(prefix="wine-text-levels-")
    data = os.path.join(folder, "Data")
    shutil.copytree(os.path.join(game_dir, "Data"), data)
    for pattern in e2e.GAME_FILES:
        for path in glob.glob(os.path.join(game_dir, pattern)):
            os.symlink(path, os.path.join(folder, os.path.basename(path)))
    for name in ("level1.txt", "level2.txt"):
        with open(os.path.join(data, name), "rb") as fh:
            rows = fh.read().replace(b"\r\n", b"\n").split(b"\n")
        text = b"".join(row + b"\r\n" for row in rows if row)
        if name == "level2.txt":
            head = b"".join(row + b"\r\n" for row in rows[:CUT_AFTER_ROWS])
            text = head + b"\x1a" + NEVER_READ + text[len(head):]
        with open(os.path.join(data, name), "wb") as fh:
            fh.write(text)
    return folder


def play(run, folder):
    first, second = levels.read_levels(os.path.join(folder, "Data"))[:2]
    if second.grid[CUT_AFTER_ROWS:] == [[levels.WALL] * levels.COLUMNS] * (levels.ROWS - CUT_AFTER_ROWS):
        raise Failure("the model reads past the Ctrl-Z")   # the fixture would prove nothing
    game = run.open_title(folder=folder)
    run.to_mode_menu(game)
    game.click(*e2e.MODE_START)
    run.expect_waiting(game, first, 0, "level 1 with CR LF line ends")
    run.start_attempt(game, first, 0)
    positions, source = run.goal_positions(first)
    game.glide(positions)
    run.expect_waiting(game, second, 0, "level 2 (CR LF, a Ctrl-Z after row %d) after the goal of "
                                        "level 1" % CUT_AFTER_ROWS)
    run.ok("text levels: level 1 with CR LF line ends steered along %s to its goal; level 2 ends at "
           "its Ctrl-Z, its last rows as level 1 left them" % source)
    game.close()
    game.expect_exit("close request in level 2")


def main():
    game_dir, shots = sys.argv[1], sys.argv[2]
    run = Run(game_dir, shots, None)
    started = time.monotonic()
    folder = text_folder(game_dir)
    # the level checker reads the game's folder: here the changed levels
    run.build = folder
    failed = 0
    try:
        play(run, folder)
    except (Failure, RuntimeError) as e:
        failed = 1
        print("FAIL %d - text levels: %s" % (run.passed + 1, e), flush=True)
    finally:
        for g in run.games:
            g.stop()
        run.cleanup()
        shutil.rmtree(folder, ignore_errors=True)
    print("text levels: %s after %.0f s" % ("FAILED" if failed else "done", time.monotonic() - started))
    return failed


if __name__ == "__main__":
    sys.exit(main())
