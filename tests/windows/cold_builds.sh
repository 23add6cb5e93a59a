#!/usr/bin/env bash
# Four cold builds of the Windows libraries at once, each with all the processors' jobs and
# an empty cache of its own: scripts/windows-libs.sh must not race with itself (inside one
# make -jN) nor with another run (shared temporaries, a shared Wine prefix). Too long for
# every test run; run it by hand after a change to the library build:
#
#   tests/windows/cold_builds.sh [RUNS]
#
# RUNS is how many builds start at once (default 4). Each run's log, result and time are
# reported; the status is 0 only when every run built the libraries (a stripped DLL of each
# library, the pkg-config files and the notices). The caches go with the temporary folder.
# ORVANDEL_DEPS is passed on as scripts/windows-libs.sh reads it.
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
runs=${1:-4}
case "$runs" in '' | *[!0-9]*) echo "usage: $0 [RUNS]" >&2; exit 2 ;; esac
jobs=$(nproc)
tmp=$(mktemp -d "${TMPDIR:-/tmp}/orvandel-cold-builds.XXXXXX")
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill -- "-$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# What a built prefix must hold.
built() {   # built PREFIX
  local dll
  for dll in SDL SDL_mixer SDL_image libmpg123-0 libsyn123-0 libout123-0; do
    [ -f "$1/bin/$dll.dll" ] || { echo "no $dll.dll"; return 1; }
    if x86_64-w64-mingw32-objdump -h "$1/bin/$dll.dll" | grep -q '\.debug_'; then
      echo "$dll.dll keeps debug sections"
      return 1
    fi
  done
  local pc
  for pc in sdl SDL_mixer SDL_image libmpg123; do
    [ -f "$1/lib/pkgconfig/$pc.pc" ] || { echo "no $pc.pc"; return 1; }
  done
  local notice
  for notice in SDL-1.2 SDL_mixer-1.2 SDL_image-1.2 mpg123 winpthreads gcc-runtime sources; do
    [ -s "$1/licences/$notice.txt" ] || { echo "no licences/$notice.txt"; return 1; }
  done
}

echo "cold builds: $runs runs of scripts/windows-libs.sh at once, $jobs jobs each"
start=$SECONDS
set -m   # each run in a process group of its own, so that an interrupt ends its makes too
for i in $(seq "$runs"); do
  mkdir -p "$tmp/$i"
  (
    began=$SECONDS
    ORVANDEL_WINDOWS_CACHE=$tmp/$i/cache ORVANDEL_JOBS=$jobs "$here/scripts/windows-libs.sh" \
      >"$tmp/$i/out" 2>"$tmp/$i/log"
    echo "$? $((SECONDS - began))" >"$tmp/$i/result"
  ) &
  pids+=("$!")
done
wait "${pids[@]}"
pids=()
set +m

failed=0
for i in $(seq "$runs"); do
  status=missing took="?"
  [ -f "$tmp/$i/result" ] && read -r status took <"$tmp/$i/result"
  prefix=$(tail -n 1 "$tmp/$i/out")
  why=
  if [ "$status" != 0 ]; then
    why="status $status"
  elif [ "$prefix" != "$tmp/$i/cache/prefix" ]; then
    why="the last line is '$prefix', not the prefix"
  else
    why=$(built "$prefix") || true
  fi
  if [ -z "$why" ]; then
    echo "ok   - run $i built the libraries in $took s"
  else
    failed=$((failed + 1))
    echo "FAIL - run $i ($why) after $took s; its log:"
    tail -n 30 "$tmp/$i/log" | sed 's/^/     | /'
  fi
done
echo "cold builds: $((runs - failed)) of $runs built, $((SECONDS - start)) s in all on $jobs processors"
[ "$failed" -eq 0 ]
