#!/usr/bin/env bash
# The whole-process bench (startup.sh) and the input latency (input_latency.sh) on every SDL 1.2
# stack this machine offers, and the layer's figures against the classic library's:
#
#   host     this machine's own SDL 1.2 (on Debian 12 the classic library), the build BUILD_DIR;
#   layer12  the same build on Debian 12's SDL 1.2 layer over SDL 2 (package libsdl1.2-compat,
#            installed beside the classic library), through LD_LIBRARY_PATH;
#   trixie   Debian 13, whose SDL 1.2 is the layer over SDL 2, inside the root that CI keeps
#            (.ci/run makes it); a copy of this checkout is built there, and kept between runs.
#
# usage: bench/stacks.sh BUILD_DIR   (as root: chroot and mounts, for the trixie stack)
# Settings (environment): ORVANDEL_BENCH_STACKS, the stacks to run ("host layer12 trixie");
# ORVANDEL_BENCH_PARTS, what to run on each ("startup latency"); ORVANDEL_CI_CACHE and
# ORVANDEL_CI_RELEASE, where the root is, as for .ci/run; every ORVANDEL_BENCH_* setting of
# startup.sh and input_latency.sh goes to both on every stack (ORVANDEL_BENCH_CPUS pins each).
# Ends with the layer's ratios to the host's classic library, from the medians of the batches,
# and a pass or miss line for each of the layer's targets.
set -uo pipefail

if [ $# -ne 1 ] || [ ! -x "$1/orvandel" ]; then
  echo "usage: $0 BUILD_DIR (a build of the game with the bench, configured with -DCMAKE_BUILD_TYPE=Release)" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
stacks=${ORVANDEL_BENCH_STACKS:-host layer12 trixie}
parts=${ORVANDEL_BENCH_PARTS:-startup latency}
cache=${ORVANDEL_CI_CACHE:-/var/cache/orvandel-ci}
release=${ORVANDEL_CI_RELEASE:-trixie}
root="$cache/$release-root"
layer12_dir=/usr/lib/x86_64-linux-gnu/sdl12-compat   # where Debian 12's libsdl1.2-compat installs
inside=/mnt/orvandel-bench                           # the checkout's copy inside the root
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

say() { echo "stacks: $*"; }

# The bench settings, passed by name into the root's clean environment.
bench_settings=()
while IFS='=' read -r name _; do
  case "$name" in ORVANDEL_BENCH_STACKS | ORVANDEL_BENCH_PARTS) ;; ORVANDEL_BENCH_*) bench_settings+=("$name=${!name}") ;; esac
done < <(env)

# run_parts STACK BUILD [ENV...]: startup.sh and input_latency.sh of this checkout, on this machine.
run_parts() {
  local stack=$1 dir=$2
  shift 2
  local part
  for part in $parts; do
    case "$part" in
      startup) env "$@" ORVANDEL_BENCH_RESULTS="$out/$stack.results" "$repo/bench/startup.sh" "$dir" ;;
      latency) env "$@" ${ORVANDEL_BENCH_CPUS:+taskset -c "$ORVANDEL_BENCH_CPUS"} "$repo/bench/input_latency.sh" "$dir" ;;
      *) echo "unknown part '$part' (startup, latency)" >&2; return 2 ;;
    esac
  done
}

# The same inside the root: a copy of the checkout (its files, not its build folders) built
# there, in a mount name space of its own so that the root's mounts vanish with the run.
run_in_root() {
  if [ ! -x "$root/usr/bin/apt-get" ]; then
    echo "no Debian $release root at $root: make it with ORVANDEL_CI_STACKS=root .ci/run" >&2
    return 1
  fi
  # Shared, as CI's runs in the root take it: CI does not remake the root under this run.
  exec 9>"$cache/$release-root.lock" && flock -s 9 || return 1
  mkdir -p "$root$inside" || return 1
  (cd "$repo" && git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf -) |
    tar -xf - -C "$root$inside" || return 1
  local script
  script=$(cat <<EOF
set -u
cd $inside
bash scripts/setup.sh >/tmp/orvandel-bench-setup.log 2>&1 || { cat /tmp/orvandel-bench-setup.log; exit 1; }
ls /usr/lib/x86_64-linux-gnu/libGLX_mesa.so.0 >/dev/null 2>&1 ||
  echo "note: no desktop GL stack (libgl1 libegl1 libglx-mesa0 libgl1-mesa-dri) in the root: SDL 2 then falls back to its software renderer by itself"
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DORVANDEL_TESTS=OFF -DORVANDEL_FUZZ=OFF >/tmp/orvandel-bench-build.log 2>&1 &&
  cmake --build build-bench -j4 >>/tmp/orvandel-bench-build.log 2>&1 || { tail -n 30 /tmp/orvandel-bench-build.log; exit 1; }
for part in $parts; do
  case \$part in
    startup) ORVANDEL_BENCH_RESULTS=/tmp/orvandel-bench.results bench/startup.sh build-bench ;;
    latency) \${ORVANDEL_BENCH_CPUS:+taskset -c "\$ORVANDEL_BENCH_CPUS"} bench/input_latency.sh build-bench ;;
  esac
done
EOF
)
  # shellcheck disable=SC2016  # the inner shell expands these
  unshare --mount --propagation private bash -c '
    root=$1; shift
    mount -t proc proc "$root/proc" && mount -t sysfs sysfs "$root/sys" && mount --bind /dev "$root/dev" &&
      mount --bind /dev/pts "$root/dev/pts" || exit 1
    exec chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
      HOME=/root LANG="${LANG:-C.UTF-8}" TERM=dumb "$@"' _ "$root" "${bench_settings[@]}" bash -c "$script"
  local status=$?
  cp "$root/tmp/orvandel-bench.results" "$out/trixie.results" 2>/dev/null
  return $status
}

for stack in $stacks; do
  echo
  case "$stack" in
    host)
      say "=== $(. /etc/os-release && echo "$PRETTY_NAME"), this machine's SDL 1.2"
      run_parts host "$build"
      ;;
    layer12)
      if [ ! -e "$layer12_dir/libSDL-1.2.so.0" ]; then
        say "=== layer12 skipped: no $layer12_dir (package libsdl1.2-compat, Debian 12)"
        continue
      fi
      say "=== the SDL 1.2 layer of Debian 12 (libsdl1.2-compat) under the same build"
      run_parts layer12 "$build" LD_LIBRARY_PATH="$layer12_dir"
      ;;
    trixie)
      say "=== Debian $release in $root"
      run_in_root
      ;;
    *)
      echo "unknown stack '$stack' (host, layer12, trixie)" >&2
      exit 2
      ;;
  esac
done

# The layer against the classic library: each figure's median over the batches, the game's
# and the bare programs' alike, over the host's; the targets hold the game's.
[ -f "$out/host.results" ] || exit 0
median_of() {   # median_of FILE FIGURE COLUMN
  awk -v f="$2" -v c="$3" '$1 == f { print $c }' "$1" | sort -g |
    awk '{ v[NR] = $1 } END { if (NR == 0) print "nan"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
for stack in layer12 trixie; do
  [ -f "$out/$stack.results" ] || continue
  echo
  echo "$stack over the host's classic SDL 1.2 (medians of the batches; game, bare with sound, video-only floor):"
  missed=0
  for row in "startup start-up 1.5" "cpu-title idle-CPU-title 1.3" "cpu-level idle-CPU-level-1 1.3" \
             "cpu-fullscreen idle-CPU-full-screen -" "rss-title memory-title 1.3" "rss-level memory-level-1 1.3"; do
    read -r figure label limit <<<"$row"
    ratios=()
    for column in 2 3 4; do
      ratios+=("$(awk -v a="$(median_of "$out/$stack.results" "$figure" "$column")" \
        -v b="$(median_of "$out/host.results" "$figure" "$column")" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "nan" }')")
    done
    verdict=" "
    if [ "$limit" != - ]; then
      verdict=$(awk -v r="${ratios[0]}" -v t="$limit" 'BEGIN { print (r != "nan" && r <= t) ? "pass" : "MISS" }')
      [ "$verdict" = pass ] || missed=$((missed + 1))
    fi
    printf '%-4s %-24s game %6s  sound %6s  video %6s  %s\n' "$verdict" "${label//-/ }" "${ratios[@]}" \
      "$([ "$limit" = - ] && echo "(no target)" || echo "target <= $limit")"
  done
  echo "$stack: $missed of the layer's target(s) against the classic library missed"
done
