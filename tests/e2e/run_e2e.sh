#!/bin/bash
# End-to-end run: the built game in a private Xvfb, played by script, judged by pixels.
#
#   tests/e2e/run_e2e.sh BUILD_DIR [--update-docs]
#
# BUILD_DIR holds `orvandel` and its generated `Data`; the game runs there, as the README's
# run command starts it. Screenshots, the film of the play (play.gif) and the game's logs
# go to $ORVANDEL_E2E_SHOTS, or BUILD_DIR/e2e-shots. --update-docs also copies a chosen
# few into docs/screenshots/ for the README. ORVANDEL_E2E_ONLY=name,name runs only those
# scenarios of e2e.py (play_through, full_screen, ...), for work on one of them.
set -u

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)

usage() { echo "usage: $0 BUILD_DIR [--update-docs]" >&2; exit 2; }
[ $# -ge 1 ] || usage
build=$1
docs=()
if [ $# -ge 2 ]; then
  [ "$2" = "--update-docs" ] || usage
  docs=("$repo/docs/screenshots")
fi

fail() { echo "e2e: $*" >&2; echo "e2e: 0 passed, 1 failed"; exit 1; }

[ -d "$build" ] || fail "no build folder $build"
build=$(cd "$build" && pwd)
[ -x "$build/orvandel" ] || fail "no game binary $build/orvandel (build first)"
[ -d "$build/Data" ] || fail "no $build/Data (the build generates it)"
[ -f "$build/layout.json" ] || fail "no $build/layout.json (the build generates it)"
export ORVANDEL_LAYOUT="$build/layout.json"   # the screens' layout, read by layout.py

python=/usr/bin/python3   # Debian's python3-xlib is installed for the system interpreter
for tool in Xvfb xdotool xset xwd convert identify; do
  command -v "$tool" >/dev/null || fail "missing $tool (see .ci/packages.txt)"
done
[ -x "$python" ] && "$python" -c 'import Xlib' 2>/dev/null || fail "missing python3-xlib for $python"

shots=${ORVANDEL_E2E_SHOTS:-$build/e2e-shots}
mkdir -p "$shots" || fail "cannot create $shots"
shots=$(cd "$shots" && pwd)
rm -f "$shots"/FAILED-*.ppm "$shots"/game-*.log   # leftovers of an earlier run

# A display number that nobody uses: no socket, no lock file, and no abstract socket. The
# abstract ones are shared by the whole machine, also with X servers run in another root
# (a chroot has its own /tmp but not its own network name space); /proc/net/unix lists them.
display=""
abstract=$(grep -o '@/tmp/.X11-unix/X[0-9]*' /proc/net/unix 2>/dev/null)
for n in $(seq 90 199); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ] &&
    ! grep -qx "@/tmp/.X11-unix/X$n" <<<"$abstract"; then
    display=$n
    break
  fi
done
[ -n "$display" ] || fail "no free X display number"

Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp -noreset >"$shots/xvfb.log" 2>&1 &
xvfb_pid=$!
stop_xvfb() {
  # SIGTERM lets Xvfb remove its socket and lock; a killed one leaves the number looking taken
  kill -TERM "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null
}
driver_pid=""
stop_all() {
  # the driver stops the games it started, then Xvfb goes
  if [ -n "$driver_pid" ]; then
    kill -TERM "$driver_pid" 2>/dev/null
    wait "$driver_pid" 2>/dev/null
  fi
  stop_xvfb
}
trap stop_all EXIT
trap 'exit 130' INT TERM

for _ in $(seq 100); do
  [ -e "/tmp/.X11-unix/X$display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb :$display did not start: $(cat "$shots/xvfb.log")"
  sleep 0.05
done
export DISPLAY=":$display"
# a held key sends one press; the first tries may come before the server takes clients
for _ in $(seq 50); do
  xset r off 2>/dev/null && break
  sleep 0.1
done
xset r off || fail "xset r off failed on $DISPLAY"

cd "$here" || exit 1
"$python" -B "$here/e2e.py" "$build" "$shots" "${docs[@]}" &
driver_pid=$!
wait "$driver_pid"
status=$?
driver_pid=""
exit "$status"
