"""Writes the browser run's script: the steps to play and the frames to expect.

    plan.py NATIVE_BUILD OUT_DIR

NATIVE_BUILD is the native build inside the web build (its Data and its level checker).
OUT_DIR receives plan.json and, per expected frame, NAME.rgb (640x480 RGB) and NAME.known
(one byte a pixel: 1 where the frame is known), composed from Data by the desktop
end-to-end run's composer. web_e2e.js plays the steps in the page and judges its canvas.
"""

import json
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "e2e"))
import images  # noqa: E402
import layout as L  # noqa: E402
import levels  # noqa: E402
from screens import Content  # noqa: E402

# Centres of the boxes the player clicks, in canvas pixels.
TITLE_PLAY = L.button_centre(L.play_button_left, L.play_button_top)
TITLE_EXIT = L.button_centre(L.exit_button_left, L.exit_button_top)
TITLE_SOUND = L.box_centre(L.sound_icon_left, L.sound_icon_top, L.sound_icon_width, L.sound_icon_height)
MODE_START = L.button_centre(L.go_button_left, L.go_button_top)
MODE_SHOW = L.button_centre(L.story_button_left, L.story_button_top)
NEXT_SLIDE = L.button_centre(L.next_button_left, L.next_button_top)


class Plan:
    def __init__(self, native, out):
        self.native, self.out = native, out
        data = os.path.join(native, "Data")
        self.content = Content(data)
        self.levels = levels.read_levels(data)
        self.checker = levels.find_checker(native)
        self.intro = self.content.slides("hardcore")
        self.steps = []
        self.written = set()

    def frame(self, name, frame):
        if name not in self.written:
            with open(os.path.join(self.out, name + ".rgb"), "wb") as fh:
                fh.write(bytes(frame.rgb))
            with open(os.path.join(self.out, name + ".known"), "wb") as fh:
                fh.write(bytes(frame.known))
            self.written.add(name)
        return name

    def add(self, **step):
        self.steps.append(step)

    def expect(self, name, frame, what):
        self.add(do="expect", frame=self.frame(name, frame), what=what)

    def sound(self, call, what, file=None, found=True):
        self.add(do="sound", call=call, file=file, what=what, found=found)

    def click(self, x, y):
        self.add(do="click", x=x, y=y)

    def ok(self, what):
        self.add(do="ok", what=what)

    # -- the levels ------------------------------------------------------------------------

    def goal_positions(self, level):
        if not self.checker:
            raise SystemExit("plan: no orvandel-check-level in %s" % self.native)
        points = levels.checker_points(self.checker, self.native, level)
        positions = levels.steps(points, start=level.start_centre())
        result, i = levels.walk(level, positions)
        if result != "goal":
            raise SystemExit("plan: the checker's path through level %d does not reach a goal" % level.number)
        return positions[:i + 1]

    def crash_positions(self, level):
        positions = levels.steps(levels.crash_points(level), start=level.start_centre())
        result, i = levels.walk(level, positions)
        if result != "wall":
            raise SystemExit("plan: the way to a wall in level %d %s first" % (level.number, result))
        return positions[:i + 1]

    def waiting(self, level, crashes, what):
        self.expect("level%d-waiting-%d" % (level.number, crashes), self.content.waiting(level, crashes), what)

    def start_attempt(self, level, crashes):
        sx, sy = level.start_centre()
        self.click(sx, sy)
        self.expect("level%d-start-%d" % (level.number, crashes), self.content.moving(level, crashes, sx, sy),
                    "level %d: the attempt starts on a click (prompt gone)" % level.number)

    def glide(self, positions):
        self.add(do="glide", points=[list(p) for p in positions])

    # -- the run ---------------------------------------------------------------------------

    def build(self):
        c = self.content
        self.add(do="loaded", what="the loading screen's bar filled with the whole data")
        self.add(do="start")
        self.expect("title", c.title_menu(), "title menu after the first click")
        self.sound("theme", "the theme starts with the title menu", "Data/theme.mp3")
        self.add(do="audio", state="running", what="the click on Play let the page sound")
        self.add(do="shot", name="web-title-menu")
        self.ok("the page starts the game on its first click: title menu and theme")

        self.add(do="press", x=TITLE_PLAY[0], y=TITLE_PLAY[1])
        self.expect("title-a", c.title_menu(a_down=True), "title menu: button A pressed")
        self.add(do="release", x=TITLE_PLAY[0], y=TITLE_PLAY[1])
        self.expect("mode", c.mode_menu(), "mode menu after the title menu's button A")
        self.sound("effect", "a click sounds", "Data/click.wav")
        self.ok("the real pointer drives the menus: title menu button A opens the mode menu")

        self.click(*MODE_SHOW)
        if not self.intro:
            raise SystemExit("plan: Data has no opening show")
        for n, slide in enumerate(self.intro, 1):
            self.expect("intro%d" % n, c.slide(slide), "opening show, slide %d of %d" % (n, len(self.intro)))
            if n == 1:
                self.add(do="shot", name="web-opening-slide")
            self.click(*NEXT_SLIDE)
            self.sound("effect", "the next button sounds", "Data/nextStage.wav")
        self.ok("the opening show runs through its %d slides" % len(self.intro))

        played = self.levels[:3]
        if len(self.levels) < 4:
            raise SystemExit("plan: the run needs four levels")
        for k, level in enumerate(played):
            self.waiting(level, 0, "level %d waiting on its start cell" % level.number)
            if k == 0:
                self.add(do="cursor", shown=False, what="level 1 hides the cursor")
                self.add(do="shot", name="web-level-1")
            self.start_attempt(level, 0)
            positions = self.goal_positions(level)
            half = len(positions) // 2
            self.glide(positions[:half])
            x, y = positions[half - 1] if half else level.start_centre()
            self.expect("level%d-half" % level.number, c.moving(level, 0, x, y),
                        "level %d halfway along the checker's path" % level.number)
            self.glide(positions[half:])
            self.sound("effect", "the goal sounds", "Data/win.wav")
            self.ok("level %d played along the checker's path to its goal under the pointer lock" % level.number)

        level = self.levels[3]
        self.waiting(level, 0, "level %d after the goal of level 3" % level.number)
        for crashes in (0, 1, 2):
            self.start_attempt(level, crashes)
            self.glide(self.crash_positions(level))
            self.sound("effect", "a crash sounds", "Data/crash.wav")
            if crashes < 2:
                self.waiting(level, crashes + 1, "level %d after crash %d: back on the start cell"
                             % (level.number, crashes + 1))
                if crashes == 0:
                    self.add(do="shot", name="web-level-4-crash")
                    self.ok("a crash costs a life and puts the virtual pointer back on the start cell")
        self.expect("title", c.title_menu(), "title menu after the third crash")
        self.add(do="cursor", shown=True, what="the title menu shows the cursor again")
        self.ok("three crashes end the run: the title menu is back, the cursor shown")

        self.click(*TITLE_PLAY)
        self.expect("mode", c.mode_menu(), "mode menu")
        self.click(*MODE_START)
        self.waiting(self.levels[0], 0, "level 1 after the mode menu's button A")
        self.add(do="key", key="Escape")
        self.expect("title", c.title_menu(), "title menu after Esc in level 1")
        self.ok("Esc leaves the level under the pointer lock")

        self.click(*TITLE_PLAY)
        self.expect("mode", c.mode_menu(), "mode menu")
        self.click(*MODE_START)
        self.waiting(self.levels[0], 0, "level 1 after the mode menu's button A")
        self.add(do="unlock")
        self.expect("title", c.title_menu(), "title menu after the browser ended the pointer lock")
        self.add(do="cursor", shown=True, what="the title menu after the lost lock")
        self.ok("a pointer lock ended by the browser leaves the level as Esc does")

        self.click(*TITLE_SOUND)
        self.expect("title-off", c.title_menu(music_on=False), "title menu: the sound icon off")
        self.sound("stop", "the theme stops")
        self.click(*TITLE_SOUND)
        self.expect("title", c.title_menu(), "title menu: the sound icon on again")
        self.sound("theme", "the theme starts again", "Data/theme.mp3")
        self.ok("the sound switch stops and restarts the theme")

        self.add(do="key", key="F10")
        self.add(do="fullscreen", on=True, what="F10 in the title menu")
        self.expect("title", c.title_menu(), "title menu in full screen")
        self.add(do="shot", name="web-full-screen", page=True)
        self.click(*TITLE_PLAY)
        self.expect("mode", c.mode_menu(), "mode menu after a click in full screen")
        self.add(do="key", key="F10")
        self.add(do="fullscreen", on=False, what="F10 in the mode menu")
        self.expect("mode", c.mode_menu(), "mode menu back in the window")
        self.add(do="key", key="Escape")
        self.expect("title", c.title_menu(), "title menu after Esc in the mode menu")
        self.ok("F10 switches to full screen at a whole scale and back; clicks hit the scaled buttons")

        self.click(*TITLE_EXIT)
        self.sound("effect", "the exit button clicks", "Data/click.wav")
        self.add(do="end", what="the exit button stops the game and shows the end screen")
        self.add(do="shot", name="web-end-screen")
        self.ok("the exit button ends the game (status 1) and the page shows its end screen")
        self.add(do="again", what="the end screen's button plays again")
        self.add(do="start")
        self.expect("title", c.title_menu(), "title menu after playing again")
        self.ok("the end screen's button starts a new game")

        # Bad content: files missing or garbage in the page's file system before the game starts.
        self.click(*TITLE_EXIT)
        self.add(do="end", what="the exit button of the second game")
        self.add(do="again", what="a fresh page for the bad content")
        self.add(do="damage", remove=["/Data/title.tga", "/Data/theme.mp3", "/Data/level2.txt"],
                 garbage=["/Data/bcMenu.bmp", "/Data/click.wav", "/Data/win.wav"])
        self.add(do="start")
        bad = c.without("title", "bcMenu")
        self.expect("bad-title", bad.title_menu(), "title menu without its title and background")
        self.sound("theme", "the theme is asked for", "Data/theme.mp3", found=False)
        self.click(*TITLE_PLAY)
        self.expect("bad-mode", bad.mode_menu(), "mode menu after a click whose sound is garbage")
        self.click(*MODE_START)
        first = self.levels[0]
        self.waiting(first, 0, "level 1 with the damaged Data")
        self.start_attempt(first, 0)
        self.glide(self.goal_positions(first))
        self.sound("effect", "the garbage goal sound is asked for", "Data/win.wav")
        # level2.txt is gone: the run goes straight to the ending show
        ending = c.slides("end")
        if ending:
            self.expect("end1", c.slide(ending[0]), "the ending show after level 1, level 2 missing")
        self.ok("missing and garbage files are absent: no picture, no sound, no level, no crash")

    def write(self):
        with open(os.path.join(self.out, "plan.json"), "w") as fh:
            json.dump({"width": images.WIDTH, "height": images.HEIGHT, "steps": self.steps}, fh)


def main():
    if len(sys.argv) != 3:
        raise SystemExit("usage: plan.py NATIVE_BUILD OUT_DIR")
    os.makedirs(sys.argv[2], exist_ok=True)
    plan = Plan(os.path.abspath(sys.argv[1]), sys.argv[2])
    plan.build()
    plan.write()


if __name__ == "__main__":
    main()
