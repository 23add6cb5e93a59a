"""Writes the browser run's script: the steps to play and the frames to expect.

    plan.py NATIVE_BUILD OUT_DIR

NATIVE_BUILD is the native build inside the web build (its Data and its level checker).
OUT_DIR receives plan.json (cases, each played in a fresh tab, and the steps of each) and,
per expected frame, NAME.rgb (640x480 RGB) and NAME.known
(one byte a pixel: 1 where the frame is known), composed from Data by the desktop
end-to-end run's composer. web_e2e.js plays the steps in the page and judges its canvas.
"""

import base64
import datetime
import json
import os
import re
import subprocess
import sys
import zlib

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "e2e"))
import images  # noqa: E402
import layout as L  # noqa: E402
import levels  # noqa: E402
from screens import Content  # noqa: E402

# The buttons of the page's top right corner, shown in every menu.
CORNER = ["day-button", "fullscreen-button"]

# Centres of the boxes the player clicks, in canvas pixels.
TITLE_PLAY = L.button_centre(L.play_button_left, L.play_button_top)
TITLE_EXIT = L.button_centre(L.exit_button_left, L.exit_button_top)
TITLE_SOUND = L.box_centre(L.sound_icon_left, L.sound_icon_top, L.sound_icon_width, L.sound_icon_height)
MODE_START = L.button_centre(L.go_button_left, L.go_button_top)
MODE_SHOW = L.button_centre(L.story_button_left, L.story_button_top)
NEXT_SLIDE = L.button_centre(L.next_button_left, L.next_button_top)


# The mazes of the link cases: one generated maze, and the maze of the day as the page makes it.
LINK_MAZE = (3, 7)        # difficulty, seed
DAY_DIFFICULTY = 5
PACK_MAZES = [(2, 21), (4, 22), (6, 23)]   # difficulty and seed of the pack of three


def level_link(texts):
    """The link text of level file texts (maze/level_link.h), written here on its own so that
    the page's reading of links is checked against a second writing of the format."""
    data = bytearray([0x10 | len(texts)])
    for text in texts:
        cells = "".join(text.split("\n"))
        codes = [{"x": 0, "o": 1, "s": 1, "b": 2}[ch] for ch in cells]
        for i in range(0, len(codes), 4):
            data.append(codes[i] << 6 | codes[i + 1] << 4 | codes[i + 2] << 2 | codes[i + 3])
        data.append(cells.index("s"))
    data += zlib.crc32(bytes(data)).to_bytes(4, "big")
    return base64.urlsafe_b64encode(bytes(data)).decode().rstrip("=")


class Plan:
    def __init__(self, native, out):
        self.native, self.out = native, out
        data = os.path.join(native, "Data")
        self.content = Content(data)
        self.levels = levels.read_levels(data)
        self.checker = levels.find_checker(native)
        self.intro = self.content.slides("hardcore")
        self.cases = []
        self.steps = None
        self.lock_only = False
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
        if self.lock_only:
            step["lock"] = True   # skipped by a browser whose automation cannot drive the lock
        self.steps.append(step)

    def case(self, name, needs=("mouse",), **page):
        """Starts a case: a fresh tab with the page (viewport, touch, a sandboxed frame)."""
        self.steps = []
        self.cases.append(dict(name=name, needs=list(needs), steps=self.steps, **page))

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

    def touch_content(self):
        """The content as the page shows it on a touch screen: the waiting notice says "Tap", and
        the title has no line about F10 (bcMenu-tap.bmp)."""
        c = self.content.without()
        for name, tap in (("ann", "ann-tap.bmp"), ("bcMenu", "bcMenu-tap.bmp")):
            c.images[name] = images.Image.load(os.path.join(self.native, "Data", tap))
            if c.images[name] is None:
                raise SystemExit("plan: Data lacks " + tap)
        # The touch title differs from the desktop one in the F10 line's place alone, and there.
        desk, touch = self.content.title_menu(), c.title_menu()
        changed = [(i % 640, i // 640) for i in range(640 * 480)
                   if desk.rgb[3 * i:3 * i + 3] != touch.rgb[3 * i:3 * i + 3]]
        if not changed or any(x >= 320 or y < 440 for x, y in changed):
            raise SystemExit("plan: bcMenu-tap.bmp should differ from bcMenu.bmp in the F10 line alone (%d pixels, %s)"
                             % (len(changed), changed[:3]))
        return c

    def safe_moves(self, level, stride):
        """From the start centre, a straight line in steps of `stride` canvas pixels: the first
        step clear, a later one into a wall. Returns (direction, clear steps)."""
        sx, sy = level.start_centre()
        for dx, dy in ((1, 0), (0, 1), (-1, 0), (0, -1)):
            line = [(sx + dx * stride * i, sy + dy * stride * i) for i in range(1, 12)]
            result, i = levels.walk(level, line)
            if result == "wall" and i >= 1:
                return (dx, dy), i
        raise SystemExit("plan: no straight way from the start of level %d to a wall" % level.number)

    # -- the cases -------------------------------------------------------------------------

    def check_icons(self):
        """The site's icons are deflated: each at most 1.5 times zlib's best for its own filtered
        rows, which a stored (uncompressed) PNG is ten times over, and icon-512.png at most 150 KB."""
        for size in (32, 192, 512):
            name = os.path.join(self.native, "web-icons", "%dx%d" % (size, size), "apps", "orvandel.png")
            with open(name, "rb") as fh:
                png = fh.read()
            at, idat = 8, b""
            while at < len(png):
                length = int.from_bytes(png[at:at + 4], "big")
                if png[at + 4:at + 8] == b"IDAT":
                    idat += png[at + 8:at + 8 + length]
                at += 12 + length
            best = len(zlib.compress(zlib.decompress(idat), 9))
            if len(idat) > 1.5 * best or (size == 512 and len(png) > 150000):
                raise SystemExit("plan: icon %d is %d bytes, its pixels deflate to %d" % (size, len(png), best))

    def build(self):
        self.check_icons()
        self.mouse_case()
        self.page_case()
        self.keyboard_case()
        self.scales_case()
        self.touch_case()
        self.tablet_case()
        self.portrait_case()
        self.frame_case()
        self.first_frame_case()
        self.offline_case()
        self.update_case()
        self.link_cases()

    def first_click(self, what="the title menu after the first click", content=None, **start):
        c = content or self.content
        self.add(do="start", **start)
        self.expect("title-touch" if content else "title", c.title_menu(), what + ": the click did nothing else")
        self.sound("theme", "the theme starts with the title menu", "Data/theme.mp3")

    def mouse_case(self):
        c = self.content
        self.case("the whole game with the mouse", needs=["mouse", "lock"])
        self.add(do="loaded", what="loading ends on the veil with the bar filled by the whole data")
        self.add(do="expect", frame=self.frame("title", c.title_menu()), slow=True,
                 what="the title menu's art under the veil before any click")
        self.add(do="shot", name="web-veil", page=True)
        self.first_click()
        self.add(do="audio", state="running", theme=True, chromium=True, what="the first click let the page sound")
        self.add(do="shot", name="web-title-menu")
        self.ok("one click from load to the title menu with its theme")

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
                self.add(do="leave-shown", shown=False, what="under the pointer lock Esc leaves: no button for it")
                self.add(do="shot", name="web-level-1")
            self.start_attempt(level, 0)
            positions = self.goal_positions(level)
            half = len(positions) // 2
            self.glide(positions[:half])
            x, y = positions[half - 1] if half else level.start_centre()
            halfway = "level%d-half" % level.number
            self.expect(halfway, c.moving(level, 0, x, y), "level %d halfway along the checker's path" % level.number)
            if k == 0:
                # The browser takes the lock away halfway: the level waits under the veil.
                self.add(do="unlock")
                self.add(do="veil", text="Click to go on", what="a lost lock dims the page")
                self.add(do="shot", name="web-lock-lost", page=True)
                self.glide([(x + 40, y + 30), (x + 80, y + 60), (x - 20, y + 100)])
                self.expect(halfway, c.moving(level, 0, x, y), "the light stays where it was while the lock is lost")
                self.add(do="veil-click", x=x, y=y)
                self.add(do="cursor", shown=False, what="the click on the veil takes the lock again")
                self.add(do="veil", text=None, what="the veil gone with the lock back")
                self.expect(halfway, c.moving(level, 0, x, y), "the light, the level and the lives unchanged")
            self.glide(positions[half:])
            self.sound("effect", "the goal sounds", "Data/win.wav")
            self.ok("level %d played along the checker's path to its goal under the pointer lock%s"
                    % (level.number, ", the lock lost and taken back halfway" if k == 0 else ""))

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
        self.add(do="veil", text="Click to go on", what="the lost lock waits under the veil")
        self.waiting(self.levels[0], 0, "level 1 still there after the lock was lost")
        self.add(do="key", key="Escape")
        self.expect("title", c.title_menu(), "title menu after the game's own Esc under the veil")
        self.add(do="veil", text=None, what="the veil gone with the level")
        self.add(do="cursor", shown=True, what="the title menu after the lost lock")
        self.ok("a lost lock leaves the level waiting; the game's own Esc still leaves it")

    def keyboard_case(self):
        c = self.content
        self.case("the keyboard, names and the corner", needs=["mouse"], viewport=dict(width=1280, height=720))
        self.add(do="loaded", what="the page")
        self.add(do="names", title="Orvandel: a mouse maze", what="named canvas and buttons, the tab's own title")
        self.add(do="apart", buttons=CORNER, what="1280x720: the corner's buttons beside the picture")
        self.add(do="tab-enter")
        self.expect("title", c.title_menu(), "the title menu after Tab and Enter: nothing else happened")
        self.sound("theme", "the theme starts with the title menu", "Data/theme.mp3")
        self.add(do="files", files={"/Data/level1.txt": open(self.levels[0].path).read()},
                 what="the shipped level 1: Tab and Enter did not reach the maze of the day")
        sizes = ((1024, 768), (1280, 960), (1280, 720), (1366, 768), (1920, 1080), (844, 390), (800, 600))
        for width, height in sizes:
            self.add(do="viewport", width=width, height=height)
            self.add(do="apart", buttons=CORNER, what="%dx%d: the corner's buttons off the picture" % (width, height))
        self.add(do="apart", update=True, buttons=CORNER + ["update-button"], what="the notice of a new version shown")
        for width, height in sizes:
            self.add(do="viewport", width=width, height=height)
            self.add(do="apart", buttons=CORNER + ["update-button"],
                     what="%dx%d: the corner with the notice of a new version off the picture" % (width, height))
        self.ok("Tab and Enter start the page; every control has a name; the corner keeps off the picture at every size")

    def page_case(self):
        c = self.content
        self.case("the page around the game", needs=["mouse"])
        self.add(do="loaded", what="the page loaded")
        self.first_click()
        self.click(*TITLE_SOUND)
        self.expect("title-off", c.title_menu(music_on=False), "title menu: the sound icon off")
        self.sound("stop", "the theme stops")
        self.click(*TITLE_SOUND)
        self.expect("title", c.title_menu(), "title menu: the sound icon on again")
        self.sound("theme", "the theme starts again", "Data/theme.mp3")
        self.ok("the sound switch stops and restarts the theme")

        self.add(do="hide-tab", chromium=True)
        self.add(do="ok", chromium=True, what="the sound sleeps while the tab is hidden and goes on when it is shown")

        self.add(do="key", key="F10")
        self.add(do="display", full=True, scale="fit", what="F10 in the title menu")
        self.expect("title", c.title_menu(), "title menu in full screen")
        self.add(do="shot", name="web-full-screen", page=True)
        self.click(*TITLE_PLAY)
        self.expect("mode", c.mode_menu(), "mode menu after a click in full screen")
        self.add(do="key", key="F10")
        self.add(do="display", full=False, scale=2, what="F10 in the mode menu")
        self.expect("mode", c.mode_menu(), "mode menu back in the window")
        self.add(do="button", id="#fullscreen-button")
        self.add(do="display", full=True, scale="fit", what="the page's full-screen button")
        self.add(do="key", key="F10")
        self.add(do="display", full=False, scale=2, what="F10 after the page's button: the game knew")
        self.add(do="key", key="Escape")
        self.expect("title", c.title_menu(), "title menu after Esc in the mode menu")
        self.ok("F10 and the page's button switch full screen; clicks hit the scaled buttons")

        self.click(*TITLE_EXIT)
        self.sound("effect", "the exit button clicks", "Data/click.wav")
        self.add(do="end", what="the exit button stops the game and shows the end screen")
        self.add(do="shot", name="web-end-screen")
        self.ok("the exit button ends the game (status 1) and the page shows its end screen")
        self.add(do="again", what="the end screen's button plays again")
        self.add(do="loaded", what="a fresh page after Play again")
        self.first_click("title menu after playing again")
        self.ok("the end screen's button starts a new game")

        # Bad content: files missing or garbage in the page's file system before the game starts.
        self.click(*TITLE_EXIT)
        self.add(do="end", what="the exit button of the second game")
        self.add(do="damage", remove=["/Data/title.tga", "/Data/theme.mp3", "/Data/level2.txt"],
                 garbage=["/Data/bcMenu.bmp", "/Data/click.wav", "/Data/win.wav"])
        self.add(do="again", what="a fresh page for the bad content")
        self.add(do="loaded", what="the page with damaged files")
        bad = c.without("title", "bcMenu")
        self.add(do="start")
        self.expect("bad-title", bad.title_menu(), "title menu without its title and background")
        self.sound("theme", "the theme is asked for", "Data/theme.mp3", found=False)
        self.click(*TITLE_PLAY)
        self.expect("bad-mode", bad.mode_menu(), "mode menu after a click whose sound is garbage")
        self.click(*MODE_START)
        first = self.levels[0]
        self.waiting(first, 0, "level 1 with the damaged Data")
        self.lock_only = True
        self.start_attempt(first, 0)
        self.glide(self.goal_positions(first))
        self.sound("effect", "the garbage goal sound is asked for", "Data/win.wav")
        # level2.txt is gone: the run goes straight to the ending show
        ending = c.slides("end")
        if ending:
            self.expect("end1", c.slide(ending[0]), "the ending show after level 1, level 2 missing")
        self.ok("missing and garbage files are absent: no picture, no sound, no level, no crash")
        self.lock_only = False

    def scales_case(self):
        c = self.content
        self.case("scales", viewport=dict(width=640, height=600))
        self.add(do="loaded", what="the page at 640x600")
        self.add(do="display", scale=1, band=False, what="640x600: the picture at 1x, the buttons above it")
        self.first_click()
        # a window of 4:3 leaves the buttons no band: the picture is fitted below one along the top
        for width, height, scale, band in ((640, 600, 1, False), (960, 840, 1.5, False), (1280, 1080, 2, False),
                                           (1280, 960, 1.9, True)):
            self.add(do="viewport", width=width, height=height)
            self.add(do="display", scale=scale, band=band, what="%dx%d: the picture at %gx%s" %
                     (width, height, scale, ", below the buttons' band" if band else ""))
            self.click(*TITLE_PLAY)
            self.expect("mode", c.mode_menu(), "mode menu after a click at %gx" % scale)
            self.add(do="press", x=MODE_START[0], y=MODE_START[1])
            self.expect("mode-a", c.mode_menu(a_down=True), "mode menu: button A pressed at %gx" % scale)
            self.add(do="release", x=L.go_button_left, y=MODE_START[1])
            self.expect("mode", c.mode_menu(), "the frame's first column is outside its box at %gx" % scale)
            self.add(do="key", key="Escape")
            self.expect("title", c.title_menu(), "title menu after Esc at %gx" % scale)
            self.ok("at %gx (%dx%d) clicks hit the buttons' boxes to the pixel" % (scale, width, height))
        for width, height, scale, band in ((1920, 1080, 2, False), (640, 480, 0.9, True), (1024, 768, 1.5, True),
                                           (1280, 720, 1.5, False), (1366, 768, 1.6, False)):
            self.add(do="viewport", width=width, height=height)
            self.add(do="display", scale=scale, band=band, what="%dx%d: the picture at %gx" % (width, height, scale))
        self.add(do="shot", name="web-1366x768", page=True)
        self.click(*TITLE_PLAY)
        self.expect("mode", c.mode_menu(), "mode menu after a click at 1.6x")
        self.ok("1920x1080 at 2x, 1366x768 and 1280x720 at crisp fractional scales, centred")

    def touch_case(self):
        c = self.touch_content()
        level = self.levels[0]
        width, height = 844, 390
        scale = height / 480.0
        self.case("touch, 390x844 phone held sideways, with no pointer lock", needs=["touch"],
                  viewport=dict(width=width, height=height, touch=True), refuse_lock=True)
        self.add(do="loaded", text="Tap to start", what="the page on a touch screen says Tap")
        self.add(do="display", scale=scale, hint=False, what="the phone sideways: the largest 4:3 box")
        self.first_click(text="Tap to start", tap=True, content=c)
        self.add(do="apart", buttons=CORNER, what="the phone sideways: the corner's buttons beside the picture")
        self.add(do="audio", state="running", theme=True, chromium=True, what="the first tap let the page sound")
        self.add(do="tap", x=TITLE_PLAY[0], y=TITLE_PLAY[1])
        self.expect("mode", c.mode_menu(), "mode menu after a tap on Play")
        self.add(do="shot", name="web-phone-mode-menu", page=True)
        self.add(do="tap", x=MODE_SHOW[0], y=MODE_SHOW[1])
        for n, slide in enumerate(self.intro, 1):
            self.expect("intro%d" % n, c.slide(slide), "opening show by taps, slide %d" % n)
            self.add(do="tap", x=NEXT_SLIDE[0], y=NEXT_SLIDE[1])
        self.expect("tap-level1-waiting-0", c.waiting(level, 0), "level 1 waiting, its notice saying Tap")
        self.add(do="veil", text=None, what="level 1 opens under the game's prompt alone")
        self.add(do="lock-asked", count=0, what="a touch device is never asked for the pointer lock")
        self.add(do="leave-place", what="the way out beside the picture, in the band at its left")
        self.add(do="apart", buttons=["leave-button"], what="the phone sideways: Leave off the picture")
        self.add(do="shot", name="web-phone-level-1", page=True)
        self.ok("taps work the menus and the slides; the waiting notice says Tap")

        sx, sy = level.start_centre()
        centre = [width // 2, height // 2]
        self.add(do="tap", page=[40, 40])
        self.expect("tap-level1-start", c.moving(level, 0, sx, sy), "a tap anywhere starts the attempt")
        stride_css = 13                               # 13 CSS pixels are 16 canvas pixels at this scale
        stride = int(round(stride_css / scale))
        (dx, dy), clear = self.safe_moves(level, stride)
        self.add(do="drag", at=centre, moves=[[dx * stride_css, dy * stride_css]])
        x, y = sx + dx * stride, sy + dy * stride
        self.expect("tap-level1-moved", c.moving(level, 0, x, y), "a drag moves the light by the finger's motion")
        # a second finger: down, moved, lifted, while the first rests; nothing moves
        self.add(do="touch", type="touchStart", points=[centre])
        self.add(do="touch", type="touchStart", points=[centre, [100, 100]])
        self.add(do="touch", type="touchMove", points=[centre, [200, 160]])
        self.add(do="touch", type="touchEnd", points=[centre])
        self.add(do="touch", type="touchEnd", points=[])
        self.expect("tap-level1-moved", c.moving(level, 0, x, y), "a second finger moves nothing")
        # a drag that starts outside the canvas, in the black beside it, steers like any other
        self.add(do="drag", at=[150, height // 2], moves=[[-dx * stride_css, -dy * stride_css]])
        self.expect("tap-level1-start", c.moving(level, 0, sx, sy), "a drag from beside the canvas steers back")
        self.add(do="drag", at=centre, moves=[[dx * stride_css, dy * stride_css]] * (clear + 1))
        self.sound("effect", "the drag into the wall crashes", "Data/crash.wav")
        self.expect("tap-level1-waiting-1", c.waiting(level, 1), "after the crash: back on the start cell, a life less")
        self.ok("touch steers the light like a trackpad; a second finger does nothing; a wall still costs a life")
        self.add(do="leave")
        self.expect("title-touch", c.title_menu(), "the title menu after the way out of the level")
        self.add(do="leave-shown", shown=False, what="no way out of a menu")
        self.add(do="lock-asked", count=0, what="never asked for the lock in the whole run")
        self.ok("a tap on Leave leaves the level as Esc does; no pointer lock asked, one prompt")

    def finger_drags(self, positions, start, css_per_pixel, centre, reach):
        """Drags that lead the light through `positions` from `start`: the finger lifted and put
        down at `centre` again before it would leave the page, as on a trackpad."""
        drags, moves, here, offset = [], [], start, [0, 0]
        for x, y in positions:
            dx, dy = (x - here[0]) * css_per_pixel, (y - here[1]) * css_per_pixel
            if abs(offset[0] + dx) > reach[0] or abs(offset[1] + dy) > reach[1]:
                drags.append(moves)
                moves, offset = [], [0, 0]
            moves.append([dx, dy])
            offset = [offset[0] + dx, offset[1] + dy]
            here = (x, y)
        if moves:
            drags.append(moves)
        for moves in drags:
            self.add(do="drag", at=list(centre), moves=moves)

    def tablet_case(self):
        c = self.touch_content()
        first, second = self.levels[0], self.levels[1]
        width, height = 1280, 1024
        self.case("touch, a 1280x1024 tablet", needs=["touch"], viewport=dict(width=width, height=height, touch=True))
        self.add(do="loaded", text="Tap to start", what="the tablet")
        self.add(do="display", scale=2, band=True, what="the tablet: the picture at 2x, below the buttons' band")
        self.first_click(text="Tap to start", tap=True, content=c)
        self.add(do="tap", x=TITLE_PLAY[0], y=TITLE_PLAY[1])
        self.expect("mode", c.mode_menu(), "mode menu after a tap on Play")
        self.add(do="tap", x=MODE_START[0], y=MODE_START[1])
        self.expect("tap-level1-waiting-0", c.waiting(first, 0), "level 1 waiting")
        self.add(do="tap", x=200, y=400)
        sx, sy = first.start_centre()
        self.expect("tap-level1-start", c.moving(first, 0, sx, sy), "a tap starts the attempt")
        self.finger_drags(self.goal_positions(first), (sx, sy), 2, (width // 2, height // 2), (500, 380))
        self.sound("effect", "the goal sounds", "Data/win.wav")
        self.expect("tap-level2-waiting-0", c.waiting(second, 0), "level 2 after the goal, reached by dragging")
        self.add(do="tap", x=200, y=400)
        tx, ty = second.start_centre()
        self.expect("tap-level2-start", c.moving(second, 0, tx, ty), "a tap starts level 2's attempt")
        path = self.goal_positions(second)[:8]
        self.finger_drags(path, (tx, ty), 2, (width // 2, height // 2), (500, 380))
        hx, hy = path[-1]
        self.expect("tap-level2-on", c.moving(second, 0, hx, hy), "level 2 steered on by the finger")
        self.ok("touch plays level 1 to its goal along the checker's path and steers level 2 on")
        self.add(do="leave-place", what="the way out in the band above the picture")
        self.add(do="leave")
        self.expect("title-touch", c.title_menu(), "the title menu after the way out of level 2 in the middle of an attempt")
        self.ok("where the picture leaves little room, Leave sits in the band above it and leaves the level")
        for width, height in ((1024, 768), (1280, 960)):
            self.add(do="viewport", width=width, height=height, touch=True)
            self.add(do="apart", buttons=CORNER, what="the tablet at %dx%d: the corner's buttons off the picture" % (width, height))

    def portrait_case(self):
        c = self.touch_content()
        width, height = 390, 844
        self.case("touch, 390x844 phone upright", needs=["touch"], viewport=dict(width=width, height=height, touch=True))
        self.add(do="loaded", text="Tap to start", what="the upright phone")
        self.add(do="display", scale=width / 640.0, hint=True, what="upright: the largest 4:3 box and the hint to turn")
        self.add(do="apart", buttons=CORNER, what="upright: the corner's buttons above the picture")
        self.add(do="shot", name="web-phone-portrait", page=True)
        self.first_click(text="Tap to start", tap=True, content=c)
        self.add(do="tap", x=TITLE_PLAY[0], y=TITLE_PLAY[1])
        self.expect("mode", c.mode_menu(), "mode menu after a tap on Play, upright")
        self.ok("an upright phone shows the whole picture, the hint to turn, and takes taps")

    def frame_case(self):
        c = self.content
        first, second = self.levels[0], self.levels[1]
        self.case("a sandboxed frame without pointer lock", needs=["frame"], frame="allow-scripts allow-same-origin")
        self.add(do="loaded", what="the page in a sandboxed frame")
        self.add(do="display", scale=1.5, what="the frame of 960x780: the picture at 1.5x")
        self.first_click()
        self.add(do="key", key="F10")
        self.add(do="notice", pattern="Full screen is not allowed", what="F10 where full screen is not allowed says so")
        self.expect("title", c.title_menu(), "the title menu after the refused full screen")
        self.click(*TITLE_PLAY)
        self.expect("mode", c.mode_menu(), "mode menu")
        self.click(*MODE_START)
        self.waiting(first, 0, "level 1 in the frame")
        # the lock asked for as the level starts is refused: the level's own click asks again,
        # and the lock refused inside that click tells the page that none is allowed here
        self.add(do="veil", text=None, what="the refused lock adds no prompt to the game's own")
        self.start_attempt(first, 0)
        self.add(do="notice", pattern="No pointer lock here", what="the page says the light follows the pointer")
        self.glide(self.goal_positions(first))
        self.sound("effect", "the goal sounds", "Data/win.wav")
        self.waiting(second, 0, "level 2 after the goal, steered by the real pointer")
        self.ok("without pointer lock the light follows the real pointer to the goal")

        self.start_attempt(second, 0)
        crash = self.crash_positions(second)
        self.glide(crash)
        self.sound("effect", "a crash sounds", "Data/crash.wav")
        self.waiting(second, 1, "level 2 after a crash")
        far = crash[-1]
        self.click(*far)
        sx, sy = second.start_centre()
        self.expect("level2-start-1", c.moving(second, 1, sx, sy), "the attempt starts: the light on the start cell")
        self.glide([(far[0] + 3, far[1]), (far[0] + 6, far[1])])
        self.expect("level2-start-1", c.moving(second, 1, sx, sy), "the light waits while the pointer is elsewhere")
        back = levels.steps([(sx, sy)], start=far)
        path = self.goal_positions(second)
        half = path[:len(path) // 2]
        self.glide(back + half)
        hx, hy = half[-1]
        self.expect("level2-half-1", c.moving(second, 1, hx, hy), "the pointer picks the light up and leads it on")
        self.ok("after a crash the light waits on the start cell until the pointer comes back to it")

    def offline_case(self):
        c = self.content
        self.case("offline", needs=["offline"])
        self.add(do="first-visit", most=1.15, what="a first visit downloads each file once")
        self.ok("a first visit's download is at most 1.15 times its distinct files: the service worker keeps what the page fetched")
        self.add(do="loaded", what="the page online")
        self.first_click()
        self.add(do="offline", on=True)
        self.add(do="loaded", what="the page reloaded with the network off")
        self.first_click("title menu offline")
        self.add(do="audio", state="running", theme=True, chromium=True, what="the theme offline")
        self.add(do="offline", on=False)
        self.ok("after one visit the page reloads and plays with the network off")

    def first_frame_case(self):
        c = self.content
        self.case("the first frame before the rest of the Data", needs=["mouse", "hold"], hold=r"/orvandel-rest\.")
        self.add(do="expect", frame=self.frame("title", c.title_menu()), slow=True,
                 what="the title menu drawn from the start package alone")
        self.add(do="held", what="the rest of the Data asked for and held back")
        self.add(do="early-click", what="a first click before the rest: the page says it loads, the theme's read waits")
        self.add(do="release-held")
        self.expect("title", c.title_menu(), "the title menu once the rest has come: the click did nothing else")
        self.sound("theme", "the theme, read once the rest has come, is found", "Data/theme.mp3", found=True)
        self.add(do="audio", state="running", theme=True, chromium=True, what="the early click let the page sound")
        self.click(*TITLE_PLAY)
        self.expect("mode", c.mode_menu(), "mode menu after a click on Play")
        self.sound("effect", "the click sound of the rest is played", "Data/click.wav")
        self.ok("the title comes before the rest of the Data; a click before it waits, and the game finds every file")

    def update_case(self):
        self.case("an update on a plain static host", needs=["mouse"], host="plain")
        self.add(do="loaded", what="build A from python3 -m http.server, its files a week old")
        self.first_click("build A's title menu")
        self.add(do="build-is", build="A", what="the first visit runs build A")
        self.add(do="worker-ready", what="build A kept by its service worker")
        self.add(do="swap", to="B")
        self.add(do="load")
        self.add(do="build-is", build="B", what="the second load runs build B, with no file of build A")
        self.add(do="loaded", what="build B")
        self.first_click("build B's title menu")
        self.ok("the second load after an update runs the new build, whatever the host sends")
        self.add(do="worker-ready", what="build B kept by its service worker")
        self.add(do="host", up=False)
        self.add(do="load")
        self.add(do="build-is", build="B", what="with the host gone the last build runs")
        self.add(do="loaded", what="build B offline")
        self.first_click("build B's title menu offline")
        self.ok("offline the last build plays")
        self.add(do="swap", to="A")
        self.add(do="host", up=True)
        self.add(do="update-offered", what="the page of build B, with another build on the host again")
        self.ok("a page open while the host changes offers to reload")

    def generated(self, difficulty, seed):
        """The checker's maze of a difficulty and seed, as level file text."""
        if not self.checker:
            raise SystemExit("plan: no orvandel-check-level in %s" % self.native)
        run = subprocess.run([self.checker, "--generate", str(difficulty), "--seed", str(seed)],
                             capture_output=True, text=True, check=True)
        return run.stdout

    def as_level(self, text, name):
        folder = os.path.join(self.out, name)
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "level1.txt"), "w") as fh:
            fh.write(text)
        return levels.read_levels(folder)[0]

    def to_level_one(self, level, name, what):
        self.first_click()
        self.click(*TITLE_PLAY)
        self.expect("mode", self.content.mode_menu(), "mode menu")
        self.click(*MODE_START)
        self.expect(name, self.content.waiting(level, 0), what)

    def link_cases(self):
        text = self.generated(*LINK_MAZE)
        link = level_link([text])
        pack = {"/Data/level1.txt": text}
        pack.update({"/Data/level%d.txt" % n: None for n in range(2, 10)})
        self.case("a level link", needs=["mouse"], fragment=link)
        self.add(do="loaded", what="the page with a one-maze link")
        self.add(do="notice", pattern="Playing the maze of the link", what="the page says it plays the link")
        self.add(do="files", files=pack, what="the link's maze is level 1 and the only level")
        self.through_story(1, [self.as_level(text, "link-maze")], "link")
        self.ok("a link's maze is played as level 1, with no shipped level after it, told as a pack of one")

        middle = len(link) // 2
        tampered = link[:middle] + ("A" if link[middle] != "A" else "B") + link[middle + 1:]
        shipped = {"/Data/level%d.txt" % n: open(lv.path).read() for n, lv in ((1, self.levels[0]), (2, self.levels[1]))}
        self.case("a tampered level link", needs=["mouse"], fragment=tampered)
        self.add(do="loaded", what="the page with a changed link")
        self.add(do="notice", pattern="no maze to play: the link was cut or changed", what="the page says the link is bad")
        self.add(do="files", files=shipped, what="the shipped levels untouched")
        self.to_level_one(self.levels[0], "level1-waiting-0", "the shipped level 1 after a bad link")
        self.ok("a tampered link never reaches the game: a message, then the shipped levels")

        self.link_table_case(shipped)
        self.unsolvable_link_case(shipped)
        self.pack_case()
        self.nine_case()

        today = int(datetime.datetime.now(datetime.timezone.utc).strftime("%Y%m%d"))
        day = self.generated(DAY_DIFFICULTY, today)
        files = {"/Data/level1.txt": day, "/Data/level2.txt": None}
        self.case("the maze of the day", needs=["mouse"])
        self.add(do="loaded", what="the page")
        self.add(do="day", hash="#" + level_link([day]),
                 what="the maze of the day's button: in this page, started, its link in the address bar")
        self.add(do="notice", text="Playing the maze of the day, %s." % datetime.date(
            today // 10000, today // 100 % 100, today % 100).isoformat(), what="the page says what it plays")
        self.add(do="files", files=files, what="level 1 is the generated maze of %d" % today)
        self.expect("title", self.content.title_menu(), "the title menu, with no second click")
        told, slides = self.told(1)
        self.click(*TITLE_PLAY)
        # the mode menu's picture was read as the game started, before the day was chosen
        self.expect("mode", self.content.mode_menu(), "mode menu, its picture read at start")
        self.click(*MODE_SHOW)
        self.show_slides(slides, "pack1", "the day's opening show")
        self.expect("day-level1-waiting", self.content.waiting(self.as_level(day, "day-maze"), 0),
                    "level 1 is the day's maze")
        self.ok("the maze of the day is the checker's maze of difficulty %d for %d, played without a reload, "
                "its gate slide told for one maze" % (DAY_DIFFICULTY, today))

    # -- a pack's own story ---------------------------------------------------------------------

    def told(self, count):
        """The content as a pack of `count` mazes shows it: every file of Data/packs/N/ in place of
        the shipped one of its name (the mode menu's picture, the gate's slide). Returns the
        content and the opening show's slides."""
        folder = os.path.join(self.native, "Data", "packs", str(count))
        names = sorted(os.listdir(folder)) if os.path.isdir(folder) else []
        if "presentation.tga" not in names or "hardcore03.tga" not in names:
            raise SystemExit("plan: %s lacks the story's pictures (%s)" % (folder, names))
        for name in names:
            with open(os.path.join(folder, name), "rb") as told, open(os.path.join(self.native, "Data", name), "rb") as shipped:
                if told.read() == shipped.read():
                    raise SystemExit("plan: packs/%d/%s is the shipped picture itself" % (count, name))
        c = self.content.without()
        c.images["presentation"] = images.Image.load(os.path.join(folder, "presentation.tga"))
        slides = [os.path.join(folder, os.path.basename(p)) if os.path.basename(p) in names else p for p in self.intro]
        return c, slides

    def show_slides(self, slides, told, what):
        """The opening show through its slides; a slide of a pack's own story is named after it."""
        for n, slide in enumerate(slides, 1):
            name = "intro%d" % n if slide == self.intro[n - 1] else "%s-intro%d" % (told, n)
            self.expect(name, self.content.slide(slide), "%s, slide %d of %d (%s)"
                        % (what, n, len(slides), os.path.relpath(slide, os.path.join(self.native, "Data"))))
            self.click(*NEXT_SLIDE)
            self.sound("effect", "the next button sounds", "Data/nextStage.wav")

    def through_story(self, count, mazes, name):
        """From the veil through the mode menu and the opening show as told for `count` mazes (the
        shipped story where the content has none for the count) to the first maze waiting."""
        c, slides = self.told(count) if count < 9 else (self.content, self.intro)
        told = "pack%d" % count if count < 9 else "shipped"
        self.first_click()
        self.click(*TITLE_PLAY)
        self.expect("mode" if count == 9 else told + "-mode", c.mode_menu(),
                    "the mode menu as told for %d maze%s" % (count, "s" if count > 1 else ""))
        self.click(*MODE_SHOW)
        self.show_slides(slides, told, "the opening show for %d" % count)
        self.expect("%s-level1-waiting" % name, self.content.waiting(mazes[0], 0), "level 1 is the link's first maze")

    def as_levels(self, texts, name):
        folder = os.path.join(self.out, name)
        os.makedirs(folder, exist_ok=True)
        for n, text in enumerate(texts, 1):
            with open(os.path.join(folder, "level%d.txt" % n), "w") as fh:
                fh.write(text)
        return levels.read_levels(folder)

    def pack_case(self):
        """A pack of three: its mode menu and gate slide name three halls, its three mazes are
        played to their goals, and the ending follows the third."""
        texts = [self.generated(d, s) for d, s in PACK_MAZES]
        mazes = self.as_levels(texts, "pack3")
        files = {"/Data/level%d.txt" % n: texts[n - 1] if n <= 3 else None for n in range(1, 10)}
        self.case("a pack of three mazes with its own story", needs=["mouse", "lock"], fragment=level_link(texts))
        self.add(do="loaded", what="the page with a link of three mazes")
        self.add(do="notice", text="Playing the 3 mazes of the link.", what="the page says it plays the pack")
        self.add(do="files", files=files, what="the three mazes are the levels, nothing after them")
        self.through_story(3, mazes, "pack3")
        self.ok("a pack of three: the mode menu and the gate slide told for three (Data/packs/3/)")
        for level in mazes:
            sx, sy = level.start_centre()
            if level.number > 1:
                self.expect("pack3-level%d-waiting" % level.number, self.content.waiting(level, 0),
                            "level %d is the pack's maze %d" % (level.number, level.number))
            self.click(sx, sy)
            self.expect("pack3-level%d-start" % level.number, self.content.moving(level, 0, sx, sy),
                        "the pack's level %d: the attempt starts" % level.number)
            self.glide(self.goal_positions(level))
            self.sound("effect", "the goal sounds", "Data/win.wav")
        ending = self.content.slides("end")
        if not ending:
            raise SystemExit("plan: Data has no ending show")
        self.expect("end1", self.content.slide(ending[0]), "the ending show after the pack's third maze")
        self.ok("the pack's three mazes played to their goals, then the ending")

    def nine_case(self):
        """A pack of nine is the shipped story's count: its pictures are the shipped ones."""
        texts = [self.generated(d, 40 + d) for d in range(1, 10)]
        mazes = self.as_levels(texts, "pack9")
        self.case("a pack of nine mazes with the shipped story", needs=["mouse"], fragment=level_link(texts))
        self.add(do="loaded", what="the page with a link of nine mazes")
        self.add(do="notice", text="Playing the 9 mazes of the link.", what="the page says it plays the pack")
        self.through_story(9, mazes, "pack9")
        self.ok("a pack of nine tells the shipped story")

    # A maze well formed in every way but one: its start is walled into the top-left corner.
    WALLED_IN = ("xxxxxxxxxxxxxxxx\n" "xsxoooooooooooox\n" "xxxoooooooooooox\n" +
                 "xoooooooooooooox\n" * 6 + "xoooooooooooobbx\n" * 2 + "xxxxxxxxxxxxxxxx\n")

    def checker_says(self, text, name):
        """What the level checker says of a level text: its words after "FILE: ", and whether
        it passes."""
        path = os.path.join(self.out, name + ".txt")
        with open(path, "w") as fh:
            fh.write(text)
        run = subprocess.run([self.checker, path], capture_output=True, text=True)
        said = (run.stdout + run.stderr).strip().splitlines()
        return run.returncode == 0, said[0][len(path) + 2:] if said else ""

    def unsolvable_link_case(self, shipped):
        """A link whose checksum holds and whose maze is well formed, but which no player can
        finish: refused by the same verdict as the checker's, in its words, and never written
        as a level file."""
        passes, said = self.checker_says(self.WALLED_IN, "walled-in")
        if passes or not said.startswith("unsolvable: "):
            raise SystemExit("plan: the checker passes the walled-in maze: %s" % said)
        reason = said[len("unsolvable: "):]
        self.case("an unsolvable level link", needs=["mouse"], fragment=level_link([self.WALLED_IN]))
        self.add(do="loaded", what="the page with the link of a walled-in start")
        self.add(do="notice", pattern="^This link holds no maze to play: .*" + re.escape(reason) +
                 r".*\. Here are the game's own levels\.$", what="the page gives the checker's reason")
        self.add(do="files", files=shipped, what="the shipped levels untouched")
        self.to_level_one(self.levels[0], "level1-waiting-0", "the shipped level 1 after an unsolvable link")
        self.ok("an unsolvable link never becomes a level: the checker's reason, then the shipped levels")

    def link_table_case(self, shipped):
        """Every link of the game's table of links (tests/maze/level_links.tsv), given to the
        page: a link the game takes becomes exactly its level files, one it refuses leaves
        the shipped levels as they are, and the page gives the game's reason word for word."""
        table = os.path.join(here, "..", "maze", "level_links.tsv")
        rows = []
        with open(table) as fh:
            for line in fh.read().split("\n"):
                if line and not line.startswith("#"):
                    rows.append(line.split("\t"))
        if not any(r[2] == "ok" for r in rows) or not any(r[2] == "refused" for r in rows):
            raise SystemExit("plan: %s lacks a taken or a refused link" % table)
        all_shipped = {"/Data/level%d.txt" % lv.number: open(lv.path).read() for lv in self.levels}
        all_shipped.update({"/Data/level%d.txt" % n: None for n in range(len(self.levels) + 1, 10)})
        self.case("the table of level links", needs=["mouse"])
        self.add(do="loaded", what="the page without a link")
        for name, link, verdict, expected in rows:
            self.add(do="goto", fragment=link)
            self.add(do="loaded", what="the page with the link '%s'" % name)
            if verdict == "ok":
                mazes = expected.split(",")
                files = {"/Data/level%d.txt" % n: None for n in range(1, 10)}
                for n, cells in enumerate(mazes, 1):
                    files["/Data/level%d.txt" % n] = "".join(cells[i:i + 16] + "\n" for i in range(0, 192, 16))
                said = "Playing the maze of the link." if len(mazes) == 1 else \
                    "Playing the %d mazes of the link." % len(mazes)
                self.add(do="notice", text=said, what="'%s': the page plays it" % name)
                self.add(do="files", files=files, what="'%s': its mazes are the levels, nothing after them" % name)
            else:
                said = "This link holds no maze to play: %s. Here are the game's own levels." % expected
                self.add(do="notice", text=said, what="'%s': the game's reason" % name)
                self.add(do="files", files=all_shipped, what="'%s': the shipped levels untouched" % name)
        self.ok("the %d links of the game's table: the page takes and refuses them as the game does, "
                "with its reasons" % len(rows))

    def write(self):
        with open(os.path.join(self.out, "plan.json"), "w") as fh:
            json.dump({"width": images.WIDTH, "height": images.HEIGHT, "cases": self.cases}, fh)


def main():
    if len(sys.argv) != 3:
        raise SystemExit("usage: plan.py NATIVE_BUILD OUT_DIR")
    os.makedirs(sys.argv[2], exist_ok=True)
    plan = Plan(os.path.abspath(sys.argv[1]), sys.argv[2])
    plan.build()
    plan.write()


if __name__ == "__main__":
    main()
