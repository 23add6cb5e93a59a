#!/usr/bin/env bash
# Runs fuzz targets for a bounded time from the seed corpus:
#
#   fuzz/run.sh <fuzz build folder> [seconds per target [target...]]
#
# The seconds default to $ORVANDEL_FUZZ_SECONDS, or 60; the targets to all of them (level,
# level_verdict, link, image, picture, sound), which CTest runs one a test.
#
# Fails when a target finds a crash, a sanitizer report, a leak or a timeout; the input that
# did it is kept as <build>/fuzz/findings/<target>/crash-... (or leak-, timeout-), to become a
# fixture of tests/robustness. Inputs the fuzzer finds on the way go to a scratch folder, so
# the seed corpus in the repo stays as it is.
set -uo pipefail
if [ $# -lt 1 ]; then
  echo "usage: $0 <fuzz build folder> [seconds per target [target...]]" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
seconds=${2:-${ORVANDEL_FUZZ_SECONDS:-60}}
[[ "$seconds" =~ ^[1-9][0-9]*$ ]] || { echo "fuzz: seconds per target must be a whole number above 0, not '$seconds'" >&2; exit 2; }
targets=(level level_verdict link image picture sound)
if [ $# -gt 2 ]; then
  targets=("${@:3}")
fi
here=$(cd "$(dirname "$0")" && pwd)

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=1"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}print_stacktrace=1:halt_on_error=1"

status=0
for target in "${targets[@]}"; do
  binary="$build/fuzz/${target}_fuzzer"
  if [ ! -x "$binary" ]; then
    echo "fuzz: $binary is missing: configure with -DCMAKE_CXX_COMPILER=clang++ -DORVANDEL_FUZZ=ON and build" >&2
    status=1
    continue
  fi
  findings="$build/fuzz/findings/$target"
  scratch=$(mktemp -d)
  mkdir -p "$findings"
  echo "fuzz: $target for ${seconds} s"
  # Level files: only the first 768 bytes are ever read, a little more shows that.
  # Pictures: enough for a header, a palette and a few rows.
  # Sounds: a WAV header with some samples, or a few MPEG frames.
  case $target in
    level) max_len=2048 ;;
    level_verdict) max_len=4096 ;;   # a level with CR LF is 216 bytes; more shows the cap of problems
    link) max_len=512 ;;   # a pack of nine mazes is 446 bytes
    image) max_len=8192 ;;
    picture) max_len=8192 ;;   # a recipe: header fields, then the bytes of the pixels
    sound) max_len=16384 ;;
  esac
  if ! "$binary" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 -max_len="$max_len" \
      -print_final_stats=1 -artifact_prefix="$findings/" "$scratch" "$here/corpus/$target" \
      >"$findings/log.txt" 2>&1; then
    status=1
    echo "fuzz: $target FAILED; the log and the input are in $findings" >&2
    grep -E "ERROR|SUMMARY|fuzzer:|Test unit written" "$findings/log.txt" | head -20 >&2
  else
    grep -E "^stat::number_of_executed_units|^stat::peak_rss_mb" "$findings/log.txt"
  fi
  rm -rf "$scratch"
done
exit $status
