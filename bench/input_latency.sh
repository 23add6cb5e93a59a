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

repo=$(cd "$here/.." && pwd)
# shellcheck source=scripts/xvfb.sh
. "$repo/scripts/xvfb.sh"
trap stop_xvfb EXIT
start_xvfb /dev/null
xset r off
"$python" -B "$here/input_latency.py" "$build"
