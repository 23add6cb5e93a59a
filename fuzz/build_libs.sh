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

# shellcheck source=scripts/source_packages.sh
. "$here/scripts/source_packages.sh"
debian_sources=(libsdl1.2 sdl-mixer1.2 mpg123)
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
recipe=$({ cat "$script" "$here/scripts/source_packages.sh"; echo "$release $clang_version"; } | sha256sum | cut -c1-12)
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
mkdir -p "$dir/src"
log="$dir/build.log"
: >"$log"

# --- the sources --------------------------------------------------------------------------

say "fetching the source indexes"
source_packages_init "$dir/apt" "$log" "${ORVANDEL_FUZZ_LIBS_FALLBACK:-bookworm}" || fail "no source lists (see $log)"
for name in "${debian_sources[@]}"; do
  say "fetching $name"
  source_package_fetch "$name" "$dir/src/$name" || fail "no complete source package $name came (see $log)"
done
sdl_image_unpack "$deps" "$dir/src/sdl-image1.2" || fail "$(tail -n 1 "$log")"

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
printf '%s\n' "${source_package_versions[@]}" "built in $(($(date +%s) - started)) s" >"$stamp"
say "done: ${source_package_versions[*]} in $(($(date +%s) - started)) s"
echo "$prefix"
