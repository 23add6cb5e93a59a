"""The sound of a play-through, heard: the game's mixed output, written by SDL's disk driver,
must hold the theme while it plays and every effect at the length of its file.

Run by run_wine.sh inside its Xvfb: `sound_check.py GAME_DIR SHOTS_DIR`. A file opened in
Windows text mode ends at its first Ctrl-Z byte: the theme then stops after a fraction of a
second and an effect after a few milliseconds, while every picture is still right.

The script plays: the title menu with the theme, the sound icon (the theme stops), Play
(click), Story (click), the next-slide button (next stage), Esc, Play, the arrow (click),
a crash in level 1 (crash) and its goal (win). It then cuts the output into sounds at the
silences between them and compares them with the effects in the game's Data.
"""

import os
import struct
import sys
import time
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, os.pardir, "e2e"))

import e2e  # noqa: E402
from e2e import Failure, Run  # noqa: E402

RATE = 44100                  # the game's mixer: 44100 Hz, stereo, signed 16-bit
FRAME_BYTES = 4
DELAY_MS = 20                 # the disk driver writes a 1024-frame buffer (23 ms) every 20 ms
THEME_SECONDS = 4.0           # how long the theme is listened to
AFTER_SECONDS = 1.5           # the output waited for after each effect: longer than any effect
LOUD = 64                     # a sample above this (of 32767) is sound, not silence
GAP_SECONDS = 0.25            # a silence this long separates two sounds
WINDOW_SECONDS = 0.5          # the theme must sound in every window this long
LENGTH_TOLERANCE = 0.05       # seconds an effect may differ from its file (a buffer or two)


def sounding(samples, threshold=LOUD):
    """Frame numbers (stereo frames) whose either channel is louder than threshold."""
    return [i // 2 for i, s in enumerate(samples) if abs(s) > threshold]


def read_raw(path):
    with open(path, "rb") as fh:
        data = fh.read()
    count = len(data) // 2
    return list(struct.unpack("<%dh" % count, data[:count * 2]))


def wav_span(path):
    """Seconds from the first to the last sounding sample of a 16-bit WAV."""
    with wave.open(path) as w:
        rate, channels, width = w.getframerate(), w.getnchannels(), w.getsampwidth()
        if width != 2:
            raise Failure("%s is not 16-bit" % path)
        raw = w.readframes(w.getnframes())
    samples = struct.unpack("<%dh" % (len(raw) // 2), raw)
    loud = [i // channels for i, s in enumerate(samples) if abs(s) > LOUD]
    return (loud[-1] - loud[0] + 1) / rate if loud else 0.0


def sounds(frames):
    """(first frame, last frame) of each run of sounding frames, split at silences."""
    out = []
    gap = int(GAP_SECONDS * RATE)
    for f in frames:
        if out and f - out[-1][1] <= gap:
            out[-1][1] = f
        else:
            out.append([f, f])
    return out


class Listener:
    def __init__(self, path):
        self.path = path

    def seconds(self):
        try:
            return os.path.getsize(self.path) / (FRAME_BYTES * RATE)
        except OSError:
            return 0.0

    def wait(self, seconds, what):
        """Waits until the output holds `seconds` more than now."""
        target = self.seconds() + seconds
        if not e2e.wait_for(lambda: self.seconds() >= target, seconds * 20 + 10):
            raise Failure("%s: the disk driver wrote only %.1f of %.1f s" % (what, self.seconds(), target))


def play(run, listener):
    c = run.content
    game = run.open_title(audio="disk")
    listener.wait(THEME_SECONDS, "the theme in the title menu")
    theme_end = listener.seconds()
    game.click(*e2e.TITLE_SOUND)
    game.expect(c.title_menu(music_on=False), "title menu: the sound icon stops the theme")
    listener.wait(AFTER_SECONDS, "silence after the theme")
    heard = ["click"]
    run.to_mode_menu(game)
    listener.wait(AFTER_SECONDS, "after Play")
    game.click(*e2e.MODE_SHOW)
    game.expect(c.slide(run.intro[0]), "opening show, slide 1")
    listener.wait(AFTER_SECONDS, "after Story")
    heard.append("click")
    game.click(*e2e.NEXT_SLIDE)
    game.expect(c.slide(run.intro[1]), "opening show, slide 2")
    listener.wait(AFTER_SECONDS, "after the next-slide button")
    heard.append("nextStage")
    game.key("Escape")
    game.expect(c.title_menu(music_on=False), "title menu after Esc in the show")
    run.to_mode_menu(game)
    listener.wait(AFTER_SECONDS, "after Play")
    heard.append("click")
    game.click(*e2e.MODE_START)
    level = run.levels[0]
    run.expect_waiting(game, level, 0, "level 1")
    listener.wait(AFTER_SECONDS, "after the arrow")
    heard.append("click")
    run.crash(game, level, 0)
    run.expect_waiting(game, level, 1, "level 1 after a crash")
    listener.wait(AFTER_SECONDS, "after the crash")
    heard.append("crash")
    run.start_attempt(game, level, 1)
    positions, _ = run.goal_positions(level)
    game.glide(positions)
    run.expect_waiting(game, run.levels[1], 1, "level 2 after the goal of level 1")
    listener.wait(AFTER_SECONDS, "after the goal")
    heard.append("win")
    game.close()
    game.expect_exit("close request after the sound check")
    return theme_end, heard


def judge(run, path, theme_end, heard):
    samples = read_raw(path)
    runs = sounds(sounding(samples))
    if not runs:
        raise Failure("the output is silent throughout (%d samples)" % len(samples))
    # the theme: from the start until the sound icon stopped it, sounding in every window
    theme, effects = runs[0], runs[1:]
    window = int(WINDOW_SECONDS * RATE)
    loud = sounding(samples[:int(theme_end * RATE) * 2])
    filled = {f // window for f in loud}
    silent = [w for w in range(int(theme_end * RATE) // window) if w not in filled]
    if silent:
        raise Failure("the theme is silent from %.1f s on (of the %.1f s it played)"
                      % (silent[0] * WINDOW_SECONDS, theme_end))
    theme_seconds = (theme[1] - theme[0] + 1) / RATE
    if theme_seconds < theme_end - WINDOW_SECONDS:
        raise Failure("the theme sounded %.2f s of the %.1f s it played" % (theme_seconds, theme_end))
    run.ok("the theme sounds throughout the %.1f s of the title menu (%.2f s, until the sound "
           "icon stops it)" % (theme_end, theme_seconds))

    spans = [(b - a + 1) / RATE for a, b in effects]
    want = [(name, wav_span(os.path.join(run.build, "Data", name + ".wav"))) for name in heard]
    if len(spans) != len(want):
        raise Failure("heard %d sounds after the theme (%s s), expected %d (%s)"
                      % (len(spans), ", ".join("%.2f" % s for s in spans), len(want),
                         ", ".join("%s %.2f" % w for w in want)))
    for (name, expected), got in zip(want, spans):
        if abs(got - expected) > LENGTH_TOLERANCE:
            raise Failure("%s.wav sounded %.3f s, its file %.3f s" % (name, got, expected))
    run.ok("every effect sounds at the length of its file: %s"
           % ", ".join("%s %.2f s" % (name, got) for (name, _), got in zip(want, spans)))


def main():
    game_dir, shots = sys.argv[1], sys.argv[2]
    path = os.path.join(game_dir, "sound-check.raw")   # relative to the game's folder, where it runs
    os.environ.update(SDL_DISKAUDIOFILE="sound-check.raw", SDL_DISKAUDIODELAY=str(DELAY_MS))
    failed = 0
    run = Run(game_dir, shots, None)
    started = time.monotonic()
    try:
        theme_end, heard = play(run, Listener(path))
        judge(run, path, theme_end, heard)
    except (Failure, RuntimeError) as e:
        failed = 1
        print("FAIL %d - sound: %s" % (run.passed + 1, e), flush=True)
    finally:
        for g in run.games:
            g.stop()
        run.cleanup()
        if os.path.exists(path):
            os.replace(path, os.path.join(shots, "sound-check.raw"))
    print("sound: %s after %.0f s" % ("FAILED" if failed else "done", time.monotonic() - started))
    return failed


if __name__ == "__main__":
    sys.exit(main())
