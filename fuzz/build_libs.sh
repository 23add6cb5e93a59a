#!/usr/bin/env bash
# Builds SDL 1.2, SDL_image 1.2, SDL_mixer 1.2 and libmpg123 instrumented for the fuzzers, into a kept cache.
#
#   fuzz/build_libs.sh     prints the install prefix as the last line of its output: give it to
#                          the fuzz build as -DORVANDEL_FUZZ_LIBS_PREFIX=<prefix>
#
# The libraries are compiled with clang -fsanitize=fuzzer-no-link,address, so that libFuzzer
# sees their branches and AddressSanitizer their memory: SDL with its dummy video and its dummy
# and disk audio drivers only, SDL_image with BMP and TGA, SDL_mixer with WAV (the game's theme
# goes to libmpg123 itself), libmpg123 and libsyn123 with the generic FPU decoder. Static
# libraries, so that nothing of the system's builds gets in at run time.
#
# Sources: Debian's source packages of this machine's release (or of Debian 12, where this
# release has none), fetched by apt-get through a private apt state (deb-src entries with the
# URIs, suites and components of this machine's own deb entries; nothing under /etc/apt
# changes), and SDL_image 1.2, whose tarballs the mirror does not serve, from a folder of
# source archives, checked against its SHA-256.
#
# A build is kept under a name made of the release, the clang version and this script's own
# checksum; its stamp makes every later run print the prefix at once, without the network.
# Changing this script, the compiler or the release builds anew.
#
# Settings (environment):
#   ORVANDEL_FUZZ_LIBS_CACHE  where the builds are kept
#                             (default ${XDG_CACHE_HOME:-$HOME/.cache}/orvandel/fuzz-libs)
#   ORVANDEL_DEPS             the folder of source archives (default ../shared/deps beside the clone,
#                             or beside the main checkout when the clone is a linked worktree)
#   ORVANDEL_JOBS             parallel jobs (default: the number of processors)
#   ORVANDEL_FUZZ_LIBS_FALLBACK  the release whose source packages stand in for those that this
#                             release lacks or the mirror does not serve (default bookworm)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
script="$here/fuzz/build_libs.sh"
cache=${ORVANDEL_FUZZ_LIBS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/orvandel/fuzz-libs}
deps=${ORVANDEL_DEPS:-$here/../shared/deps}
# In a linked worktree, the folder beside the main checkout serves as well.
if [ -z "${ORVANDEL_DEPS:-}" ] && [ ! -d "$deps" ] && common=$(git -C "$here" rev-parse --path-format=absolute --git-common-dir 2>/dev/null); then
  deps="$(dirname "$common")/../shared/deps"
fi
jobs=${ORVANDEL_JOBS:-$(nproc)}

debian_sources=(libsdl1.2 sdl-mixer1.2 mpg123)
sdl_image_archive=SDL_image-1.2-2ffb2e3e1eba.tar.xz
sdl_image_sha256=6473024ea1604feca82f73b31b9d3bf4a4e56fa4d83f8b14d74553d8f66590c0
instrument="-fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer"
unused_days=30   # a kept build unused this long goes when another one is made

say() { echo "fuzz libs: $*" >&2; }
fail() {
  say "$*"
  exit 1
}

for tool in clang apt-get dpkg-source make sha256sum flock; do
  command -v "$tool" >/dev/null || fail "$tool not found (see .ci/packages.txt)"
done
# shellcheck source=/dev/null
release=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
[ -n "$release" ] || fail "cannot tell the Debian release from /etc/os-release"
clang_version=$(clang -dumpversion)
recipe=$({ cat "$script"; echo "$release $clang_version"; } | sha256sum | cut -c1-12)
build_name="$release-clang$clang_version-$recipe"
dir="$cache/$build_name"
prefix="$dir/prefix"
stamp="$dir/stamp"

mkdir -p "$cache"
exec 9>"$cache/lock"
flock 9   # one build at a time; a second run waits, then finds the stamp
if [ -f "$stamp" ]; then
  touch "$stamp"   # its last use, which keeps it from the pruning below
  say "kept build $build_name ($(tr '\n' ' ' <"$stamp"| sed 's/ $//'))"
  echo "$prefix"
  exit 0
fi

say "building $build_name in $dir"
started=$(date +%s)
# Other builds (other recipes, compilers or releases, which other clones may still use) go
# when unfinished or unused for a while.
for old in "$cache"/*/; do
  old=${old%/}
  [ "$old" = "$dir" ] && continue
  if [ ! -f "$old/stamp" ] || [ -n "$(find "$old/stamp" -mtime +"$unused_days")" ]; then
    rm -rf "$old"
  fi
done
rm -rf "$dir"
mkdir -p "$dir/apt/lists/partial" "$dir/apt/cache/archives/partial" "$dir/apt/sources.list.d" "$dir/src"
log="$dir/build.log"
: >"$log"

# --- the sources --------------------------------------------------------------------------

# deb-src twins of this machine's enabled deb entries, in both of apt's formats, and of its
# release's own entry once more for the fallback release (see fetch_source).
fallback=${ORVANDEL_FUZZ_LIBS_FALLBACK:-bookworm}
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  awk -v release="$release" -v fallback="$fallback" 'BEGIN { RS = ""; ORS = "\n\n" }
       /(^|\n)Enabled:[[:space:]]*no/ { next }
       /(^|\n)Types:[^\n]*(^|[[:space:]])deb([[:space:]]|$)/ {
         sub(/Types:[^\n]*/, "Types: deb-src"); print
         if (release != fallback && match($0, /(^|\n)Suites:[^\n]*/)) {
           suites = " " substr($0, RSTART, RLENGTH) " "
           if (suites ~ (" " release " ")) { sub(/Suites:[^\n]*/, "Suites: " fallback); print }
         }
       }' "$f" >"$dir/apt/sources.list.d/$(basename "$f")"
done
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$f" ] || continue
  sed -nE 's/^[[:space:]]*deb([[:space:]])/deb-src\1/p' "$f"
done | awk -v release="$release" -v fallback="$fallback" '
  { print }
  release != fallback {   # deb-src [options] URI SUITE COMPONENT...
    i = 2
    if ($2 ~ /^\[/) { while (i <= NF && $i !~ /\]$/) i++; i++ }
    if ($(i + 1) == release) { $(i + 1) = fallback; print }
  }' >"$dir/apt/sources.list"
apt_options=(-q -o "Dir::Etc::SourceList=$dir/apt/sources.list" -o "Dir::Etc::SourceParts=$dir/apt/sources.list.d"
  -o "Dir::State::Lists=$dir/apt/lists" -o "Dir::Cache=$dir/apt/cache" -o "Debug::NoLocking=1")
# As root apt would hand the downloads to its _apt user, who may not write into the cache.
[ "$(id -u)" -ne 0 ] || apt_options+=(-o "APT::Sandbox::User=root")
say "fetching the source indexes"
# A source list that fails (a third-party one without sources) only warns; what is missing
# shows when apt-get source cannot find a package.
apt-get "${apt_options[@]}" update >>"$log" 2>&1 || say "apt-get update reported errors (see $log)"

# Downloads and unpacks one source package into src/NAME; fails when a file it needs is
# missing or does not match its .dsc. apt checks each file against the signed source index;
# the check here is for what it could not fetch: mpg123's .dsc lists an upstream signature
# (.asc) that the mirror does not serve, which fails apt-get after the rest came.
fetch_one() {   # fetch_one NAME APT-NAME
  local name=$1 want=$2 dl="$dir/src/download"
  rm -rf "$dl" && mkdir -p "$dl"
  (cd "$dl" && apt-get "${apt_options[@]}" source --download-only "$want") >>"$log" 2>&1 ||
    echo "(apt-get source $want failed; checking what came)" >>"$log"
  local dsc
  dsc=$(find "$dl" -maxdepth 1 -name "${name}_*.dsc" | head -n 1)
  [ -n "$dsc" ] || return 1
  local sum file
  while read -r sum _ file; do
    if [ ! -f "$dl/$file" ]; then
      case "$file" in *.asc) continue ;; esac
      echo "$file is missing" >>"$log"
      return 1
    fi
    echo "$sum  $dl/$file" | sha256sum -c --quiet - >>"$log" 2>&1 || return 1
  done < <(awk '/^Checksums-Sha256:/ { f = 1; next } /^[^ ]/ { f = 0 } f && NF == 3' "$dsc")
  # Checked above; --no-check lets the unpacking go on without the missing upstream signature.
  (cd "$dl" && dpkg-source --no-check -x "$dsc" "$dir/src/$name") >>"$log" 2>&1 || return 1
  versions+=("$(basename "$dsc" .dsc)")
  rm -rf "$dl"
}

# This release's source of NAME, or the fallback release's when this one has none or the
# mirror does not serve all of it. Classic SDL 1.2 (libsdl1.2) left Debian after 12 (Debian 13
# has sdl12-compat over SDL 2, whose sources the mirror does not serve), and Debian 13's
# sdl-mixer1.2 is served only in part.
fetch_source() {   # fetch_source NAME
  say "fetching $1"
  fetch_one "$1" "$1" && return 0
  [ "$release" != "$fallback" ] && say "$1: none of $release's, taking $fallback's" && fetch_one "$1" "$1/$fallback" && return 0
  fail "no complete source package $1 came (see $log)"
}
versions=()
for name in "${debian_sources[@]}"; do
  fetch_source "$name"
done

archive="$deps/$sdl_image_archive"
[ -f "$archive" ] || fail "$archive is missing: set ORVANDEL_DEPS to the folder that holds it"
echo "$sdl_image_sha256  $archive" | sha256sum -c --quiet - >>"$log" 2>&1 || fail "$archive does not match its SHA-256"
mkdir -p "$dir/src/sdl-image1.2"
tar -xJf "$archive" -C "$dir/src/sdl-image1.2" --strip-components=1
versions+=("${sdl_image_archive%.tar.xz}")

# --- the builds ---------------------------------------------------------------------------

export CC=clang CFLAGS="-g -O1 $instrument" LDFLAGS="-fsanitize=address"
export PKG_CONFIG_PATH="$prefix/lib/pkgconfig" PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig"
export SDL_CONFIG="$prefix/bin/sdl-config"
static=(--prefix="$prefix" --disable-shared --enable-static --disable-dependency-tracking)

# build_one NAME "BUILD-TARGETS" "INSTALL-TARGETS" CONFIGURE-ARGS...: configures src/NAME, makes
# the libraries alone (their test programs would link without the sanitizer) and installs them.
build_one() {
  local name=$1 targets=$2 installs=$3
  shift 3
  local t0
  t0=$(date +%s)
  say "building $name"
  # shellcheck disable=SC2086 # the lists of targets split on purpose
  (cd "$dir/src/$name" && ./configure "${static[@]}" "$@" && make -j"$jobs" $targets && make $installs) >>"$log" 2>&1 ||
    fail "building $name failed (the end of $log says why)"
  say "$name: $(($(date +%s) - t0)) s"
}

build_one libsdl1.2 "" install --disable-rpath --disable-video-x11 --disable-dga --disable-video-dga --disable-video-fbcon \
  --disable-video-directfb --disable-video-ps2gs --disable-video-ps3 --disable-video-ggi --disable-video-svga \
  --disable-video-vgl --disable-video-wscons --disable-video-aalib --disable-video-caca --disable-video-qtopia \
  --disable-video-picogui --disable-video-xbios --disable-video-gem --disable-video-nanox --disable-video-opengl \
  --disable-input-tslib --disable-oss --disable-alsa --disable-esd --disable-pulseaudio --disable-arts --disable-nas \
  --disable-nasm --disable-pth --enable-video-dummy --enable-dummyaudio --enable-diskaudio
build_one sdl-image1.2 libSDL_image.la "install-libLTLIBRARIES install-libSDL_imageincludeHEADERS install-pkgconfigDATA" \
  --disable-sdltest --enable-bmp --enable-tga --disable-gif --disable-jpg --disable-lbm \
  --disable-pcx --disable-png --disable-pnm --disable-tif --disable-xcf --disable-xpm --disable-xv --disable-webp
mkdir -p "$dir/src/sdl-mixer1.2/build"   # its objects' folder, which its library's rule does not make
build_one sdl-mixer1.2 build/libSDL_mixer.la "install-hdrs install-lib" --disable-sdltest --enable-music-wave --disable-music-cmd --disable-music-mod \
  --disable-music-mod-modplug --disable-music-midi --disable-music-timidity-midi --disable-music-native-midi \
  --disable-music-fluidsynth-midi --disable-music-ogg --disable-music-flac --disable-music-mp3 \
  --disable-music-mp3-mad-gpl --disable-smpegtest
build_one mpg123 "src/libmpg123/libmpg123.la src/libsyn123/libsyn123.la" \
  "install-libLTLIBRARIES install-includeHEADERS install-nodist_includeHEADERS install-pkgconfigDATA" --with-cpu=generic_fpu --with-audio=dummy --with-default-audio=dummy --disable-modules \
  --disable-network --disable-ipv6

rm -rf "$dir/src" "$dir/apt"
printf '%s\n' "${versions[@]}" "built in $(($(date +%s) - started)) s" >"$stamp"
say "done: ${versions[*]} in $(($(date +%s) - started)) s"
echo "$prefix"
