"""The maze editor in a real X window: draw a maze, see the live check prove it or say why not,
undo, save it, check the saved file with the level checker, play it in the game to its goal
(all three lives still there half way) and come back, copy its link to the clipboard, then
close the window; a second editor opens the link given and pasted.

    editor_e2e.py BUILD_DIR SHOTS_DIR [DOCS_DIR]

The panel's verdict is read by its ink: the first line of the report is written in the
content's teal for a solvable maze and in its red otherwise; the way is drawn as amber dots
at the centres of its cells.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

import images
from xsession import Session, wait_for

EDITOR_SIZE = (880, 480)
GAME_SIZE = (640, 480)
CELL = 40
GOOD = (96, 232, 204)      # the lettering's ink of a solvable verdict
BAD = (236, 96, 64)        # ... of every other verdict
WAY = (255, 176, 58)       # the dot of the shortest way
UNREACHED = (6, 5, 16)     # every other pixel of a cell out of the start's reach
VERDICT_LINE = (650, 242, 220, 16)   # x, y, width, height of the report's first line
LIVES = (10, 200, 100, 30)           # the game run's lives strip: frame 0 shows three lives


class Failure(Exception):
    pass


def near(a, b, reach=24):
    return all(abs(p - q) <= reach for p, q in zip(a, b))


class EditorRun:
    def __init__(self, build, shots, docs):
        self.build, self.shots, self.docs = build, shots, docs
        self.x = Session()
        self.top = self.work = tempfile.mkdtemp(prefix="editor-e2e-")
        self.passed = 0
        self.proc = None
        self.window = None

    def ok(self, what):
        self.passed += 1
        print("ok %d - editor: %s" % (self.passed, what), flush=True)

    def start(self, args=("maze.txt",)):
        log = open(os.path.join(self.shots, "editor.log"), "wb" if self.work == self.top else "ab")
        env = dict(os.environ, SDL_AUDIODRIVER="dummy", XDG_STATE_HOME=os.path.join(self.work, "state"))
        self.proc = subprocess.Popen([os.path.join(self.build, "orvandel-editor"), "--data", self.build, *args],
                                     cwd=self.work, stdout=log, stderr=subprocess.STDOUT, env=env)
        self.window = wait_for(lambda: self.x.find_window("Orvandel editor"), 10)
        if not self.window:
            raise Failure("no window named Orvandel editor appeared")

    def size(self):
        return self.x.geometry(self.window)[2:]

    def origin(self):
        return self.x.geometry(self.window)[:2]

    def pixel(self, x, y):
        ox, oy = self.origin()
        return self.x.region(ox + x, oy + y, 1, 1)[0][0]

    def verdict_ink(self):
        ox, oy = self.origin()
        x, y, w, h = VERDICT_LINE
        rows = self.x.region(ox + x, oy + y, w, h)
        good = sum(near(p, GOOD) for row in rows for p in row)
        bad = sum(near(p, BAD) for row in rows for p in row)
        return "good" if good > 20 and bad == 0 else "bad" if bad > 20 and good == 0 else None

    def wait_verdict(self, want, what):
        got = wait_for(lambda: self.verdict_ink() == want and self.verdict_ink(), 5)
        if got != want:
            raise Failure("%s: the verdict's ink is %s, not %s" % (what, self.verdict_ink(), want))

    def stroke(self, cells):
        """Paints the cells (column, row) in one drag of the left button."""
        ox, oy = self.origin()
        points = [(ox + c * CELL + CELL // 2, oy + r * CELL + CELL // 2) for c, r in cells]
        self.x.move(*points[0])
        self.x.press()
        self.x.glide(points[1:])
        self.x.release()
        # The drag reaches the editor through the X server: wait until the last cell shows a
        # wall, as the border's corner cell does.
        c, r = cells[-1]
        wall = self.pixel(CELL // 2, CELL // 2)
        if not wait_for(lambda: self.pixel(c * CELL + CELL // 2, r * CELL + CELL // 2) == wall, 5):
            raise Failure("the stroke's last cell (%d, %d) was not painted" % (c, r))

    def key(self, name):
        self.x.key(self.window, name)

    def lives_untouched(self):
        """Whether the game run's lives strip shows all three lives (frame 0 of lifes.bmp)."""
        lifes = images.Image.load(os.path.join(self.build, "Data", "lifes.bmp"))
        ox, oy = self.origin()
        rows = self.x.region(ox + LIVES[0], oy + LIVES[1], LIVES[2], LIVES[3])
        wrong = 0
        for y in range(LIVES[3]):
            for x in range(LIVES[2]):
                i = 3 * (y * lifes.width + x)
                want = tuple(lifes.rgb[i:i + 3])
                if want != (255, 0, 255) and not near(rows[y][x], want, 8):
                    wrong += 1
        return wrong == 0

    def shot(self, name):
        ox, oy = self.origin()
        w, h = self.size()
        path = os.path.join(self.shots, name)
        subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (w, h, ox, oy), path], check=True)
        return path

    def run(self):
        self.start()
        if self.size() != EDITOR_SIZE:
            raise Failure("the editor's window is %s, not %s" % (self.size(), EDITOR_SIZE))
        self.wait_verdict("good", "the new maze")
        self.ok("the window comes up 880x480 with a new maze proven solvable")

        # A wall right across the hall: walled in, the far side dimmed; undo opens it again.
        self.stroke([(8, r) for r in range(1, 11)])
        self.wait_verdict("bad", "a wall across the maze")
        if not near(self.pixel(14 * CELL, 10 * CELL), UNREACHED, 8):
            raise Failure("the goal beyond the wall is not dimmed")
        self.ok("a wall across the maze: walled in, the cells beyond it dimmed")
        self.key("u")
        self.wait_verdict("good", "undo")
        self.ok("undo brings the way back")

        # A wall with a gap at the bottom: the way runs through the gap.
        self.stroke([(8, r) for r in range(1, 10)])
        self.wait_verdict("good", "a wall with a gap")
        if not wait_for(lambda: near(self.pixel(8 * CELL + 20, 10 * CELL + 20), WAY, 8), 3):
            raise Failure("no dot of the way in the gap (8, 10): %s" % (self.pixel(8 * CELL + 20, 10 * CELL + 20),))
        self.shot("editor-desktop.png")
        self.ok("a wall with a gap: proven, the shortest way drawn through the gap")

        self.key("s")
        saved = os.path.join(self.work, "maze.txt")
        if not wait_for(lambda: os.path.exists(saved), 3):
            raise Failure("s saved no maze.txt")
        checker = os.path.join(self.build, "orvandel-check-level")
        check = subprocess.run([checker, "--path", "--step", "2", saved], capture_output=True, text=True)
        if check.returncode != 0:
            raise Failure("the level checker does not pass the saved maze: %s" % check.stderr)
        self.ok("saved maze.txt passes orvandel-check-level")

        # Save as onto a file that is no maze: asked first; N leaves it, Y replaces it.
        notes = os.path.join(self.work, "notes.txt")
        with open(notes, "w") as f:
            f.write("not a maze\n")
        for answer in ("n", "y"):
            self.key("a")
            for _ in range(len("maze.txt")):
                self.key("BackSpace")
            for c in "notes":
                self.key(c)
            self.key("period")
            for c in "txt":
                self.key(c)
            self.key("Return")
            self.key(answer)
            time.sleep(0.3)
            if answer == "n" and open(notes).read() != "not a maze\n":
                raise Failure("save as notes.txt, then n, changed it")
        with open(saved) as f:
            maze = f.read()
        if not wait_for(lambda: open(notes).read() == maze, 3):
            raise Failure("save as notes.txt, then y, did not replace it: %r" % open(notes).read())
        self.ok("save as onto another file asks, and replaces it only after y")

        # Play: the game's 640x480 window, the way to the goal, and back.
        self.key("p")
        if not wait_for(lambda: self.size() == GAME_SIZE, 5):
            raise Failure("p did not start the game run (the window is %s)" % (self.size(),))
        time.sleep(0.3)
        ox, oy = self.origin()
        points = [tuple(int(v) for v in line.split()) for line in check.stdout.split("\n") if line.strip()]
        self.x.click(ox + points[0][0], oy + points[0][1])   # the release starts the attempt
        time.sleep(0.1)
        way = [(ox + px, oy + py) for px, py in points]
        half = len(way) // 2
        self.x.glide(way[:half], pause=0.004)
        time.sleep(0.2)
        if self.size() != GAME_SIZE or not self.lives_untouched():
            raise Failure("half way to the goal the game run has ended or counted a crash")
        self.x.glide(way[half:], pause=0.004)
        if not wait_for(lambda: self.size() == EDITOR_SIZE, 10):
            raise Failure("the game run did not come back to the editor after the goal")
        self.wait_verdict("good", "back from the game")
        self.ok("p plays the maze in the game, and the goal brings the editor back")
        self.key("p")
        if not wait_for(lambda: self.size() == GAME_SIZE, 5):
            raise Failure("p did not start the game run a second time")
        time.sleep(0.3)
        self.key("Escape")
        if not wait_for(lambda: self.size() == EDITOR_SIZE, 5):
            raise Failure("Esc in the game run did not come back to the editor")
        self.ok("Esc in the game run comes back to the editor")

        # L puts the maze's whole link on the X clipboard, which the editor serves while it runs.
        self.key("l")
        link = wait_for(lambda: self.clipboard(), 5)
        if not link or not link.startswith("#") or len(link) != 73:
            raise Failure("l put no level link on the clipboard: %r" % (link,))
        self.ok("l copies the maze's whole link to the clipboard (xclip reads it back)")

        self.x.close_request(self.window)
        try:
            status = self.proc.wait(5)
        except subprocess.TimeoutExpired:
            raise Failure("the editor did not end on a close request")
        if status != 1:
            raise Failure("the editor ended with status %d, not 1" % status)
        self.ok("a close request ends the editor with status 1")
        self.open_link_elsewhere(link, maze)
        if self.docs:
            shutil.copy(os.path.join(self.shots, "editor-desktop.png"), self.docs[0])

    def clipboard(self):
        """The clipboard's text as another program pastes it, or None."""
        try:
            got = subprocess.run(["xclip", "-o", "-selection", "clipboard"], capture_output=True, text=True, timeout=5)
        except subprocess.TimeoutExpired:
            return None
        return got.stdout if got.returncode == 0 else None

    def type_name(self, name):
        for c in name:
            self.key("period" if c == "." else c)

    def open_link_elsewhere(self, link, maze):
        """A second editor, as on a friend's machine: given the link, it opens the maze as a
        maze of no file (S asks for a name); its Open takes the link pasted with Ctrl-V."""
        self.work = os.path.join(self.work, "friend")
        os.mkdir(self.work)
        self.start([link])
        self.wait_verdict("good", "the maze of the link")
        self.key("s")
        self.type_name("linked.txt")
        self.key("Return")
        linked = os.path.join(self.work, "linked.txt")
        if not wait_for(lambda: os.path.exists(linked) and open(linked).read() == maze, 3):
            raise Failure("the maze opened from the link, saved, is not the maze linked")
        if os.path.exists(os.path.join(self.work, "level1.txt")):
            raise Failure("the maze of a link was saved as level1.txt, unasked")
        self.ok("orvandel-editor LINK opens the maze as made, and S asks for its name")

        # The link on the clipboard (xclip serves it once), pasted into Open after N.
        giver = subprocess.Popen(["xclip", "-i", "-selection", "clipboard", "-loops", "1", "-quiet"],
                                 stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        giver.stdin.write(("http://example.org/orvandel/index.html" + link + "\n").encode())
        giver.stdin.close()
        try:
            time.sleep(0.3)
            self.key("n")
            self.key("o")
            self.key("ctrl+v")
            self.key("Return")
            self.key("s")
            self.type_name("pasted.txt")
            self.key("Return")
            pasted = os.path.join(self.work, "pasted.txt")
            if not wait_for(lambda: os.path.exists(pasted) and open(pasted).read() == maze, 5):
                raise Failure("the page's address pasted into Open did not open the maze linked")
        finally:
            if giver.poll() is None:
                giver.kill()
            giver.wait()
        self.ok("Open takes the page's whole address pasted from the clipboard")
        self.make_pack(maze)
        self.x.close_request(self.window)
        self.proc.wait(5)

    def make_pack(self, maze):
        """The pack view: the maze and two generated ones added, their pictures in a row, the
        last added framed; saved as a folder of level1.txt to level3.txt."""
        self.key("k")
        self.key("a")
        for _ in range(2):
            self.key("k")
            self.key("g")
            self.key("k")
            self.key("a")
        frame = (440 - 2, 34 + 40)   # on the frame around the third picture, the chosen one
        if not wait_for(lambda: near(self.pixel(*frame), WAY, 8), 5):
            raise Failure("the pack view shows no third picture chosen: %s" % (self.pixel(*frame),))
        shot = self.shot("editor-pack.png")
        self.key("s")
        self.key("Return")
        folder = os.path.join(self.work, "pack")
        names = ["level%d.txt" % i for i in (1, 2, 3)]
        if not wait_for(lambda: os.path.isdir(folder) and sorted(os.listdir(folder)) == names, 3):
            raise Failure("the pack was not saved as level1.txt to level3.txt: %s" % (
                os.listdir(folder) if os.path.isdir(folder) else "no folder"))
        if open(os.path.join(folder, "level1.txt")).read() != maze:
            raise Failure("the pack's level1.txt is not the maze added first")
        self.ok("a pack of three in the pack view, saved as a folder of level1.txt to level3.txt")
        if self.docs:
            shutil.copy(shot, self.docs[0])

    def cleanup(self):
        if self.proc and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        shutil.rmtree(self.top, ignore_errors=True)


def main():
    build, shots, docs = sys.argv[1], sys.argv[2], sys.argv[3:]
    run = EditorRun(build, shots, docs)
    failed = 0
    try:
        run.run()
    except Failure as e:
        failed = 1
        print("not ok %d - editor: %s" % (run.passed + 1, e), flush=True)
        try:
            run.shot("FAILED-editor.png")
        except Exception:
            pass
    finally:
        run.cleanup()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
