"""What each screen of the game should show: its frames composed from the images of the
build's Data folder, drawn in the game's order, so the end-to-end run follows the art
wherever it changes.
"""

import copy
import os

import layout as L

from images import Frame, Image
from levels import BLOCK, COLUMNS, FLOOR, GOAL, ROWS, START, WALL


# Frame tables of the sprite sheets: entry i as (x, y, width, height).
def button_frame(i):
    return (0, L.button_pitch * i, L.button_width, L.button_height)


def sound_frame(i):
    return (0, L.sound_icon_height * i, L.sound_icon_width, L.sound_icon_height)


def block_frame(i):
    return (L.cell_size * i, 0, L.cell_size, L.cell_size)


def lives_frame(i):
    return (0, L.lives_height * i, L.lives_width, L.lives_height)


class Content:
    """The images of a build's Data folder and the frames the game composes from them."""

    IMAGES = ["bcMenu.bmp", "buttonsMenu.bmp", "title.tga", "buttonsPresent.bmp", "blocks.bmp",
              "player.bmp", "presentation.tga", "lifes.bmp", "ann.bmp", "sound.bmp"]

    def __init__(self, data_dir):
        self.data_dir = data_dir
        self.images = {}
        for name in self.IMAGES:
            self.images[name.split(".")[0]] = Image.load(os.path.join(data_dir, name))
        missing = [n for n in self.IMAGES if self.images[n.split(".")[0]] is None]
        if missing:
            raise FileNotFoundError("Data lacks " + ", ".join(missing))
        self._cache = {}

    def img(self, name):
        return self.images[name]

    def without(self, *names):
        """The same content with these images missing, as when the game refuses their files:
        it then draws nothing in their place."""
        other = copy.copy(self)
        other.images = dict(self.images, **{n: None for n in names})
        other._cache = {}
        return other

    def slides(self, prefix):
        """The slide files of a show, in order up to the first that is missing."""
        found = []
        for n in range(L.first_slide, L.slide_limit):
            path = os.path.join(self.data_dir, "%s%02d.tga" % (prefix, n))
            if not os.path.isfile(path):
                break
            found.append(path)
        return found

    def _cached(self, key, build):
        if key not in self._cache:
            self._cache[key] = build()
        return self._cache[key]

    def _button(self, f, sheet, left, top, frame):
        """Draws frame `frame` of a button sheet at (left, top), labelled with the sheet's file."""
        f.draw(self.img(sheet), left, top, button_frame(frame), label="%s.bmp frame %d" % (sheet, frame))

    def title_menu(self, a_down=False, b_down=False, music_on=True):
        def build():
            f = Frame()
            f.draw(self.img("bcMenu"), 0, 0)
            self._button(f, "buttonsMenu", L.play_button_left, L.play_button_top, 1 if a_down else 0)
            self._button(f, "buttonsMenu", L.exit_button_left, L.exit_button_top, 3 if b_down else 2)
            f.draw(self.img("title"), L.title_left, L.title_top)
            f.draw(self.img("sound"), L.sound_icon_left, L.sound_icon_top, sound_frame(0 if music_on else 1),
                   label="sound.bmp frame %d" % (0 if music_on else 1))
            return f
        return self._cached(("title", a_down, b_down, music_on), build)

    def mode_menu(self, a_down=False, b_down=False):
        def build():
            f = Frame()
            f.draw(self.img("presentation"), 0, 0)
            self._button(f, "buttonsPresent", L.go_button_left, L.go_button_top, 1 if a_down else 0)
            self._button(f, "buttonsPresent", L.story_button_left, L.story_button_top, 3 if b_down else 2)
            return f
        return self._cached(("mode", a_down, b_down), build)

    def slide(self, path, pressed=False):
        def build():
            f = Frame()
            f.draw(Image.load(path), 0, 0)
            self._button(f, "buttonsPresent", L.next_button_left, L.next_button_top, 1 if pressed else 0)
            return f
        return self._cached(("slide", path, pressed), build)

    def level_picture(self, level):
        """The maze drawn once per level: a black surface with one block per cell."""
        def build():
            f = Frame().fill((0, 0, 0), "level picture")
            for r in range(ROWS):
                for c in range(COLUMNS):
                    kind = level.grid[r][c]
                    i = {FLOOR: 0, START: 0, WALL: 1, GOAL: 2}[kind]
                    f.draw(self.img("blocks"), BLOCK * c, BLOCK * r, block_frame(i),
                           label="blocks.bmp frame %d (cell %d,%d)" % (i, c, r))
            return f
        return self._cached(("level", level.key()), build)

    def waiting(self, level, crashes):
        """A level's frame while the attempt waits: the player on the start cell, the
        lives strip and the prompt."""
        def build():
            f = self.level_picture(level).copy()
            sx, sy = level.start_centre()
            f.draw(self.img("player"), sx - L.player_offset, sy - L.player_offset)
            f.draw(self.img("lifes"), L.lives_left, L.lives_top, lives_frame(crashes),
                   label="lifes.bmp frame %d" % crashes)
            f.draw(self.img("ann"), L.ann_left, L.ann_top)
            return f
        return self._cached(("waiting", level.key(), crashes), build)

    def moving(self, level, crashes, x, y):
        """A level's frame while the player steers, the pointer at (x, y)."""
        f = self.level_picture(level).copy()
        f.draw(self.img("player"), x - L.player_offset, y - L.player_offset)
        f.draw(self.img("lifes"), L.lives_left, L.lives_top, lives_frame(crashes),
               label="lifes.bmp frame %d" % crashes)
        return f
