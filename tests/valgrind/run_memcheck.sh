#!/usr/bin/env bash
# Valgrind memcheck of a scripted whole game and of the bad-content tables: tests/valgrind/run_memcheck.sh <build folder>.
#
# It runs the robustness test binary of a build (not an ASan one) under memcheck, in two
# processes side by side, and the shell tests' refused full-screen switches in a third:
#   whole_game   the real title menu, mode menu, opening show, a level with a crash and its goal,
#                the ending show and back, with the real mixer playing every sound
#                (WholeGame.ThroughEveryScreenWithTheRealMixer); leaks are checked at its exit;
#   bad_content  every bad picture, slide, level and Data fixture through the real screens,
#                and the pictures, slide, level and effect that are each read from one open;
#   floods       a close request and the exit button behind a click flood through SDL's
#                bounded queue, on the real title menu (the screens tests' Floods).
# It fails on any invalid read or write, any use of an uninitialised value, and any block
# definitely lost. The ten images the game never frees stay reachable and are no leak.
#
# The harness binary rather than the game under Xvfb: it runs the same code from init_system
# and load_assets through run_main_menu, but with scripted input instead of xdotool timing,
# with SDL's dummy drivers instead of X11 and ALSA (whose own start-up noise would need a
# long suppression list and would hide ours), and it reaches the bad content, which a game
# started by hand never loads. The real binary in a real window is the end-to-end run's job.
set -uo pipefail
if [ $# -ne 1 ]; then
  echo "usage: $0 <build folder>" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
binary="$build/tests/robustness_tests"
if ! command -v valgrind >/dev/null; then
  echo "memcheck: valgrind is missing (Debian package valgrind)" >&2
  exit 1
fi
if [ ! -x "$binary" ]; then
  echo "memcheck: $binary is missing: build the tests first" >&2
  exit 1
fi
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
logs="$build/valgrind"
mkdir -p "$logs"

memcheck() {   # memcheck NAME GTEST-FILTER [TEST BINARY]
  (cd "$build" && valgrind --error-exitcode=99 --num-callers=40 --leak-check=full \
    --show-leak-kinds=definite --errors-for-leak-kinds=definite --log-file="$logs/$1.valgrind.txt" \
    "${3:-$binary}" --gtest_filter="$2" >"$logs/$1.test.txt" 2>&1)
}

declare -A pid
memcheck whole_game 'WholeGame.*' &
pid[whole_game]=$!
memcheck bad_content 'Robustness/BadImage.*:Robustness/BadSlide.*:Robustness/BadLevel.*:DataFolder.*:OpenedOnce.*' &
pid[bad_content]=$!
memcheck refused_switch 'Cases/RefusedSwitch.*' "$build/tests/shell_tests" &
pid[refused_switch]=$!
memcheck floods 'Floods/*' "$build/tests/screens_tests" &
pid[floods]=$!

status=0
for run in whole_game bad_content refused_switch floods; do
  if wait "${pid[$run]}"; then
    echo "memcheck: $run clean ($(grep -c '^\[       OK \]' "$logs/$run.test.txt") tests)"
  else
    status=1
    echo "memcheck: $run FAILED; see $logs/$run.valgrind.txt and $logs/$run.test.txt" >&2
    grep -E "Invalid|uninitialised|definitely lost|ERROR SUMMARY|FAILED" "$logs/$run.valgrind.txt" "$logs/$run.test.txt" | head -20 >&2
  fi
done
exit $status
