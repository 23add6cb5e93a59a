#!/usr/bin/env bash
# Instructions per frame of each screen under callgrind, and where they go.
#
# usage: bench/frame_instructions.sh BUILD_DIR
# Each screen's real loop runs 1,000 and then 2,000 frames (orvandel_bench's profile/
# benchmarks), counted only inside the screen's benchmark function; the difference of the
# two runs, over 1,000, is one frame, without the run's one-off work (the screen's set-up,
# SDL encoding a picture's runs at its first copy, the benchmark's own start).
set -euo pipefail

if [ $# -ne 1 ] || [ ! -x "$1/bench/orvandel_bench" ]; then
  echo "usage: $0 BUILD_DIR   (BUILD_DIR/bench/orvandel_bench must exist)" >&2
  exit 2
fi
bench=$(cd "$1" && pwd)/bench/orvandel_bench
for tool in valgrind callgrind_annotate; do
  command -v "$tool" >/dev/null || { echo "missing tool: $tool (package valgrind)" >&2; exit 2; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# "total upper_blit memcpy own" instructions of one run: all counted, inclusive in
# SDL_UpperBlit, inclusive in glibc's memcpy/memmove, and the bench binary's own functions
# (the game's code and the bench's doubles of poll and flip), exclusive.
counts() {   # counts SCREEN FRAMES
  local out=$work/$1-$2.out
  valgrind --tool=callgrind --callgrind-out-file="$out" --toggle-collect="(anonymous namespace)::BM_$1(benchmark::State&)" \
    "$bench" --rounds=1 --benchmark_filter="^profile/$1/$2/" >"$work/log" 2>&1 ||
    { cat "$work/log" >&2; exit 1; }
  local total upper copy own
  total=$(callgrind_annotate "$out" | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1 }')
  upper=$(callgrind_annotate --inclusive=yes --threshold=100 "$out" |
    awk '/:SDL_UpperBlit / && !seen { gsub(",", "", $1); print $1; seen = 1 }')
  copy=$(callgrind_annotate --inclusive=yes --threshold=100 "$out" |
    awk '/:__mem(cpy|move)[^ ]* / { gsub(",", "", $1); s += $1 } END { print s + 0 }')
  own=$(callgrind_annotate --threshold=100 "$out" |
    awk '/\/orvandel_bench\]$/ { gsub(",", "", $1); s += $1 } END { print s + 0 }')
  echo "${total:-0} ${upper:-0} $copy $own"
}

printf '%-14s %14s %22s %22s %22s\n' "screen" "instructions" "in SDL_UpperBlit" "of it in memcpy" "game code + doubles"
for screen in title_menu mode_menu slide game_waiting game_moving; do
  read -r t1 u1 c1 o1 < <(counts "$screen" 1000)
  read -r t2 u2 c2 o2 < <(counts "$screen" 2000)
  awk -v s="$screen" -v t=$((t2 - t1)) -v u=$((u2 - u1)) -v c=$((c2 - c1)) -v o=$((o2 - o1)) 'BEGIN {
    t /= 1000; u /= 1000; c /= 1000; o /= 1000
    printf "%-14s %14.0f %14.0f (%5.2f%%) %14.0f (%5.2f%%) %14.0f (%5.2f%%)\n", s, t, u, 100 * u / t, c, 100 * c / t, o, 100 * o / t
  }'
done
echo "one frame = (2,000 frames - 1,000 frames) / 1,000; shares of the frame's instructions"
