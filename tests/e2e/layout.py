"""The screens' positions and sizes, as the game's headers state them.

The build writes them into layout.json beside the game binary (tools/write_layout.cpp);
run_e2e.sh and run_web.sh name that file in ORVANDEL_LAYOUT. Every number here is read
from it, by the header's own name: layout.play_button_left, layout.cell_size, ...
"""

import json
import os


def _load():
    path = os.environ.get("ORVANDEL_LAYOUT")
    if not path:
        raise SystemExit("layout: ORVANDEL_LAYOUT is not set (it names the build's layout.json)")
    try:
        with open(path) as fh:
            values = json.load(fh)
    except (OSError, ValueError) as e:
        raise SystemExit("layout: cannot read %s: %s" % (path, e))
    if not isinstance(values, dict) or not all(isinstance(v, int) for v in values.values()):
        raise SystemExit("layout: %s is not an object of integers" % path)
    return values


globals().update(_load())


def box_centre(left, top, width, height):
    """A point well inside the box of a frame drawn at (left, top), which excludes the
    frame's first column and first row."""
    return left + width // 2, top + height // 2 + 1


def button_centre(left, top):
    return box_centre(left, top, button_width, button_height)  # noqa: F821 (read from the file)
