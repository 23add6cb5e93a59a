#!/usr/bin/env bash
# Whole-process benchmark under Xvfb: start-up to the first title frame, idle CPU in the title
# menu and in a level, and peak memory, each for the game and for bench/bare_loop in the same run.
#
# usage: bench/startup.sh BUILD_DIR
#   BUILD_DIR holds orvandel, Data/ and bench/ (bare_loop, bench_launch, first_frame_shim.so).
# Settings (environment): ORVANDEL_BENCH_RUNS paired start-ups (21), ORVANDEL_BENCH_IDLE_RUNS
# paired idle runs per screen (5), ORVANDEL_BENCH_IDLE_SECONDS length of one idle sample (5).
# Both programs run under the caller's locale and SDL's dummy audio driver (a silent device that
# still decodes and mixes the theme), one at a time, on a private Xvfb display.
set -euo pipefail

if [ $# -ne 1 ] || [ ! -d "$1" ]; then
  echo "usage: $0 BUILD_DIR" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
runs=${ORVANDEL_BENCH_RUNS:-21}
idle_runs=${ORVANDEL_BENCH_IDLE_RUNS:-5}
idle_seconds=${ORVANDEL_BENCH_IDLE_SECONDS:-5}
settle_seconds=1   # after the first frame (or after reaching the level) before sampling

game=$build/orvandel
bare=$build/bench/bare_loop
launch=$build/bench/bench_launch
shim=$build/bench/first_frame_shim.so
for file in "$game" "$bare" "$launch" "$shim" "$build/Data/bcMenu.bmp" "$build/Data/level1.txt"; do
  [ -e "$file" ] || { echo "missing: $file (build the game, the content and the bench first)" >&2; exit 2; }
done
for tool in Xvfb xdotool /usr/bin/time getconf; do
  command -v "$tool" >/dev/null || { echo "missing tool: $tool (packages xvfb, xdotool, time)" >&2; exit 2; }
done

work=$(mktemp -d)
xvfb_pid=
running_pid=
cleanup() {
  if [ -n "$running_pid" ]; then kill -TERM "$running_pid" 2>/dev/null || true; fi
  # SIGTERM lets Xvfb remove its socket and lock, so the display number is free again.
  if [ -n "$xvfb_pid" ]; then kill -TERM "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

display=
for n in $(seq 91 199); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=$n; break; fi
done
[ -n "$display" ] || { echo "no free X display number" >&2; exit 1; }
# -noreset: without it Xvfb resets whenever its last client leaves, and a program starting
# during that reset cannot open the display.
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.05; done
[ -e "/tmp/.X11-unix/X$display" ] || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$display"
export SDL_AUDIODRIVER=dummy
unset SDL_VIDEODRIVER
cd "$build"   # the programs read Data relative to the working directory

clock_ticks=$(getconf CLK_TCK)

median() {   # numbers on stdin, one a line
  sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "nan"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# utime + stime of a process, all its threads, in clock ticks (the fields after "pid (comm)").
cpu_ticks() {
  sed 's/^.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'
}

now_ns() { date +%s%N; }

# The pids whose parent is $1, from /proc (field 4 of stat, after "pid (comm)").
children_of() {
  local stat
  for stat in /proc/[0-9]*/stat; do
    sed 's/^\([0-9]*\) .*) [A-Za-z] \([0-9]*\) .*/\1 \2/' "$stat" 2>/dev/null
  done | awk -v parent="$1" '$2 == parent { print $1 }'
}

# One start-up, the program ending itself right after its first frame; prints the ms from
# its exec to that frame, or nothing when it showed none.
first_frame_ms() {
  local log=$work/first-frame.log
  rm -f "$log"
  ORVANDEL_BENCH_LOG=$log ORVANDEL_BENCH_EXIT_AT_FIRST_FRAME=1 LD_PRELOAD=$shim \
    timeout 20 "$launch" "$@" >/dev/null 2>&1 || true
  if [ -s "$log" ]; then awk '{ printf "%.3f\n", $2 / 1e6 }' "$log"; fi
}

# Waits for the shim's first-frame line and prints the pid it names.
wait_first_frame() {
  local log=$1
  for _ in $(seq 200); do
    if [ -s "$log" ]; then awk '{ print $1; exit }' "$log"; return 0; fi
    sleep 0.05
  done
  return 1
}

# Leads the running game from the title menu through the mode menu into level 1: a click on
# each menu's button A. In the level the game pins the pointer to the start cell, which is
# how we tell that it got there.
enter_level() {
  local window
  window=$(xdotool search --sync --onlyvisible --name '^Orvandel$' | head -n 1)
  xdotool mousemove --window "$window" 150 364
  sleep 0.3
  xdotool click 1
  sleep 0.5
  xdotool mousemove --window "$window" 300 444
  sleep 0.3
  local before
  before=$(xdotool getmouselocation | cut -d' ' -f1,2)
  xdotool click 1
  sleep 0.5
  [ "$(xdotool getmouselocation | cut -d' ' -f1,2)" != "$before" ]
}

# One idle sample: starts the program, waits for its first frame (and leads the game into
# the level when asked), then measures CPU over idle_seconds; prints
# "program%  xvfb%  peak_rss_kB", the CPU as % of one core.
idle_sample() {
  local screen=$1
  shift
  local log=$work/idle.log times=$work/time.txt
  rm -f "$log" "$times"
  ORVANDEL_BENCH_LOG=$log LD_PRELOAD=$shim /usr/bin/time -v -o "$times" "$launch" "$@" >/dev/null 2>&1 &
  local time_pid=$!
  local pid
  if ! pid=$(wait_first_frame "$log"); then
    # The program (time's child) showed nothing: end it, time then reports and returns.
    local child
    for child in $(children_of "$time_pid"); do kill -TERM "$child" 2>/dev/null || true; done
    wait "$time_pid" 2>/dev/null || true
    echo "no first frame from $*" >&2
    echo "nan nan nan"
    return 0
  fi
  running_pid=$pid
  if [ "$screen" = game-level ] && ! enter_level; then
    echo "the game did not reach level 1" >&2
  fi
  sleep "$settle_seconds"
  local p0 x0 t0 p1 x1 t1
  p0=$(cpu_ticks "$pid"); x0=$(cpu_ticks "$xvfb_pid"); t0=$(now_ns)
  sleep "$idle_seconds"
  p1=$(cpu_ticks "$pid"); x1=$(cpu_ticks "$xvfb_pid"); t1=$(now_ns)
  kill -TERM "$pid" 2>/dev/null || true
  wait "$time_pid" 2>/dev/null || true
  running_pid=
  local rss
  rss=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$times")
  awk -v p=$((p1 - p0)) -v x=$((x1 - x0)) -v t=$((t1 - t0)) -v hz="$clock_ticks" -v rss="$rss" \
    'BEGIN { s = t / 1e9; printf "%.2f %.2f %s\n", 100 * p / hz / s, 100 * x / hz / s, rss }'
}

echo "Orvandel whole-process benchmark, $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "machine: $(nproc) CPUs, $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo)"
echo "locale: LANG=${LANG:-} LC_ALL=${LC_ALL:-}; Xvfb :$display 1024x768x24; SDL_AUDIODRIVER=dummy"

# Start-up: one unmeasured pair warms the file cache, then pairs in alternating order.
first_frame_ms "$game" >/dev/null || true
first_frame_ms "$bare" title >/dev/null || true
: >"$work/startup.txt"
for i in $(seq "$runs"); do
  if [ $((i % 2)) -eq 1 ]; then
    g=$(first_frame_ms "$game"); b=$(first_frame_ms "$bare" title)
  else
    b=$(first_frame_ms "$bare" title); g=$(first_frame_ms "$game")
  fi
  if [ -n "$g" ] && [ -n "$b" ]; then echo "$g $b" >>"$work/startup.txt"; fi
done
pairs=$(wc -l <"$work/startup.txt")
g_ms=$(awk '{ print $1 }' "$work/startup.txt" | median)
b_ms=$(awk '{ print $2 }' "$work/startup.txt" | median)
pair_ratio=$(awk '{ print $1 / $2 }' "$work/startup.txt" | median)

# Idle: paired samples in the title menu and in level 1, again in alternating order.
: >"$work/idle-title.txt"
: >"$work/idle-level.txt"
for i in $(seq "$idle_runs"); do
  if [ $((i % 2)) -eq 1 ]; then
    g=$(idle_sample game-title "$game"); b=$(idle_sample bare "$bare" title)
  else
    b=$(idle_sample bare "$bare" title); g=$(idle_sample game-title "$game")
  fi
  echo "$g $b" >>"$work/idle-title.txt"
  if [ $((i % 2)) -eq 1 ]; then
    g=$(idle_sample game-level "$game"); b=$(idle_sample bare "$bare" level)
  else
    b=$(idle_sample bare "$bare" level); g=$(idle_sample game-level "$game")
  fi
  echo "$g $b" >>"$work/idle-level.txt"
done

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.3f", a / b; else print "nan" }'; }
verdict() { awk -v r="$1" -v t="$2" 'BEGIN { print (r != "nan" && r <= t) ? "ok" : "MISSED" }'; }

echo
printf '%-34s %12s %12s %8s %8s\n' "name" "game" "bare" "ratio" "target"
r=$(ratio "$g_ms" "$b_ms")
printf '%-34s %12s %12s %8s %8s %s\n' "start-up to 1st title frame, ms" "$g_ms" "$b_ms" "$r" "<=1.30" "$(verdict "$r" 1.30)"
printf '%-34s %12s %12s %8s\n' "  (median of the $pairs paired ratios)" "" "" "$pair_ratio"
for screen in title level; do
  f=$work/idle-$screen.txt
  # Columns: game% xvfb% rss  bare% xvfb% rss
  gp=$(awk '{ print $1 }' "$f" | median); gx=$(awk '{ print $2 }' "$f" | median)
  bp=$(awk '{ print $4 }' "$f" | median); bx=$(awk '{ print $5 }' "$f" | median)
  gt=$(awk '{ print $1 + $2 }' "$f" | median); bt=$(awk '{ print $4 + $5 }' "$f" | median)
  gr=$(awk '{ print $3 }' "$f" | median); br=$(awk '{ print $6 }' "$f" | median)
  r=$(ratio "$gt" "$bt")
  printf '%-34s %12s %12s %8s %8s %s\n' "idle CPU in $screen, % core (+Xvfb)" "$gt" "$bt" "$r" "<=1.10" "$(verdict "$r" 1.10)"
  printf '%-34s %12s %12s\n' "  program / Xvfb" "$gp / $gx" "$bp / $bx"
  r=$(ratio "$gr" "$br")
  printf '%-34s %12s %12s %8s %8s %s\n' "peak RSS in $screen, kB" "$gr" "$br" "$r" "<=1.15" "$(verdict "$r" 1.15)"
done
echo
echo "start-up: $pairs paired runs; idle: $idle_runs paired runs of ${idle_seconds} s per screen; medians"
