#!/bin/bash
# End-to-end run: the built game in a private Xvfb, played by script, judged by pixels.
#
#   tests/e2e/run_e2e.sh BUILD_DIR [--update-docs]
#
# BUILD_DIR holds `orvandel` and its generated `Data`; the game runs there, as the README's
# run command starts it. Screenshots, the film of the play (play.gif) and the game's logs
# go to $ORVANDEL_E2E_SHOTS, or BUILD_DIR/e2e-shots. --update-docs also copies a chosen
# few into docs/screenshots/ for the README. ORVANDEL_E2E_ONLY=name,name runs only those
# scenarios (scenarios.txt lists them; "editor" is the maze editor's run), as CTest runs
# them one a test. ORVANDEL_E2E_DISPLAY=:N plays on that X display (CTest's shared Xvfb,
# tests/e2e/xvfb_fixture.sh) instead of a private Xvfb started here.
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

fail() { echo "e2e: $*" >&2; exit 1; }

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
{ [ -x "$python" ] && "$python" -c 'import Xlib'; } 2>/dev/null || fail "missing python3-xlib for $python"

shots=${ORVANDEL_E2E_SHOTS:-$build/e2e-shots}
mkdir -p "$shots" || fail "cannot create $shots"
shots=$(cd "$shots" && pwd)
rm -f "$shots"/FAILED-*.ppm "$shots"/game-*.log   # leftovers of an earlier run

# shellcheck source=scripts/xvfb.sh
. "$repo/scripts/xvfb.sh"
driver_pid=""
# shellcheck disable=SC2317  # called by the trap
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

if [ -n "${ORVANDEL_E2E_DISPLAY:-}" ]; then
  export DISPLAY=$ORVANDEL_E2E_DISPLAY
else
  start_xvfb "$shots/xvfb.log" || fail "Xvfb did not start"
fi
xset r off || fail "xset r off failed on $DISPLAY"   # a held key sends one press

cd "$here" || exit 1
# The game's scenarios, unless ORVANDEL_E2E_ONLY names the editor alone (e2e.py refuses names
# it does not know).
only=",${ORVANDEL_E2E_ONLY:-},"
status=0
if [ "$only" != ",editor," ]; then
  "$python" -B "$here/e2e.py" "$build" "$shots" "${docs[@]}" &
  driver_pid=$!
  wait "$driver_pid" || status=1
  driver_pid=""
fi
# The maze editor in the same display, when the build has it and ORVANDEL_E2E_ONLY leaves it
# in; asked for by name, it must be there.
if [[ "$only" == *,editor,* ]] && [ ! -x "$build/orvandel-editor" ]; then
  fail "no editor binary $build/orvandel-editor (build first)"
fi
if [ -x "$build/orvandel-editor" ] && { [ "$only" = ",," ] || [[ "$only" == *,editor,* ]]; }; then
  "$python" -B "$here/editor_e2e.py" "$build" "$shots" "${docs[@]}" &
  driver_pid=$!
  wait "$driver_pid" || status=1
  driver_pid=""
fi
exit "$status"
