# shellcheck shell=bash
# A private Xvfb for the scripts that need a real X display (the end-to-end run, the package
# test, the benchmarks). Sourced, not run:
#
#   start_xvfb LOG [XVFB-ARGUMENT...]   starts Xvfb with a 1024x768x24 screen, waits until it
#                                       takes clients, sets xvfb_pid and exports DISPLAY;
#                                       returns 1, its log on stderr, when it does not start
#   stop_xvfb                           ends it; safe to call when none was started
#
# -displayfd: the server picks a display number that no other server holds and writes it
# once it takes clients. That skips numbers held only as an abstract socket too, as by an X
# server in a chroot, which has its own /tmp but shares the machine's network name space.
# -noreset: without it the server resets whenever its last client leaves, and a program
# connecting at that moment is refused.

xvfb_pid=

start_xvfb() {
  local log=$1 number_file number=
  shift
  number_file=$(mktemp) || return 1
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset "$@" 3>"$number_file" >"$log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 300); do
    number=$(sed -n '1{/^[0-9][0-9]*$/p}' "$number_file")
    [ -n "$number" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.05
  done
  rm -f "$number_file"
  if [ -z "$number" ]; then
    echo "Xvfb did not start; its log:" >&2
    cat "$log" >&2
    stop_xvfb
    return 1
  fi
  export DISPLAY=":$number"
}

# SIGTERM lets Xvfb remove its socket and lock; a killed one leaves the number looking taken.
stop_xvfb() {
  if [ -n "$xvfb_pid" ]; then
    kill -TERM "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
  fi
  return 0
}
