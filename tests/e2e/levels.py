"""The levels as the game reads them, and the pointer paths that steer the player through
them: our own search over the cells, or the level checker's path, walked in small steps
against our model of the probe.
"""

import collections
import os
import re
import subprocess

import layout as L

BLOCK = L.cell_size
COLUMNS, ROWS = L.level_columns, L.level_rows
CENTRE = BLOCK // 2
REACH = L.probe_reach

FLOOR, GOAL, START, WALL = 0, 1, 2, -1
CELL_KINDS = {ord("o"): FLOOR, ord("b"): GOAL, ord("s"): START, ord("x"): WALL}


class Level:
    """A level as the game sees it: its grid after reading the file over the grid that
    the level before it left, and the start cell."""

    def __init__(self, number, path, grid, start):
        self.number, self.path, self.grid, self.start = number, path, grid, start

    def key(self):
        return (self.number, tuple(tuple(r) for r in self.grid), self.start)

    def start_centre(self):
        c, r = self.start
        return BLOCK * c + CENTRE, BLOCK * r + CENTRE

    def cell(self, c, r):
        if 0 <= c < COLUMNS and 0 <= r < ROWS:
            return self.grid[r][c]
        return WALL     # off the grid counts as a wall, the safe side for a path

    def probe(self, x, y):
        """-1 on a wall, 1 on a goal, 0 when clear: four corners REACH px around (x, y)."""
        for dx, dy in ((-REACH, -REACH), (REACH, -REACH), (-REACH, REACH), (REACH, REACH)):
            px, py = x + dx, y + dy
            c, r = int(px / BLOCK), int(py / BLOCK)   # truncating toward zero
            kind = self.cell(c, r)
            if kind == WALL:
                return -1
            if kind == GOAL:
                return 1
        return 0


def read_levels(data_dir):
    """The levels 1..9 in play order, up to the first missing file; each read over the
    grid that the one before left, as the game does (text mode: CR LF reads as LF, a
    Ctrl-Z ends the file)."""
    grid = [[FLOOR] * COLUMNS for _ in range(ROWS)]
    start = (0, 0)
    levels = []
    for n in range(L.first_level, L.last_level + 1):
        path = os.path.join(data_dir, "level%d.txt" % n)
        if not os.path.isfile(path):
            break
        with open(path, "rb") as fh:
            raw = fh.read()
        raw = raw.split(b"\x1a", 1)[0].replace(b"\r\n", b"\n")
        pos, last = 0, None

        def read():
            nonlocal pos, last
            if pos < len(raw):
                last = raw[pos]
                pos += 1
            return last

        grid = [list(r) for r in grid]
        for i in range(ROWS * COLUMNS):
            ch = read()
            if ch == 10:
                ch = read()
            if ch in CELL_KINDS:
                grid[i // COLUMNS][i % COLUMNS] = CELL_KINDS[ch]
        for r in range(ROWS):
            for c in range(COLUMNS):
                if grid[r][c] == START:
                    start = (c, r)
        levels.append(Level(n, path, grid, start))
    return levels


def cell_route(level, goal_test):
    """Shortest route over open cells (4-neighbour) from the start cell to the first
    cell that passes `goal_test`; a list of (column, row), or None."""
    first = level.start
    seen = {first: None}
    queue = collections.deque([first])
    while queue:
        cell = queue.popleft()
        if goal_test(cell):
            route = []
            while cell is not None:
                route.append(cell)
                cell = seen[cell]
            return route[::-1]
        c, r = cell
        for nc, nr in ((c + 1, r), (c - 1, r), (c, r + 1), (c, r - 1)):
            if (nc, nr) not in seen and level.cell(nc, nr) != WALL:
                seen[(nc, nr)] = cell
                # a goal cell ends the route: the player never walks through one
                if level.cell(nc, nr) == GOAL and not goal_test((nc, nr)):
                    continue
                queue.append((nc, nr))
    return None


def centres(route):
    return [(BLOCK * c + CENTRE, BLOCK * r + CENTRE) for c, r in route]


def goal_points(level):
    """Pointer waypoints from the start centre to a goal cell's centre, by our own search."""
    route = cell_route(level, lambda cell: level.cell(*cell) == GOAL)
    return centres(route) if route else None


def crash_points(level):
    """Waypoints from the start centre into the nearest wall next to an open cell: the
    route to that cell's centre, then half a cell on toward the wall."""
    def beside_wall(cell):
        c, r = cell
        return level.cell(c, r) != GOAL and any(
            level.cell(c + dc, r + dr) == WALL for dc, dr in ((1, 0), (-1, 0), (0, 1), (0, -1)))
    route = cell_route(level, beside_wall)
    if not route:
        return None
    c, r = route[-1]
    for dc, dr in ((1, 0), (-1, 0), (0, 1), (0, -1)):
        if level.cell(c + dc, r + dr) == WALL:
            x, y = centres(route)[-1]
            return centres(route) + [(x + CENTRE * dc, y + CENTRE * dr)]
    return None


def steps(points, start=None, stride=(3, 4)):
    """Pointer positions from `start` (or the first point) through the points, in straight
    moves of 3 or 4 px, alternately, as a hand would move the mouse."""
    out = []
    here = start or points[0]
    k = 0
    for target in points:
        while here != target:
            dx, dy = target[0] - here[0], target[1] - here[1]
            dist = max(abs(dx), abs(dy))
            step = stride[k % len(stride)]
            k += 1
            if dist <= step:
                here = target
            else:
                here = (here[0] + round(dx * step / dist), here[1] + round(dy * step / dist))
            out.append(here)
    return out


def walk(level, positions):
    """Plays `positions` against our model of the probe: ('goal', i), ('wall', i) or
    ('clear', None) with i the index of the first position that touches it."""
    for i, (x, y) in enumerate(positions):
        r = level.probe(x, y)
        if r == -1:
            return "wall", i
        if r == 1:
            return "goal", i
    return "clear", None


def find_checker(build_dir):
    for rel in ("orvandel-check-level", "tools/orvandel-check-level"):
        path = os.path.join(build_dir, rel)
        if os.path.isfile(path) and os.access(path, os.X_OK):
            return path
    return None


def checker_points(checker, build_dir, level):
    """The pointer positions that `orvandel-check-level --path` prints for a level (one
    "x y" line each), cut down to the corners of the path: straight runs between them are
    then walked in our own small steps."""
    rel = os.path.relpath(level.path, build_dir)
    done = subprocess.run([checker, "--path", rel], cwd=build_dir, capture_output=True,
                          text=True, timeout=30)
    if done.returncode != 0:
        raise RuntimeError("%s --path %s exited %d: %s" % (os.path.basename(checker), rel, done.returncode,
                                                          done.stderr.strip() or done.stdout.strip()))
    pairs = [(int(a), int(b)) for a, b in re.findall(r"^\s*(-?\d+)\s+(-?\d+)\s*$", done.stdout, re.M)]
    if not pairs:
        raise RuntimeError("%s --path %s printed no positions" % (os.path.basename(checker), rel))
    return corners(pairs)


def corners(points):
    """The first and last point and every point where the direction of travel changes."""
    out = [points[0]]
    for i in range(1, len(points) - 1):
        a, b, c = out[-1], points[i], points[i + 1]
        if (b[0] - a[0]) * (c[1] - b[1]) != (b[1] - a[1]) * (c[0] - b[0]):
            out.append(b)
    if len(points) > 1 and points[-1] != out[-1]:
        out.append(points[-1])
    return out
