"""Input latency of the real game in a real X window: from the last motion event of a mouse
to the first presented frame that shows the light there, at 125, 500 and 1000 reports a
second. Run by input_latency.sh inside a private Xvfb: `input_latency.py BUILD_DIR`.

Level 1's attempt is started and the mouse wiggled in 1 px steps along a clear row through
XTEST, as a mouse reports; after each stop the sprite's box is read back every millisecond
until it shows the light at the last position. A look costs about a millisecond, which the
figures include. Target: at most 2 frames (25 ms) at every rate, for the median and for the
worst of the stops.
"""

import os
import shutil
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))

import e2e  # noqa: E402
from xsession import wait_for  # noqa: E402

RATES = (125, 500, 1000)
STOPS = int(os.environ.get("ORVANDEL_BENCH_LATENCY_STOPS", "15"))   # stops per rate
WIGGLE_SECONDS = 0.3
TARGET_MS = 25.0


def main():
    build = sys.argv[1]
    shots = tempfile.mkdtemp(prefix="orvandel-latency-")
    run = e2e.Run(build, shots, None)
    e2e.WIGGLE_SECONDS = WIGGLE_SECONDS
    met = True
    try:
        game = run.open_title()
        run.to_level_one(game)
        level = run.levels[0]
        run.start_attempt(game, level, 0)
        clear = run.clear_run(level)
        print("input latency: last motion event to the first frame that shows the light there")
        print("%-8s %8s %8s %8s  %s" % ("rate", "median", "worst", "stops", "target <= %.0f ms" % TARGET_MS))
        for rate in RATES:
            samples = []
            for stop in range(STOPS):
                positions = run.wiggle(clear[stop % 2:] if stop % 2 else clear, rate)
                stopped = run.x.inject_motion([game.at(x, y) for x, y in positions], rate)
                x, y = positions[-1]
                frame = run.content.moving(level, 0, x, y)
                if not wait_for(lambda: run.sprite_shown(game, frame, x, y), 5.0, interval=0.0005):
                    samples.append(float("inf"))
                    continue
                samples.append((time.monotonic() - stopped) * 1000)
                time.sleep(0.05)
            median, worst = statistics.median(samples), max(samples)
            ok = median <= TARGET_MS and worst <= TARGET_MS
            met = met and ok
            print("%-8s %6.1f ms %6.1f ms %8d  %s" % ("%d Hz" % rate, median, worst, len(samples),
                                                     "met" if ok else "NOT met"))
    except e2e.Failure as e:
        print("input latency: cannot measure: %s" % e)
        return 1
    finally:
        run.cleanup()
        shutil.rmtree(shots, ignore_errors=True)
    print("input latency target %s" % ("met at every rate" if met else "NOT met"))
    return 0 if met else 1


if __name__ == "__main__":
    sys.exit(main())
