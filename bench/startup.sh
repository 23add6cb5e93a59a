#!/usr/bin/env bash
# Whole-process benchmark under Xvfb: start-up to the first visible title frame, idle CPU in
# the title menu, in a level and in the title menu full screen (F10, under a minimal window
# manager), and peak memory, for the game and for two bare SDL programs
# that do what the game does on those screens:
#   bare_loop        video only, not linked with SDL_mixer: the floor of the whole process;
#   bare_sound_loop  the same with SDL_mixer opened as the game opens it and the theme playing:
#                    the same libraries as the game, which the targets compare it with.
#
# usage: bench/startup.sh BUILD_DIR
#   BUILD_DIR holds orvandel, Data/ and bench/ (bare_loop, bare_sound_loop, first_pixel).
# Settings (environment): ORVANDEL_BENCH_BATCHES batches (5); in each, ORVANDEL_BENCH_RUNS
# start-ups of every program (10) and one idle sample of every program on each screen,
# ORVANDEL_BENCH_IDLE_SECONDS long (5); ORVANDEL_BENCH_CPUS, when set, pins the whole run
# (Xvfb included) to those CPUs (taskset list, e.g. 4-7); ORVANDEL_BENCH_GAME, another game
# binary to hold against the same floors (an older build, say); ORVANDEL_BENCH_RESULTS, a file
# that receives the per-batch figures (one line a figure: "figure game sound video").
# The programs run under the caller's locale and SDL's dummy audio driver (a silent device that
# still decodes and mixes the theme), one at a time and in turns, on a private Xvfb display.
# Every figure is taken per batch (start-up: the batch's median); the summary gives the median
# of the batches and their range, and a pass or miss line for each target.
set -euo pipefail

if [ $# -ne 1 ] || [ ! -d "$1" ]; then
  echo "usage: $0 BUILD_DIR" >&2
  exit 2
fi
if [ -n "${ORVANDEL_BENCH_CPUS:-}" ] && [ -z "${ORVANDEL_BENCH_PINNED:-}" ]; then
  ORVANDEL_BENCH_PINNED=1 exec taskset -c "$ORVANDEL_BENCH_CPUS" "$0" "$@"
fi
build=$(cd "$1" && pwd)
batches=${ORVANDEL_BENCH_BATCHES:-5}
runs=${ORVANDEL_BENCH_RUNS:-10}
idle_seconds=${ORVANDEL_BENCH_IDLE_SECONDS:-5}
settle_seconds=1   # after the first frame (or after reaching the level) before sampling

game=${ORVANDEL_BENCH_GAME:-$build/orvandel}
sound_floor=$build/bench/bare_sound_loop
video_floor=$build/bench/bare_loop
clock=$build/bench/first_pixel
for file in "$game" "$sound_floor" "$video_floor" "$clock" "$build/Data/bcMenu.bmp" "$build/Data/level1.txt"; do
  [ -e "$file" ] || { echo "missing: $file (build the game, the content and the bench first; first_pixel needs Xlib's headers, libx11-dev)" >&2; exit 2; }
done
for tool in Xvfb xdotool /usr/bin/time taskset /usr/bin/python3; do
  command -v "$tool" >/dev/null || { echo "missing tool: $tool (packages xvfb, xdotool, time, util-linux, python3)" >&2; exit 2; }
done
# The window manager that answers a full-screen request (the SDL 1.2 layer over SDL 2 needs one).
wm_script=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/tests/e2e/wm.py
/usr/bin/python3 -c 'import Xlib' 2>/dev/null || { echo "missing: python3-xlib (for $wm_script)" >&2; exit 2; }

# The three programs by name: how each is started on each screen (the game reaches level 1
# through its menus, the bare programs start there).
programs=(game sound video)
declare -A title_command=([game]="$game" [sound]="$sound_floor title" [video]="$video_floor title"
                          [everything]="$sound_floor title everything")
declare -A level_command=([game]="$game" [sound]="$sound_floor level" [video]="$video_floor level")

# shellcheck source=scripts/xvfb.sh
. "$(dirname "${BASH_SOURCE[0]}")/../scripts/xvfb.sh"
work=$(mktemp -d)
running_pid=
wm_pid=
cleanup() {
  if [ -n "$running_pid" ]; then kill -TERM "$running_pid" 2>/dev/null || true; fi
  stop_wm
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT

start_xvfb "$work/xvfb.log"
export SDL_AUDIODRIVER=dummy
unset SDL_VIDEODRIVER
cd "$build"   # the programs read Data relative to the working directory

median() {   # numbers on stdin, one a line
  sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "nan"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# "median lowest highest" of the numbers on stdin, each printed with the format $1 (%.3f).
spread() {
  sort -g | awk -v f="${1:-%.3f}" '{ v[NR] = $1 } END {
    if (NR == 0) { print "nan nan nan"; exit }
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf f " " f " " f "\n", m, v[1], v[NR] }'
}

# The CPU time of a process, all its threads, in ns: the run time the scheduler keeps per
# thread (schedstat's first field), far finer than stat's clock ticks.
cpu_ns() {
  cat "/proc/$1"/task/*/schedstat 2>/dev/null | awk '{ sum += $1 } END { printf "%.0f\n", sum }'
}

now_ns() { date +%s%N; }

# The minimal window manager of the end-to-end run, for the full-screen samples only (the
# other figures are taken without one, as before).
start_wm() {
  /usr/bin/python3 -B "$wm_script" >"$work/wm.log" 2>&1 &
  wm_pid=$!
  for _ in $(seq 100); do
    grep -q ready "$work/wm.log" 2>/dev/null && return 0
    sleep 0.05
  done
  echo "the window manager did not start: $(cat "$work/wm.log")" >&2
  return 1
}
stop_wm() {
  if [ -n "$wm_pid" ]; then
    kill -TERM "$wm_pid" 2>/dev/null || true
    wait "$wm_pid" 2>/dev/null || true
    wm_pid=
  fi
}

# Switches the running program to full screen with F10 (on its release, as the game acts)
# and checks that a screen-sized window shows: classic SDL maps one of its own, the layer
# has the window manager put its window over the screen.
enter_fullscreen() {
  local window
  window=$(xdotool search --sync --onlyvisible --name '^Orvandel$' | head -n 1)
  xdotool mousemove --window "$window" 300 20
  xdotool windowfocus "$window" 2>/dev/null || true
  xdotool key F10
  sleep 0.5
  local w
  for w in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
    xdotool getwindowgeometry "$w" 2>/dev/null | grep -q 'Geometry: 1024x768' && return 0
  done
  return 1
}

# The pids whose parent is $1, from /proc (field 4 of stat, after "pid (comm)").
children_of() {
  local stat
  for stat in /proc/[0-9]*/stat; do
    sed 's/^\([0-9]*\) .*) [A-Za-z] \([0-9]*\) .*/\1 \2/' "$stat" 2>/dev/null
  done | awk -v parent="$1" '$2 == parent { print $1 }'
}

# The title frame's pixels at first_pixel's sample points, once a program has settled.
declare -A title_pixels
capture_title() {
  local name=$1
  # shellcheck disable=SC2086  # the command holds the program and its argument
  title_pixels[$name]=$("$clock" capture ${title_command[$name]} 2>/dev/null) || true
  [ -n "${title_pixels[$name]}" ] || { echo "$name showed no title frame" >&2; exit 1; }
}

# One start-up: ms from the program's exec to its title frame on the screen, or nothing.
startup_ms() {
  local name=$1
  # shellcheck disable=SC2086
  timeout 30 "$clock" measure "${title_pixels[$name]}" ${title_command[$name]} 2>/dev/null || true
}

# Waits until the program that time ($1) runs shows its window on the screen, and prints the
# program's pid.
wait_first_frame() {
  local time_pid=$1 child
  for _ in $(seq 200); do
    child=$(children_of "$time_pid" | head -n 1)
    if [ -n "$child" ] && xdotool search --onlyvisible --name '^Orvandel$' >/dev/null 2>&1; then
      echo "$child"
      return 0
    fi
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

# One idle sample of a program on a screen (title, level or fullscreen, the title menu full
# screen): starts it, waits for its first frame (and leads the game into the level, or
# switches to full screen), then measures CPU over idle_seconds; prints
# "program%  xvfb%  peak_rss_kB", the CPU as % of one core.
idle_sample() {
  local name=$1 screen=$2
  local times=$work/time.txt command
  if [ "$screen" = level ]; then command=${level_command[$name]}; else command=${title_command[$name]}; fi
  rm -f "$times"
  # shellcheck disable=SC2086
  /usr/bin/time -v -o "$times" $command >/dev/null 2>&1 &
  local time_pid=$!
  local pid
  if ! pid=$(wait_first_frame "$time_pid"); then
    # The program (time's child) showed nothing: end it, time then reports and returns.
    local child
    for child in $(children_of "$time_pid"); do kill -TERM "$child" 2>/dev/null || true; done
    wait "$time_pid" 2>/dev/null || true
    echo "no first frame from $command" >&2
    echo "nan nan nan"
    return 0
  fi
  running_pid=$pid
  if [ "$name" = game ] && [ "$screen" = level ] && ! enter_level; then
    echo "the game did not reach level 1" >&2
  fi
  if [ "$screen" = fullscreen ] && ! enter_fullscreen; then
    echo "$name showed no full-screen window after F10" >&2
  fi
  sleep "$settle_seconds"
  local p0 x0 t0 p1 x1 t1
  p0=$(cpu_ns "$pid"); x0=$(cpu_ns "$xvfb_pid"); t0=$(now_ns)
  sleep "$idle_seconds"
  p1=$(cpu_ns "$pid"); x1=$(cpu_ns "$xvfb_pid"); t1=$(now_ns)
  kill -TERM "$pid" 2>/dev/null || true
  wait "$time_pid" 2>/dev/null || true
  running_pid=
  local rss
  rss=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$times")
  awk -v p=$((p1 - p0)) -v x=$((x1 - x0)) -v t=$((t1 - t0)) -v rss="$rss" \
    'BEGIN { printf "%.3f %.3f %s\n", 100 * p / t, 100 * x / t, rss }'
}

echo "Orvandel whole-process benchmark, $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "machine: $(nproc) CPUs usable ($(taskset -pc $$ | sed 's/.*: //')), $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo)"
echo "locale: LANG=${LANG:-} LC_ALL=${LC_ALL:-}; Xvfb $DISPLAY 1024x768x24; SDL_AUDIODRIVER=dummy"
sdl12=$(LD_LIBRARY_PATH=${LD_LIBRARY_PATH:-} ldd "$game" | awk '/libSDL-1\.2/ { print $3; exit }')
# shellcheck source=/dev/null
echo "stack: $(. /etc/os-release && echo "$PRETTY_NAME"); SDL 1.2: $(readlink -f "$sdl12")$(grep -qa 'libSDL2-2\.0\.so' "$sdl12" 2>/dev/null && echo " (the layer over SDL 2, which it opens at run time)")"
echo "load: $(cut -d' ' -f1-3 /proc/loadavg) (1, 5, 15 min) on $(nproc --all) CPUs"
echo "programs: game = ${game#"$build"/}; sound = bare_sound_loop (SDL video + audio, SDL_mixer, theme); video = bare_loop (SDL video only)"

# The sample pixels of each program's title frame; these runs also warm the file cache.
for name in "${programs[@]}" everything; do capture_title "$name"; done
if [ "${title_pixels[game]}" != "${title_pixels[sound]}" ] || [ "${title_pixels[game]}" != "${title_pixels[video]}" ]; then
  echo "warning: the programs' title frames differ at the sample points" >&2
fi

# Per batch, one line a figure: "figure game sound video".
results=$work/results.txt
: >"$results"
for batch in $(seq "$batches"); do
  # Start-ups in turns, the order rotating from run to run; "everything" is bare_sound_loop
  # starting SDL with a plain SDL_Init(SDL_INIT_EVERYTHING), the timer's thread before video.
  starters=(game sound video everything)
  for name in "${starters[@]}"; do : >"$work/startup-$name.txt"; done
  for run in $(seq "$runs"); do
    for k in 0 1 2 3; do
      name=${starters[$(((run + k) % 4))]}
      ms=$(startup_ms "$name")
      if [ -n "$ms" ]; then echo "$ms" >>"$work/startup-$name.txt"; else echo "no title frame from $name" >&2; fi
    done
  done
  echo "startup $(median <"$work/startup-game.txt") $(median <"$work/startup-sound.txt") $(median <"$work/startup-video.txt")" |
    awk '{ printf "%s %.2f %.2f %.2f\n", $1, $2, $3, $4 }' >>"$results"
  echo "startup-everything $(median <"$work/startup-game.txt") $(median <"$work/startup-everything.txt")" |
    awk '{ printf "%s %.2f %.2f\n", $1, $2, $3 }' >>"$results"
  for screen in title level fullscreen; do
    if [ "$screen" = fullscreen ]; then start_wm; fi
    declare -A cpu=() rss=()
    for k in 0 1 2; do
      name=${programs[$(((batch + k) % 3))]}
      read -r program_cpu xvfb_cpu peak < <(idle_sample "$name" "$screen")
      cpu[$name]=$(awk -v p="$program_cpu" -v x="$xvfb_cpu" 'BEGIN { printf "%.3f", p + x }')
      cpu[$name.program]=$program_cpu
      cpu[$name.xvfb]=$xvfb_cpu
      rss[$name]=$peak
    done
    {
      echo "cpu-$screen ${cpu[game]} ${cpu[sound]} ${cpu[video]}"
      echo "program-cpu-$screen ${cpu[game.program]} ${cpu[sound.program]} ${cpu[video.program]}"
      echo "xvfb-cpu-$screen ${cpu[game.xvfb]} ${cpu[sound.xvfb]} ${cpu[video.xvfb]}"
      echo "rss-$screen ${rss[game]} ${rss[sound]} ${rss[video]}"
    } >>"$results"
    if [ "$screen" = fullscreen ]; then stop_wm; fi
  done
  echo "batch $batch of $batches (game/sound/video): $(tail -n 14 "$results" | awk '!/^(program|xvfb|startup|rss-fullscreen)/ { printf "%s %s/%s/%s; ", $1, $2, $3, $4 }')" >&2
done
[ -z "${ORVANDEL_BENCH_RESULTS:-}" ] || cp "$results" "$ORVANDEL_BENCH_RESULTS"

# column 2 game, 3 sound, 4 video; "median (lowest-highest)" over the batches.
summary() {   # summary FIGURE COLUMN
  local format=%.2f
  case $1 in rss-*) format=%.0f ;; startup*) format=%.1f ;; esac
  read -r m lo hi < <(awk -v f="$1" -v c="$2" '$1 == f { print $c }' "$results" | spread "$format")
  printf '%s (%s-%s)' "$m" "$lo" "$hi"
}
ratio_spread() {   # ratio_spread FIGURE COLUMN COLUMN: the per-batch ratios' spread
  awk -v f="$1" -v a="$2" -v b="$3" '$1 == f && $b > 0 { printf "%.3f\n", $a / $b }' "$results" | spread
}

echo
echo "Medians of $batches batches (the batches' range in brackets); start-up: each batch's median of $runs runs;"
echo "idle CPU: % of one core over ${idle_seconds} s, the program and Xvfb; memory: peak RSS, kB"
printf '%-30s %24s %24s %24s %22s %22s\n' "figure" "game" "sound: bare + mixer" "video: bare floor" "game / sound" "game / video"
declare -A labels=([startup]="start-up to title frame, ms" [cpu-title]="idle CPU, title menu" [cpu-level]="idle CPU, level 1"
                   [program-cpu-title]="  of it the program" [program-cpu-level]="  of it the program"
                   [xvfb-cpu-title]="  of it Xvfb" [xvfb-cpu-level]="  of it Xvfb"
                   [cpu-fullscreen]="idle CPU, title full screen" [program-cpu-fullscreen]="  of it the program"
                   [xvfb-cpu-fullscreen]="  of it Xvfb" [rss-fullscreen]="peak RSS, title full screen"
                   [rss-title]="peak RSS, title menu" [rss-level]="peak RSS, level 1")
for figure in startup cpu-title program-cpu-title xvfb-cpu-title cpu-level program-cpu-level xvfb-cpu-level \
              cpu-fullscreen program-cpu-fullscreen xvfb-cpu-fullscreen rss-title rss-level rss-fullscreen; do
  read -r sm slo shi < <(ratio_spread "$figure" 2 3)
  read -r vm vlo vhi < <(ratio_spread "$figure" 2 4)
  printf '%-30s %24s %24s %24s %22s %22s\n' "${labels[$figure]}" "$(summary "$figure" 2)" "$(summary "$figure" 3)" \
    "$(summary "$figure" 4)" "$sm ($slo-$shi)" "$vm ($vlo-$vhi)"
done
read -r m lo hi < <(ratio_spread startup-everything 2 3)
echo "start-up of bare_sound_loop with a plain SDL_Init(SDL_INIT_EVERYTHING) (the timer's thread before video):" \
  "$(summary startup-everything 3) ms; game / it $m ($lo-$hi)"
read -r m lo hi < <(ratio_spread startup 3 4)
echo "what sound costs (sound / video): start-up $m ($lo-$hi)," \
  "idle CPU $(ratio_spread cpu-title 3 4 | awk '{ print $1 }') / $(ratio_spread cpu-level 3 4 | awk '{ print $1 }')," \
  "memory $(ratio_spread rss-title 3 4 | awk '{ print $1 }') / $(ratio_spread rss-level 3 4 | awk '{ print $1 }') (title / level)"

# The targets: the game against the bare program with the same libraries and theme, on the
# median of the batches' ratios.
echo
missed=0
target() {   # target LABEL FIGURE LIMIT
  local m lo hi verdict
  read -r m lo hi < <(ratio_spread "$2" 2 3)
  verdict=$(awk -v r="$m" -v t="$3" 'BEGIN { print (r != "nan" && r <= t) ? "pass" : "MISS" }')
  [ "$verdict" = pass ] || missed=$((missed + 1))
  printf '%-4s %-44s %6s  (batches %s-%s)  target <= %s\n' "$verdict" "$1 / bare with sound" "$m" "$lo" "$hi" "$3"
}
target "start-up to the title frame" startup 1.15
target "idle CPU, title menu" cpu-title 1.10
target "idle CPU, level 1" cpu-level 1.10
target "peak memory, title menu" rss-title 1.05
target "peak memory, level 1" rss-level 1.05
echo "$missed target(s) missed"
