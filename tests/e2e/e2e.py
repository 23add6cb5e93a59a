"""Plays the real game in a real X window and judges it by its pixels and exit status.

Run by run_e2e.sh inside a private Xvfb: `e2e.py BUILD_DIR SHOTS_DIR [DOCS_DIR]`.
Each step either passes ("ok N - what") or stops the run with a message that names the
step and the pixel it expected. Expected frames come from the build's own Data files.
"""

import os
import glob
import random
import re
import shlex
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import time

import images
import layout as L
import levels
from screens import Content
import xsession
from xsession import Session, wait_for

HERE = os.path.dirname(os.path.abspath(__file__))
FRAME_TIMEOUT = 5.0      # seconds a drawn frame may take to appear
START_TIMEOUT = 15.0     # seconds for the window to appear
EXIT_TIMEOUT = 5.0       # seconds for the process to end after an exit action
MOUSE_RATES = (125, 500, 1000)   # reports a second: an ordinary mouse, gaming mice
FLOOD_RATE = 2000        # button events a second in a click flood: 1000 clicks (a free-spinning wheel, a macro)
FLOOD_SECONDS = 2.0      # long enough to fill SDL's 127-event queue many times over at one event a frame
WIGGLE_SECONDS = 0.5     # how long the mouse wiggles at each rate
FRAME_MS = 12.5          # a frame: the 10 ms sleep and the work, with room for a busy machine
MOUSE_RATE_ROUNDS = 3    # rounds of each mouse rate, whose median must keep within the limit
FRAME_MS_SDL2 = 16.0     # the same on the compatibility layer, whose present costs ~4 ms under Xvfb
LOOK_MS = 5.0            # what looking costs: the X round trips of injecting and of reading pixels

# How the game is started in its folder, and the files of the build folder a copy of it needs
# (patterns): the native binary by default; tests/windows/run_wine.sh names the Windows build
# run under Wine ("wine orvandel.exe", "orvandel.exe *.dll").
GAME_COMMAND = shlex.split(os.environ.get("ORVANDEL_E2E_GAME", "./orvandel"))
GAME_FILES = shlex.split(os.environ.get("ORVANDEL_E2E_GAME_FILES", "orvandel"))
# Whether full screen may scale the picture: "no" where it always stands unscaled in the middle
# of the screen, as under Wine, which cannot switch the X server's mode.
FULL_SCREEN_SCALES = os.environ.get("ORVANDEL_E2E_FULL_SCREEN_SCALES", "yes") == "yes"
# Seconds between a click flood and the clicks on the exit button that follow it: 0 on X11,
# where the flood's events reach the game in order. Under Wine, clicks that come while Wine is
# still handing the game a flood's backlog are lost before they reach it (measured: any click
# right after a 2 s flood at 1000 clicks a second, at any rate, on a 15-core machine; none
# after 5 s), so tests/windows/run_wine.sh waits.
FLOOD_SETTLE_SECONDS = float(os.environ.get("ORVANDEL_E2E_FLOOD_SETTLE_SECONDS", "0"))

# Centres of the boxes the player clicks.
TITLE_PLAY = L.button_centre(L.play_button_left, L.play_button_top)
TITLE_EXIT = L.button_centre(L.exit_button_left, L.exit_button_top)
TITLE_SOUND = L.box_centre(L.sound_icon_left, L.sound_icon_top, L.sound_icon_width, L.sound_icon_height)
MODE_START = L.button_centre(L.go_button_left, L.go_button_top)         # button A: the game at once
MODE_SHOW = L.button_centre(L.story_button_left, L.story_button_top)    # button B: the opening show first
NEXT_SLIDE = L.button_centre(L.next_button_left, L.next_button_top)
OUTSIDE = (400, 300)         # in the window, in no box

# Inputs the fuzzers found, kept as files that the unit tests read too.
FINDINGS = os.path.join(HERE, os.pardir, "robustness", "findings")
# A crash input of the image fuzzer: a 2x1 BMP with a 12-byte OS/2 header and a bit depth of
# 257, which the image library once took for a 1-bit picture without a palette.
DEPTH_257_BMP = os.path.join(FINDINGS, "bmp_os2_depth_257_reserved_set.bmp")


class Failure(Exception):
    pass


def hexrgb(p):
    return "#%02x%02x%02x" % tuple(p)


class Game:
    """One process of the game, started as the README starts it: in the build folder (or in
    `folder`, which holds its own Data and `orvandel`); or `command` (the installed launcher)
    started in `folder`, with `env` added to the environment."""

    def __init__(self, run, audio="dummy", folder=None, command=None, env=None):
        self.run, self.x = run, run.x
        self.log_path = os.path.join(run.shots, "game-%d.log" % run.next_game())
        self.log = open(self.log_path, "wb")
        env = dict(os.environ, SDL_AUDIODRIVER=audio, **(env or {}))
        self.proc = subprocess.Popen(command or GAME_COMMAND, cwd=folder or run.build, env=env,
                                     stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log)
        run.games.append(self)
        self.window = wait_for(lambda: self.alive() and self.x.find_window(), START_TIMEOUT)
        if not self.window:
            raise Failure("no mapped window named \"Orvandel\" within %.0f s (%s; log %s)"
                          % (START_TIMEOUT, self.state(), self.log_path))
        self.fullscreen = False
        self.track_window()

    def alive(self):
        return self.proc.poll() is None

    def on_sdl2(self):
        """Whether the game runs on the SDL 1.2 compatibility layer over SDL 2: its library
        file is libSDL-1.2.so.1.2.N, classic SDL's libSDL-1.2.so.0.11.N. (SDL 2 itself is
        loaded beside classic SDL too, by the image library.)"""
        try:
            with open("/proc/%d/maps" % self.proc.pid) as fh:
                return re.search(r"/libSDL-1\.2\.so\.1\.", fh.read()) is not None
        except OSError:
            return False

    def state(self):
        code = self.proc.poll()
        return "still running" if code is None else "exited with status %d" % code

    def track_window(self):
        """Where the 640x480 picture is on the screen and at what scale: the named window;
        in classic SDL 1.2's full screen the centre of its screen-sized window (the named one
        stays mapped beneath), unscaled; in full screen on SDL 1.2 over SDL 2 the named window
        covers the screen and the picture is scaled to fit it, centred."""
        self.scale = 1
        if self.fullscreen:
            fs = self.x.fullscreen_window()
            if fs is None:
                raise Failure("no full-screen window is mapped")
            fx, fy, fw, fh = self.x.geometry(fs)
            if FULL_SCREEN_SCALES and not self.x.is_override_redirect(fs):
                self.scale = min(fw / images.WIDTH, fh / images.HEIGHT)
            shown_w, shown_h = round(images.WIDTH * self.scale), round(images.HEIGHT * self.scale)
            self.origin = (fx + (fw - shown_w) // 2, fy + (fh - shown_h) // 2)
        else:
            x, y, w, h = self.x.geometry(self.window)
            self.origin = (x, y)
        return self.origin

    def at(self, x, y):
        if self.scale == 1:
            return self.origin[0] + x, self.origin[1] + y
        return (self.origin[0] + int((x + 0.5) * self.scale),
                self.origin[1] + int((y + 0.5) * self.scale))

    def capture(self):
        if self.scale == 1:
            return self.x.capture(*self.origin)
        return self.x.capture_scaled(self.origin[0], self.origin[1], self.scale)

    def expect(self, frame, what, timeout=FRAME_TIMEOUT):
        """Waits until the picture shows `frame` (every pixel the game is known to draw; of a
        scaled picture, every pixel inside an area of one colour)."""
        last = [None, None]
        scaled = self.scale != 1
        if scaled:
            xsession.inner_pixels(frame)   # worked out once, before the clock runs

        def matches():
            if not self.alive():
                return "dead"
            cap = self.capture()
            last[0], last[1] = cap, (cap.mismatch_scaled(frame) if scaled else cap.mismatch(frame))
            return last[1] is None

        got = wait_for(matches, timeout)
        if got is True:
            return
        if got == "dead":
            raise Failure("the game %s while waiting for %s (log %s)" % (self.state(), what, self.log_path))
        cap, (count, x, y) = last
        self.run.failure_shots += 1
        base = os.path.join(self.run.shots, "FAILED-%02d" % self.run.failure_shots)
        cap.save_ppm(base + "-actual.ppm")
        save_expected(frame, base + "-expected.ppm")
        raise Failure("%s: pixel (%d, %d) expected %s (%s), got %s; %d pixels differ after %.0f s "
                      "(saved %s-actual/expected.ppm)"
                      % (what, x, y, hexrgb(frame.pixel(x, y)), frame.layer[y * images.WIDTH + x],
                         hexrgb(cap.pixel(x, y)), count, timeout, base))

    def expect_pointer(self, x, y, what, timeout=FRAME_TIMEOUT):
        want = self.at(x, y)
        if not wait_for(lambda: self.x.pointer() == want, timeout):
            raise Failure("%s: pointer expected at %s of the picture, it is at %s"
                          % (what, (x, y), tuple(a - b for a, b in zip(self.x.pointer(), self.origin))))

    def expect_cursor(self, visible, what):
        if not wait_for(lambda: self.x.cursor_visible() == visible, FRAME_TIMEOUT):
            raise Failure("%s: the mouse cursor should be %s" % (what, "shown" if visible else "hidden"))

    def expect_exit(self, what, status=1):
        try:
            code = self.proc.wait(EXIT_TIMEOUT)
        except subprocess.TimeoutExpired:
            raise Failure("%s: the game still runs %.0f s later" % (what, EXIT_TIMEOUT))
        if code != status:
            raise Failure("%s: exit status %d, expected %d" % (what, code, status))
        # the window must be gone before the next game's window is looked for
        if not wait_for(lambda: self.x.find_window() is None, EXIT_TIMEOUT):
            raise Failure("%s: the window is still mapped after the process ended" % what)

    # -- input in picture coordinates -------------------------------------------------------

    def move(self, x, y):
        self.x.move(*self.at(x, y))

    def click(self, x, y):
        self.x.click(*self.at(x, y))

    def press_at(self, x, y):
        self.move(x, y)
        self.x.press()

    def release_at(self, x, y):
        self.move(x, y)
        self.x.release()

    def key(self, name):
        self.x.key(self.window, name)

    def glide(self, positions, record=None):
        """Steers through picture positions in small steps, taking a film frame every few."""
        chunk = 8
        for i in range(0, len(positions), chunk):
            self.x.glide([self.at(px, py) for px, py in positions[i:i + chunk]])
            if record is not None:
                record.take(self)

    def close(self):
        self.x.close_request(self.window)

    def shot(self, name):
        """A screenshot of the picture as PNG (xwd, then ImageMagick); in full screen the
        whole screen, so that the offset picture shows."""
        path = os.path.join(self.run.shots, name + ".png")
        if self.fullscreen:
            xwd = subprocess.run(["xwd", "-root", "-silent"], capture_output=True, check=True).stdout
        else:
            xwd = subprocess.run(["xwd", "-id", str(self.window.id), "-silent"],
                                 capture_output=True, check=True).stdout
        subprocess.run(["convert", "xwd:-", "png:" + path], input=xwd, check=True)
        self.run.shot_files[name] = path
        return path

    def stop(self):
        if self.alive():
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(3)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.log.close()


def save_expected(frame, path):
    rgb = bytearray(frame.rgb)
    for i, k in enumerate(frame.known):
        if not k:
            rgb[i * 3:i * 3 + 3] = b"\x80\x80\x80"
    with open(path, "wb") as fh:
        fh.write(b"P6\n%d %d\n255\n" % (images.WIDTH, images.HEIGHT))
        fh.write(bytes(rgb))


class Film:
    """Frames of the play at half size, assembled into an animated GIF at the end."""

    def __init__(self, folder, limit=320):
        self.folder, self.limit, self.count = folder, limit, 0

    def take(self, game, repeat=1):
        if self.count >= self.limit:
            return
        cap = game.capture()
        w, h = images.WIDTH, images.HEIGHT
        half = bytearray()
        rgb = cap.rgb()
        for y in range(0, h, 2):
            row = rgb[y * w * 3:(y + 1) * w * 3]
            small = bytearray(w // 2 * 3)
            small[0::3], small[1::3], small[2::3] = row[0::6], row[1::6], row[2::6]
            half += small
        for _ in range(repeat):
            with open(os.path.join(self.folder, "f%04d.ppm" % self.count), "wb") as fh:
                fh.write(b"P6\n%d %d\n255\n" % (w // 2, h // 2))
                fh.write(bytes(half))
            self.count += 1

    def assemble(self, path):
        if self.count == 0:
            return None
        names = sorted(os.listdir(self.folder))
        subprocess.run(["convert", "-delay", "8", "-loop", "0"]
                       + [os.path.join(self.folder, n) for n in names]
                       + ["+dither", "-colors", "128", "-layers", "Optimize", path], check=True)
        return path


class Run:
    def __init__(self, build, shots, docs):
        self.build, self.shots, self.docs = build, shots, docs
        self.x = Session()
        if self.x.size[0] < images.WIDTH or self.x.size[1] < images.HEIGHT:
            raise Failure("the X screen is smaller than 640x480")
        self.content = Content(os.path.join(build, "Data"))
        self.levels = levels.read_levels(os.path.join(build, "Data"))
        self.intro = self.content.slides("hardcore")
        self.ending = self.content.slides("end")
        self.checker = levels.find_checker(build)
        self.passed = 0
        self.games = []
        self.game_count = 0
        self.shot_files = {}
        self.failure_shots = 0
        self.film_dir = tempfile.mkdtemp(prefix="e2e-film-")
        self.film = Film(self.film_dir)
        self.started = time.monotonic()

    def next_game(self):
        self.game_count += 1
        return self.game_count

    def ok(self, what):
        self.passed += 1
        print("ok %d - %s (%.1f s)" % (self.passed, what, time.monotonic() - self.started), flush=True)

    def cleanup(self):
        for g in self.games:
            g.stop()
        shutil.rmtree(self.film_dir, ignore_errors=True)

    # -- paths through the levels ----------------------------------------------------------

    def goal_positions(self, level):
        """Pointer steps from the start centre to the goal: the level checker's path when
        the checker is built, else our own search; either is played against our model of
        the collision probe first, and only up to the step that touches the goal."""
        start = level.start_centre()
        if self.checker:
            points = levels.checker_points(self.checker, self.build, level)
            source = "the level checker's path"
        else:
            points = levels.goal_points(level)
            source = "a searched path"
            if points is None:
                raise Failure("level %d has no route from its start cell to a goal" % level.number)
        positions = levels.steps(points, start=start)
        result, i = levels.walk(level, positions)
        if result != "goal":
            where = positions[i] if i is not None else positions[-1] if positions else start
            raise Failure("level %d: %s %s at %s before any goal"
                          % (level.number, source, "touches a wall" if result == "wall" else "ends",
                             where))
        return positions[:i + 1], source

    def crash_positions(self, level):
        points = levels.crash_points(level)
        if points is None:
            raise Failure("level %d has no wall within reach of its start cell" % level.number)
        positions = levels.steps(points, start=level.start_centre())
        result, i = levels.walk(level, positions)
        if result != "wall":
            raise Failure("level %d: the way to a wall %s first" % (level.number, result))
        return positions[:i + 1]

    # -- shared moves ----------------------------------------------------------------------

    def open_title(self, audio="dummy", folder=None, frame=None):
        game = Game(self, audio, folder)
        x, y, w, h = self.x.geometry(game.window)
        if (w, h) != (images.WIDTH, images.HEIGHT):
            raise Failure("the window \"Orvandel\" is %dx%d, expected 640x480" % (w, h))
        game.expect(frame or self.content.title_menu(), "title menu", START_TIMEOUT)
        return game

    def to_mode_menu(self, game):
        game.click(*TITLE_PLAY)
        game.expect(self.content.mode_menu(), "mode menu after a click on the title menu's button A")

    def to_level_one(self, game):
        self.to_mode_menu(game)
        game.click(*MODE_START)
        self.expect_waiting(game, self.levels[0], 0, "level 1 after the mode menu's button A")

    def expect_waiting(self, game, level, crashes, what):
        game.expect(self.content.waiting(level, crashes), what)
        game.expect_pointer(*level.start_centre(), what=what + " (pointer on the start cell)")

    def start_attempt(self, game, level, crashes):
        sx, sy = level.start_centre()
        game.click(sx, sy)
        game.expect(self.content.moving(level, crashes, sx, sy),
                    "level %d: the attempt starts on a click (prompt gone)" % level.number)

    def crash(self, game, level, crashes, record=None):
        self.start_attempt(game, level, crashes)
        game.glide(self.crash_positions(level), record)

    # -- the scenarios ---------------------------------------------------------------------

    def play_through(self):
        c = self.content
        game = self.open_title()
        self.ok("window \"Orvandel\" is 640x480 and shows the title menu: background, title, "
                "buttons and sound icon")
        game.expect_cursor(True, "title menu")
        game.shot("title-menu")
        self.film.take(game, repeat=10)

        game.press_at(*TITLE_PLAY)
        game.expect(c.title_menu(a_down=True), "title menu: a press on button A shows its pressed frame")
        game.release_at(*OUTSIDE)
        game.expect(c.title_menu(), "title menu: a release outside every box unpresses button A")
        game.press_at(*TITLE_EXIT)
        game.expect(c.title_menu(b_down=True), "title menu: a press on the exit button shows its pressed frame")
        game.release_at(*OUTSIDE)
        game.expect(c.title_menu(), "title menu: a release outside every box unpresses the exit button")
        self.ok("title menu: a press shows a button's pressed frame, a release elsewhere runs nothing")

        game.click(*TITLE_SOUND)
        game.expect(c.title_menu(music_on=False), "title menu: a click on the sound icon shows frame 1")
        game.click(*TITLE_SOUND)
        game.expect(c.title_menu(music_on=True), "title menu: a second click on the sound icon shows frame 0")
        self.ok("title menu: the sound icon switches off and on again")

        self.to_mode_menu(game)
        game.shot("mode-menu")
        self.film.take(game, repeat=10)
        self.ok("title menu button A opens the mode menu")

        game.key("Escape")
        game.expect(c.title_menu(), "title menu after Esc in the mode menu")
        self.ok("Esc in the mode menu goes back to the title menu")

        self.to_mode_menu(game)
        game.press_at(*MODE_SHOW)
        game.expect(c.mode_menu(b_down=True), "mode menu: a press on button B shows its pressed frame")
        game.release_at(*MODE_SHOW)
        if not self.intro:
            raise Failure("Data has no opening show (hardcore01.tga)")
        for n, slide in enumerate(self.intro, 1):
            what = "opening show, slide %d of %d (%s)" % (n, len(self.intro), os.path.basename(slide))
            game.expect(c.slide(slide), what)
            if n == 1:
                game.shot("opening-slide")
                self.film.take(game, repeat=10)
            game.press_at(*NEXT_SLIDE)
            game.expect(c.slide(slide, pressed=True), what + ": the next button pressed")
            game.release_at(*NEXT_SLIDE)
        self.ok("mode menu button B runs the opening show through its %d slides" % len(self.intro))

        self.play_levels(game)

        for n, slide in enumerate(self.ending, 1):
            what = "ending show, slide %d of %d (%s)" % (n, len(self.ending), os.path.basename(slide))
            game.expect(c.slide(slide), what)
            game.expect_cursor(True, what)
            if n == 1:
                game.shot("ending-slide")
                self.film.take(game, repeat=10)
            game.click(*NEXT_SLIDE)
        self.ok("the ending show runs through its %d slides" % len(self.ending))

        game.expect(c.title_menu(), "title menu after the ending show")
        self.ok("the title menu is back after the ending show")

        game.click(*TITLE_EXIT)
        game.expect_exit("the title menu's exit button")
        self.ok("the exit button ends the game with status 1")

    def play_levels(self, game):
        c = self.content
        if not self.levels:
            raise Failure("Data has no level1.txt")
        first = self.levels[0]
        what = "level 1 after the last slide of the opening show"
        self.expect_waiting(game, first, 0, what)
        game.expect_cursor(False, "level 1")
        game.shot("level-1")
        self.film.take(game, repeat=8)
        # while the attempt waits the pointer is held on the start cell
        sx, sy = first.start_centre()
        game.move(sx + 60, sy + 30)
        self.expect_waiting(game, first, 0, "level 1 after the mouse moved while waiting")
        self.ok("level 1 waits on the start cell with the cursor hidden and the pointer held there")

        self.crash(game, first, 0, self.film)
        self.film.take(game, repeat=4)
        self.expect_waiting(game, first, 1, "level 1 after a crash into a wall (lives frame 1)")
        game.shot("level-1-crash")
        self.ok("a crash shows lives frame 1 and puts the player back on the start cell")

        crashes = 1
        sources = set()
        for k, level in enumerate(self.levels):
            record = self.film if level.number in (1, len(self.levels)) else None
            self.start_attempt(game, level, crashes)
            positions, source = self.goal_positions(level)
            sources.add(source)
            if level.number == len(self.levels) and len(self.levels) > 1:
                # a picture of the last level in play, halfway to its goal
                half = len(positions) // 2
                game.glide(positions[:half], record)
                x, y = positions[half - 1] if half else level.start_centre()
                game.expect(c.moving(level, crashes, x, y), "level %d in play" % level.number)
                game.shot("level-%d" % level.number)
                positions = positions[half:]
            game.glide(positions, record)
            if k + 1 < len(self.levels):
                nxt = self.levels[k + 1]
                self.expect_waiting(game, nxt, crashes,
                                    "level %d after the goal of level %d" % (nxt.number, level.number))
                if record is not None:
                    self.film.take(game, repeat=6)
            elif self.ending:
                game.expect(c.slide(self.ending[0]), "ending show after the goal of level %d" % level.number)
            else:
                game.expect(c.title_menu(), "title menu after the goal of the last level")
            self.ok("level %d: steered along %s to the goal" % (level.number, source))

    def without_sound_device(self):
        game = self.open_title(audio="nonexistent")
        game.click(*TITLE_SOUND)
        game.expect(self.content.title_menu(music_on=False), "title menu without sound: the sound icon switches")
        self.to_mode_menu(game)
        game.key("Escape")
        game.expect(self.content.title_menu(music_on=False), "title menu without sound after Esc")
        game.close()
        game.expect_exit("close request with no sound device")
        self.ok("with no sound device the game starts, runs its menus and closes with status 1")

    def close_in_title(self):
        game = self.open_title()
        game.close()
        game.expect_exit("close request in the title menu")
        self.ok("a close request in the title menu ends the game with status 1")

    def click_flood(self):
        """A flood of clicks outside every box at FLOOD_RATE events a second, then a close
        request: the game ends with status 1 within EXIT_TIMEOUT. Then the same flood moving
        onto the exit button: its first release there ends the game."""
        count = int(FLOOD_RATE * FLOOD_SECONDS)
        game = self.open_title()
        game.move(*OUTSIDE)
        self.x.inject_clicks(count, FLOOD_RATE)
        closed = time.monotonic()
        game.close()
        game.expect_exit("close request right after %d clicks a second for %.0f s" % (FLOOD_RATE // 2, FLOOD_SECONDS))
        close_ms = (time.monotonic() - closed) * 1000
        game = self.open_title()
        game.move(*OUTSIDE)
        self.x.inject_clicks(count, FLOOD_RATE)
        time.sleep(FLOOD_SETTLE_SECONDS)
        game.move(*TITLE_EXIT)
        self.x.inject_clicks(count // 4, FLOOD_RATE)
        game.expect_exit("the exit button in a flood of %d clicks a second" % (FLOOD_RATE // 2))
        self.ok("a close request (gone after %.0f ms) and the exit button end the game at once behind %d clicks a second"
                % (close_ms, FLOOD_RATE // 2))

    def close_in_slide_show(self):
        game = self.open_title()
        self.to_mode_menu(game)
        game.click(*MODE_SHOW)
        game.expect(self.content.slide(self.intro[0]), "opening show, slide 1")
        game.close()
        game.expect_exit("close request in the opening show")
        self.ok("a close request in a slide show ends the game with status 1")

    def close_in_level(self):
        game = self.open_title()
        self.to_level_one(game)
        level = self.levels[0]
        self.start_attempt(game, level, 0)
        positions, _ = self.goal_positions(level)
        few = positions[:max(1, len(positions) // 3)]
        game.glide(few)
        game.expect(self.content.moving(level, 0, *few[-1]), "level 1 in play")
        game.close()
        game.expect_exit("close request in level 1")
        self.ok("a close request during a level ends the game with status 1")

    def three_crashes(self):
        game = self.open_title()
        self.to_level_one(game)
        level = self.levels[0]
        for crashes in (0, 1):
            self.crash(game, level, crashes)
            self.expect_waiting(game, level, crashes + 1, "level 1 after crash %d" % (crashes + 1))
        self.crash(game, level, 2)
        game.expect(self.content.title_menu(), "title menu after the third crash")
        game.expect_cursor(True, "title menu after the third crash")
        self.ok("three crashes bring the title menu back, the cursor shown")
        game.click(*TITLE_EXIT)
        game.expect_exit("the exit button after three crashes")

    def spoiled_folder(self):
        """A temporary folder holding `orvandel` (a symlink to the build's) and a copy of the
        build's Data spoiled with the worst files found so far. Level 2's 10 MB of random bytes
        come from a fixed seed, so that a failure repeats; this one puts no Ctrl-Z in the 768
        bytes that the reading rule may read, and moves the start cell."""
        folder = tempfile.mkdtemp(prefix="e2e-bad-content-")
        data = os.path.join(folder, "Data")
        shutil.copytree(os.path.join(self.build, "Data"), data)
        for pattern in GAME_FILES:
            for path in glob.glob(os.path.join(self.build, pattern)):
                os.symlink(path, os.path.join(folder, os.path.basename(path)))
        rng = random.Random(65)
        shutil.copyfile(DEPTH_257_BMP, os.path.join(data, "bcMenu.bmp"))
        with open(os.path.join(data, "title.tga"), "wb") as fh:
            # true colour, 24 bits, top-left origin, 65535 x 65535 pixels, and no pixel data
            fh.write(struct.pack("<BBB5xHHHHBB", 0, 0, 2, 0, 0, 65535, 65535, 24, 0x20))
        os.truncate(os.path.join(data, "hardcore02.tga"), 30)
        with open(os.path.join(data, "level2.txt"), "wb") as fh:
            fh.write(rng.randbytes(10 << 20))
        with open(os.path.join(data, "theme.mp3"), "wb") as fh:
            fh.write(rng.randbytes(4096))
        os.remove(os.path.join(data, "crash.wav"))
        os.mkdir(os.path.join(data, "crash.wav"))
        return folder

    def bad_content(self):
        folder = self.spoiled_folder()
        try:
            self.play_bad_content(folder)
        finally:
            for g in self.games:
                g.stop()
            shutil.rmtree(folder, ignore_errors=True)

    def play_bad_content(self, folder):
        # what the game must draw: nothing for the two refused pictures, the rest as usual
        c = self.content.without("bcMenu", "title")
        data = c.data_dir = os.path.join(folder, "Data")   # the slides are read from there
        first = c.title_menu().over((0, 0, 0), "black: nothing drawn (bcMenu.bmp and title.tga refused)")
        game = self.open_title(folder=folder, frame=first)
        self.ok("bad content: the game starts; its title menu is black where bcMenu.bmp and title.tga "
                "would be, buttons and sound icon drawn")

        self.to_mode_menu(game)
        game.click(*MODE_SHOW)
        # hardcore02.tga is cut short in its pixels: it cannot be loaded, so the show ends
        # after slide 1 and the game run follows.
        slides = c.slides("hardcore")
        game.expect(c.slide(slides[0]), "opening show, slide 1 (slide 2 is cut short)")
        game.click(*NEXT_SLIDE)
        level1, level2 = levels.read_levels(data)[:2]
        self.expect_waiting(game, level1, 0, "level 1 after the opening show")
        self.ok("bad content: the mode menu opens, the opening show ends at its cut slide 2, "
                "level 1 waits")

        # a crash plays crash.wav, here a directory
        self.crash(game, level1, 0)
        self.expect_waiting(game, level1, 1, "level 1 after a crash (crash.wav a directory)")
        self.start_attempt(game, level1, 1)
        positions, source = self.goal_positions(level1)
        game.glide(positions)
        self.expect_waiting(game, level2, 1, "level 2 (10 MB of random bytes) after the goal "
                                             "of level 1, its cells as the reading rule gives them")
        self.ok("bad content: level 1 survives a crash and is steered along %s to the goal; "
                "level 2 of random bytes waits" % source)

        game.key("Escape")
        game.expect(c.title_menu(), "title menu after Esc in level 2")
        game.close()
        game.expect_exit("close request in the title menu")
        self.ok("bad content: Esc in level 2 brings the title menu back; a close request ends with status 1")

    # -- a pack of levels through the launcher -----------------------------------------------

    PACK = (7, 2, 5)   # the shipped levels that make a pack of three, in its order

    def pack_story(self):
        """A pack of three levels played through the installed launcher (`orvandel --levels
        DIR`): the mode menu and the opening show's gate slide are those told for three halls
        (Data/packs/3/), the levels come in the pack's order, and the ending follows the third."""
        if GAME_COMMAND != ["./orvandel"] or not os.path.isfile(os.path.join(self.build, "CMakeCache.txt")):
            print("skip - pack story: needs a native build folder whose launcher cmake --install installs",
                  flush=True)
            return
        folder = tempfile.mkdtemp(prefix="e2e-pack-")
        try:
            self.play_pack(folder)
        finally:
            for g in self.games:
                g.stop()
            shutil.rmtree(folder, ignore_errors=True)

    def play_pack(self, folder):
        prefix, pack, private = (os.path.join(folder, name) for name in ("install", "pack", "tmp"))
        done = subprocess.run(["cmake", "--install", self.build, "--prefix", prefix, "--component", "game"],
                              capture_output=True, text=True)
        if done.returncode != 0:
            raise Failure("cmake --install failed: %s" % (done.stderr.strip() or done.stdout.strip()))
        os.mkdir(pack)
        os.mkdir(private)
        shipped = os.path.join(self.build, "Data")
        for n, source in enumerate(self.PACK, 1):
            shutil.copyfile(os.path.join(shipped, "level%d.txt" % source), os.path.join(pack, "level%d.txt" % n))
        pack_levels = levels.read_levels(pack)

        # what a pack of three shows: the shipped content with the pictures told for three halls
        told = os.path.join(shipped, "packs", "3")
        c = Content(shipped)
        c.images["presentation"] = images.Image.load(os.path.join(told, "presentation.tga"))
        intro = [os.path.join(told, os.path.basename(s)) if os.path.isfile(os.path.join(told, os.path.basename(s)))
                 else s for s in self.intro]
        if c.images["presentation"] is None or os.path.join(told, "hardcore03.tga") not in intro:
            raise Failure("Data/packs/3 lacks presentation.tga or hardcore03.tga")

        launcher = os.path.join(prefix, "games", "orvandel")
        game = Game(self, folder=folder, command=[launcher, "--levels", pack], env={"TMPDIR": private})
        game.expect(c.title_menu(), "title menu through orvandel --levels", START_TIMEOUT)
        game.click(*TITLE_PLAY)
        game.expect(c.mode_menu(), "mode menu of a pack of three (Data/packs/3/presentation.tga)")
        game.shot("pack-mode-menu")
        self.ok("orvandel --levels with three levels: the mode menu speaks of three halls")

        game.click(*MODE_SHOW)
        for n, slide in enumerate(intro, 1):
            game.expect(c.slide(slide), "pack's opening show, slide %d (%s)" % (n, os.path.relpath(slide, shipped)))
            game.click(*NEXT_SLIDE)
        self.ok("the pack's opening show tells of three halls on its gate slide")

        for level in pack_levels:
            what = "pack level %d (shipped level %d)" % (level.number, self.PACK[level.number - 1])
            self.expect_waiting(game, level, 0, what)
            self.start_attempt(game, level, 0)
            positions, source = self.goal_positions(level)
            game.glide(positions)
        for n, slide in enumerate(self.ending, 1):
            game.expect(c.slide(slide), "ending show of the pack, slide %d (%s)" % (n, os.path.basename(slide)))
            if n == 1:
                game.shot("pack-ending")
            game.click(*NEXT_SLIDE)
        game.expect(c.title_menu(), "title menu after the pack's ending show")
        self.ok("the pack's three levels play in its order, and its ending follows the third")

        game.click(*TITLE_EXIT)
        game.expect_exit("the exit button, through the launcher")
        if os.listdir(private):
            raise Failure("the launcher left %s behind" % ", ".join(os.listdir(private)))
        self.ok("the exit button ends the pack's game with status 1; the launcher's private folder is gone")

    # -- real mouse rates ------------------------------------------------------------------

    def clear_run(self, level, length=40):
        """Positions 1 px apart from the start centre along a clear row or column, up to
        `length` px: a place where the light can be wiggled without touching anything."""
        sx, sy = level.start_centre()
        best = []
        for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
            run = []
            for step in range(1, length + 1):
                x, y = sx + dx * step, sy + dy * step
                if not (0 <= x < images.WIDTH and 0 <= y < images.HEIGHT) or level.probe(x, y) != 0:
                    break
                run.append((x, y))
            if len(run) > len(best):
                best = run
        if len(best) < 10:
            raise Failure("level %d has no clear run beside its start cell" % level.number)
        return best

    def wiggle(self, run, rate):
        """1 px steps to and fro along `run` for WIGGLE_SECONDS, ending on a place the light
        has not been for a while."""
        count = int(rate * WIGGLE_SECONDS)
        path = run + run[-2::-1]
        positions = [path[i % len(path)] for i in range(count)]
        end = run[len(run) // 3]
        return positions + [end]

    def sprite_shown(self, game, frame, x, y):
        """Whether the picture shows the sprite of `frame` around (x, y): the player's box
        compared with the expected frame's known pixels."""
        left, top = max(0, x - L.player_offset), max(0, y - L.player_offset)
        w, h = min(28, images.WIDTH - left), min(28, images.HEIGHT - top)
        rows = self.x.region(*game.at(left, top), w, h)
        for r in range(h):
            for c in range(w):
                o = (top + r) * images.WIDTH + left + c
                if frame.known[o] and frame.layer[o] == "player.bmp" and rows[r][c] != frame.pixel(left + c, top + r):
                    return False
        return True

    def ms_until(self, since, shown, what):
        """Waits for shown(): the milliseconds since `since` it took."""
        if not wait_for(shown, FRAME_TIMEOUT, interval=0.001):
            raise Failure("%s: not shown within %.0f s" % (what, FRAME_TIMEOUT))
        return (time.monotonic() - since) * 1000

    def mouse_rates(self):
        c = self.content
        game = self.open_title()
        self.to_level_one(game)
        level = self.levels[0]
        run = self.clear_run(level)
        sx, sy = level.start_centre()
        # The release is taken within 2 frames of its arrival (the frame under way, then the
        # next); the prompt goes in the frame after the release's own. The compatibility
        # layer over SDL 2 posts a motion event for every pinning warp, even to where the
        # pointer already is, and the X server another when the warp moves it back: those
        # queue ahead of the release, each a frame of its own: up to three frames more there.
        sdl2 = game.on_sdl2()
        click_frames = 6 if sdl2 else 3
        frame_ms = FRAME_MS_SDL2 if sdl2 else FRAME_MS
        notes = []
        # A pixel of the waiting prompt: one where the waiting frame and the first moving frame differ
        # (the prompt is see-through, so not every pixel of its box shows it).
        prompt_gone = c.moving(level, 0, sx, sy)
        waiting = c.waiting(level, 0)
        px, py = next((x, y) for y in range(L.ann_top, L.ann_top + 80)
                      for x in range(L.ann_left, L.ann_left + 440)
                      if waiting.pixel(x, y) != prompt_gone.pixel(x, y))
        def one_round(rate):
            # waiting: the mouse wiggles (the game pins the pointer back every frame), then a click
            positions = self.wiggle(run, rate)
            self.x.inject_motion([game.at(x, y) for x, y in positions], rate)
            self.x.inject_button(True)
            time.sleep(0.03)
            released = self.x.inject_button(False)
            ms_click = self.ms_until(
                released, lambda: self.sprite_shown(game, prompt_gone, sx, sy) and
                self.x.region(*game.at(px, py), 1, 1)[0][0] != waiting.pixel(px, py),
                "%d Hz: the attempt after a click behind wiggling" % rate)
            game.expect(c.moving(level, 0, sx, sy), "%d Hz: the attempt started" % rate)
            # moving: the light follows the wiggle and is at the pointer when the mouse stops
            stopped = self.x.inject_motion([game.at(x, y) for x, y in positions], rate)
            x, y = positions[-1]
            frame = c.moving(level, 0, x, y)
            ms_light = self.ms_until(stopped, lambda: self.sprite_shown(game, frame, x, y),
                                     "%d Hz: the light at the pointer after the mouse stopped" % rate)
            game.expect(frame, "%d Hz: the whole frame with the light at the pointer" % rate)
            return ms_light, ms_click

        # A machine busy with other work can stretch a round a few frames past the limit now
        # and then; a game that lags behind the mouse (one event a frame) misses it by hundreds
        # of ms in every round. So every rate plays all its rounds, and the median of each
        # measure must keep within its limit: one slow round is forgiven, one fast one is not enough.
        limits = (("the light at the pointer after the mouse stopped", 2),
                  ("the attempt after a click behind wiggling", click_frames))
        for rate in MOUSE_RATES:
            rounds = []
            for _ in range(MOUSE_RATE_ROUNDS):
                rounds.append(one_round(rate))
                # back to waiting for the next round or rate
                game.key("Escape")
                game.expect(c.title_menu(), "title menu after Esc")
                self.to_level_one(game)
            for (what, limit_frames), measured in zip(limits, zip(*rounds)):
                median = statistics.median(measured)
                if median > limit_frames * frame_ms + LOOK_MS:
                    raise Failure("%d Hz: %s after %.1f ms in the median of %d rounds (%s ms), more than %d "
                                  "frames (%.1f ms, and %.0f ms to look)"
                                  % (rate, what, median, MOUSE_RATE_ROUNDS, ", ".join("%.0f" % ms for ms in measured),
                                     limit_frames, limit_frames * frame_ms, LOOK_MS))
            notes.append("%d Hz: light %s ms, click %s ms" % (
                rate, "/".join("%.0f" % r[0] for r in rounds), "/".join("%.0f" % r[1] for r in rounds)))
        self.ok("real mouse rates on %s: the light keeps up and a click behind wiggling is taken (%s)"
                % ("the compatibility layer" if sdl2 else "classic SDL", "; ".join(notes)))
        game.close()
        game.expect_exit("close request after the mouse-rate runs")

    def full_screen(self):
        # A window manager of the simplest kind answers a full-screen request, as a desktop
        # does (SDL 1.2 over SDL 2 needs one; classic SDL 1.2 maps a window of its own).
        wm = subprocess.Popen(["/usr/bin/python3", "-B", os.path.join(HERE, "wm.py")],
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        try:
            line = wm.stdout.readline().decode(errors="replace").strip()
            if line != "ready":
                raise Failure("the window manager did not start: %s" % line)
            self.full_screen_with_wm()
        finally:
            wm.terminate()
            try:
                wm.wait(3)
            except subprocess.TimeoutExpired:
                wm.kill()
                wm.wait()

    def full_screen_with_wm(self):
        c = self.content
        game = self.open_title()
        game.key("F10")
        game.fullscreen = True
        if not wait_for(lambda: self.x.fullscreen_window() is not None, FRAME_TIMEOUT):
            raise Failure("F10: no full-screen window appeared")
        game.track_window()
        where = "at %s of the screen, scaled %.2f times" % (game.origin, game.scale)
        game.expect(c.title_menu(), "title menu in full screen " + where)
        game.shot("full-screen")
        game.click(*TITLE_SOUND)
        game.expect(c.title_menu(music_on=False), "full screen: a click on the sound icon")
        self.ok("F10 switches to full screen: the picture %s, still answering clicks" % where)

        game.key("F10")
        game.fullscreen = False
        if not wait_for(lambda: self.x.fullscreen_window() is None, FRAME_TIMEOUT):
            raise Failure("second F10: the full-screen window is still mapped")
        game.track_window()
        game.expect(c.title_menu(music_on=False), "title menu in a window after the second F10")
        game.click(*TITLE_SOUND)
        game.expect(c.title_menu(music_on=True), "window after two F10: a click on the sound icon")
        self.to_mode_menu(game)
        if not game.alive():
            raise Failure("the game ended after two F10")
        self.ok("a second F10 brings the window back, the game running and drawing")
        game.close()
        game.expect_exit("close request after two F10")

    def publish(self):
        gif = self.film.assemble(os.path.join(self.shots, "play.gif"))
        if gif:
            self.shot_files["play"] = gif
        if not self.docs:
            return
        os.makedirs(self.docs, exist_ok=True)
        for name in ("title-menu", "mode-menu", "opening-slide", "level-1", "level-%d" % len(self.levels),
                     "play"):
            src = self.shot_files.get(name)
            if src:
                shutil.copy(src, os.path.join(self.docs, os.path.basename(src)))


# The scenarios in the order a whole run plays them, each a method of Run: scenarios.txt,
# which the build's test list (tests/e2e/tests.cmake) reads too, one test a scenario.
with open(os.path.join(HERE, "scenarios.txt")) as f:
    SCENARIOS = [line.strip() for line in f if line.strip() and not line.startswith("#")]


def main():
    # a SIGTERM from run_e2e.sh unwinds through the clean-up, which stops the games
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    build, shots = sys.argv[1], sys.argv[2]
    docs = sys.argv[3] if len(sys.argv) > 3 else None
    # ORVANDEL_E2E_ONLY, e.g. "full_screen,close_in_title", picks scenarios; "editor" names the
    # editor's run (editor_e2e.py), which run_e2e.sh starts itself. A name that is neither is
    # refused: a misspelt or renamed scenario would otherwise run nothing and pass.
    only = [n for n in os.environ.get("ORVANDEL_E2E_ONLY", "").split(",") if n]
    unknown = [n for n in only if n not in SCENARIOS and n != "editor"]
    if unknown:
        print("e2e: no scenario %s (there are: %s)" % (", ".join(unknown), ", ".join(SCENARIOS)), flush=True)
        return 1
    os.makedirs(shots, exist_ok=True)
    try:
        run = Run(build, shots, docs)
    except (Failure, OSError, subprocess.CalledProcessError, ValueError) as e:
        print("e2e: cannot start: %s" % e, flush=True)
        return 1
    scenarios = [getattr(run, name) for name in SCENARIOS if not only or name in only]
    failed = 0
    try:
        for scenario in scenarios:
            try:
                scenario()
            except (Failure, RuntimeError, subprocess.CalledProcessError) as e:
                failed += 1
                print("FAIL %d - %s: %s" % (run.passed + failed, scenario.__name__.replace("_", " "), e),
                      flush=True)
            finally:
                for g in run.games:
                    g.stop()
                run.games.clear()
        run.publish()
    finally:
        run.cleanup()
    elapsed = time.monotonic() - run.started
    print("e2e: screenshots in %s; %.0f s" % (shots, elapsed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
