#!/usr/bin/env bash
# One Xvfb shared by the end-to-end tests of a CTest run (the fixture `xvfb`):
#
#   tests/e2e/xvfb_fixture.sh start STATE_DIR      starts it; its pid, display and log in STATE_DIR
#   tests/e2e/xvfb_fixture.sh run STATE_DIR CMD... runs CMD with ORVANDEL_E2E_DISPLAY and DISPLAY
#                                                  set to that display
#   tests/e2e/xvfb_fixture.sh stop STATE_DIR       ends it (nothing to do when none is running)
#
# The server outlives `start`: its output goes to the log, so the test runner, which waits
# for the test's own output to close, is not held by it.
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)

usage() { echo "usage: $0 start|run|stop STATE_DIR [COMMAND...]" >&2; exit 2; }
[ $# -ge 2 ] || usage
action=$1
state=$2
shift 2

running_pid() {   # the pid in STATE_DIR when that process is still an Xvfb
  local pid
  pid=$(cat "$state/xvfb.pid" 2>/dev/null) || return 1
  [[ "$pid" =~ ^[0-9]+$ ]] || return 1
  [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = Xvfb ] || return 1
  echo "$pid"
}

case $action in
  start)
    command -v Xvfb >/dev/null || { echo "xvfb: missing Xvfb (see .ci/packages.txt)" >&2; exit 1; }
    mkdir -p "$state" || exit 1
    if pid=$(running_pid); then   # left over from a run that was cut off
      kill -TERM "$pid" 2>/dev/null
    fi
    rm -f "$state/xvfb.pid" "$state/xvfb.display"
    # shellcheck source=scripts/xvfb.sh
    . "$repo/scripts/xvfb.sh"
    start_xvfb "$state/xvfb.log" </dev/null || exit 1
    echo "$xvfb_pid" >"$state/xvfb.pid"
    echo "$DISPLAY" >"$state/xvfb.display"
    echo "xvfb: $DISPLAY (pid $xvfb_pid)"
    ;;
  run)
    [ $# -ge 1 ] || usage
    running_pid >/dev/null || { echo "xvfb: no Xvfb running for $state (the fixture's start failed?)" >&2; exit 1; }
    ORVANDEL_E2E_DISPLAY=$(cat "$state/xvfb.display") || exit 1
    export ORVANDEL_E2E_DISPLAY DISPLAY=$ORVANDEL_E2E_DISPLAY
    exec "$@"
    ;;
  stop)
    if pid=$(running_pid); then
      kill -TERM "$pid"
      for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
      done
    fi
    rm -f "$state/xvfb.pid" "$state/xvfb.display"
    ;;
  *) usage ;;
esac
