#!/usr/bin/env bash
# Replays picture inputs under valgrind: fuzz/replay_memcheck.sh <plain fuzz build folder> <input folder>...
#
# The image library is not instrumented, so AddressSanitizer does not see it read memory it
# never set; valgrind does. Build the fuzz targets without the sanitizers and with DWARF 4
# (valgrind reads no newer debug information from clang):
#   cmake -B build-fuzz-plain -DCMAKE_CXX_COMPILER=clang++ -DORVANDEL_FUZZ=ON -DCMAKE_CXX_FLAGS=-gdwarf-4
# then give the folders of inputs to replay: the seeds in fuzz/corpus/picture, or the inputs
# a longer fuzzing run kept. Fails on the first valgrind error, and names the input.
set -uo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 <plain fuzz build folder> <input folder>..." >&2
  exit 2
fi
binary="$1/fuzz/picture_fuzzer"
shift
if [ ! -x "$binary" ]; then
  echo "replay: $binary is missing" >&2
  exit 2
fi
export SDL_VIDEODRIVER=dummy
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# One valgrind run for all inputs, which libFuzzer runs one after another.
mapfile -t inputs < <(find "$@" -type f | sort)
if ! valgrind -q --error-exitcode=9 "$binary" "${inputs[@]}" >"$log" 2>&1; then
  grep -E "Running:|==[0-9]+== [A-Z]" "$log" | grep -B1 -E "==[0-9]+== [A-Z]" | head -20 >&2
  echo "replay: valgrind found errors" >&2
  exit 1
fi
echo "replay: ${#inputs[@]} inputs clean under valgrind"
