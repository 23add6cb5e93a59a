#!/usr/bin/env bash
# Input latency of the real game under a private Xvfb at 125, 500 and 1000 Hz (see input_latency.py).
#
# usage: bench/input_latency.sh BUILD_DIR
#   BUILD_DIR holds orvandel and Data/. ORVANDEL_BENCH_LATENCY_STOPS: stops per rate (15).
#   Prints a line per rate and whether the target of 2 frames (25 ms) is met; exit status 0 when it is.
set -euo pipefail

if [ $# -ne 1 ] || [ ! -x "$1/orvandel" ]; then
  echo "usage: $0 BUILD_DIR (holding orvandel and Data)" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
[ -f "$build/layout.json" ] || { echo "no $build/layout.json (the build generates it)" >&2; exit 1; }
export ORVANDEL_LAYOUT="$build/layout.json"   # the screens' layout, read by tests/e2e/layout.py
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
python=/usr/bin/python3   # Debian's python3-xlib is installed for the system interpreter
for tool in Xvfb xdotool xset; do
  command -v "$tool" >/dev/null || { echo "missing tool: $tool (packages xvfb, xdotool, x11-xserver-utils)" >&2; exit 2; }
done

display=""
for n in $(seq 200 299); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=$n; break; fi
done
[ -n "$display" ] || { echo "no free X display number" >&2; exit 2; }
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb_pid=$!
# SIGTERM lets Xvfb remove its socket and lock, so the display number is free again.
trap 'kill -TERM "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  [ -e "/tmp/.X11-unix/X$display" ] && break
  sleep 0.05
done
export DISPLAY=":$display"
for _ in $(seq 50); do xset r off 2>/dev/null && break; sleep 0.1; done
"$python" -B "$here/input_latency.py" "$build"
