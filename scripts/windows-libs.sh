#!/usr/bin/env bash
# Cross-builds the libraries the Windows build links against, for x86_64-w64-mingw32: SDL 1.2,
# SDL_mixer 1.2 (WAV only), libmpg123 with libsyn123 and libout123 from Debian's source
# packages, and SDL_image 1.2 (BMP and TGA) from its source archive. The DLLs are installed
# stripped, with the import libraries, headers and pkg-config files beside them, and the
# notices of everything the programs carry in licences/.
#
#   scripts/windows-libs.sh
#
# Prints the prefix on the last line of standard output (progress goes to standard error):
#   prefix=$(scripts/windows-libs.sh | tail -n 1)
#
# Settings (environment):
#   ORVANDEL_WINDOWS_CACHE  where the libraries, the source lists and the Wine prefix are kept
#                           (default ${XDG_CACHE_HOME:-$HOME/.cache}/orvandel-windows); the
#                           libraries go into its prefix/
#   ORVANDEL_DEPS           the folder of source archives the mirror does not serve
#                           (default ../shared/deps, beside the clone)
#   ORVANDEL_JOBS           parallel jobs (default: the number of processors)
#
# A warm run finds the stamp in the cache naming what the libraries were built from and with,
# and builds nothing. Runs on different caches are independent (each has its own work folder,
# temporary folder and Wine prefix); runs on one cache wait for each other.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=${ORVANDEL_JOBS:-$(nproc)}
cache=${ORVANDEL_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/orvandel-windows}
deps=${ORVANDEL_DEPS:-$here/../shared/deps}
host=x86_64-w64-mingw32

# shellcheck source=scripts/source_packages.sh
. "$here/scripts/source_packages.sh"
source_packages=(libsdl1.2 sdl-mixer1.2 mpg123)

say() { echo "windows-libs: $*" >&2; }
fail() { echo "windows-libs: $*" >&2; exit 1; }

# The tools this needs and the Debian package of each (all listed in .ci/packages.txt, which
# scripts/setup.sh installs). Nothing is installed from here.
check_tools() {
  local tool package
  while read -r tool package; do
    command -v "$tool" >/dev/null 2>&1 ||
      fail "$tool is missing: install $package (bash scripts/setup.sh installs what .ci/packages.txt lists)"
  done <<EOF
$host-gcc-posix gcc-mingw-w64-x86-64-posix
$host-g++-posix g++-mingw-w64-x86-64-posix
$host-strip binutils-mingw-w64-x86-64
$host-windres binutils-mingw-w64-x86-64
apt-get apt
dpkg-source dpkg-dev
make make
pkg-config pkg-config
xz xz-utils
flock util-linux
EOF
  local notice
  for notice in "$mingw_copyright" "$gcc_copyright"; do
    [ -f "$notice" ] || fail "$notice is missing (it comes with the MinGW-w64 toolchain packages)"
  done
}

# The notices of the runtime that -static links into every program: the MinGW-w64 runtime and
# winpthreads (mingw-w64-x86-64-dev) and GCC's libstdc++, libgcc and libgcc_eh
# (gcc-mingw-w64-base).
mingw_copyright=/usr/share/doc/mingw-w64-x86-64-dev/copyright
gcc_copyright=/usr/share/doc/gcc-mingw-w64-base/copyright

prefix=$cache/prefix
stamp=$cache/libraries.stamp

# What the libraries are built from and with: the functions that build them, the tools and
# the SDL_image archive. Changing anything else in this script keeps the built libraries.
library_recipe() {
  { cat "$here/scripts/source_packages.sh"
    declare -f fix_sdl_link_flags build_library build_libraries write_notices; } | sha256sum | cut -d' ' -f1
  $host-gcc-posix --version | head -n 1
  $host-strip --version | head -n 1
  echo "$sdl_image_sha256"
}

# Debian cuts sdl-config --libs and sdl.pc to -lSDL; a Windows program needs SDLmain and the
# GUI subsystem too.
fix_sdl_link_flags() {
  # shellcheck disable=SC2016  # ${libdir} and ${exec_prefix} are the files' own variables
  local libs='-L${libdir} -lmingw32 -lSDLmain -lSDL -mwindows'
  sed -i "s|^Libs: .*|Libs: $libs|" "$prefix/lib/pkgconfig/sdl.pc"
  # shellcheck disable=SC2016
  sed -i 's|^\([[:space:]]*\)echo -L${exec_prefix}/lib .*|\1echo -L${exec_prefix}/lib -lmingw32 -lSDLmain -lSDL -mwindows|' "$prefix/bin/sdl-config"
  grep -q -- '-lSDLmain' "$prefix/bin/sdl-config" || fail "could not set SDLmain in sdl-config"
}

# build_library NAME DIR "CONFIGURE ARGS" "MAKE TARGETS" "INSTALL TARGETS"
# Configures DIR, makes only the targets named (the libraries, not the test programs) with
# the jobs asked for, and installs them; the log stays in the work folder when it fails.
build_library() {
  local name=$1 dir=$2 log=$work/$1.log
  local -a configure_args make_targets install_targets
  read -r -a configure_args <<<"$3"
  read -r -a make_targets <<<"$4"
  read -r -a install_targets <<<"$5"
  say "$name"
  # SDL's and SDL_mixer's hand-written Makefiles compile and run windres into build/ without
  # waiting for the rule that makes it: the folder is made before make starts. The automake
  # builds (mpg123, SDL_image) make their object folders first themselves.
  (cd "$dir" && ./configure "${configure[@]}" "${configure_args[@]}" >"$log" 2>&1 &&
    mkdir -p build &&
    make -j"$jobs" "${make_targets[@]}" >>"$log" 2>&1 &&
    make "${install_targets[@]}" >>"$log" 2>&1) ||
    { tail -n 40 "$log" >&2; fail "$name did not build (log: $log)"; }
}

# licences/: each library's own licence, where its source came from, and the notices of the
# runtime linked statically into the programs.
write_notices() {
  mkdir -p "$prefix/licences"
  cp "$work/libsdl1.2/COPYING" "$prefix/licences/SDL-1.2.txt"
  cp "$work/sdl-mixer1.2/COPYING" "$prefix/licences/SDL_mixer-1.2.txt"
  cp "$work/mpg123/COPYING" "$prefix/licences/mpg123.txt"
  cp "$work/sdl-image/COPYING"* "$prefix/licences/SDL_image-1.2.txt"
  cp "$cache/sources.txt" "$prefix/licences/sources.txt"
  # winpthreads: the paragraphs of mingw-w64's copyright file for the library's own files (not
  # its tests) and the licence texts they name.
  {
    echo "winpthreads, the POSIX threads library of MinGW-w64, is linked statically into the"
    echo "programs. Its copyright and licences, from Debian's mingw-w64-x86-64-dev:"
    echo
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /^Files:[^\n]*mingw-w64-libraries\/winpthreads\// && !/tests_pthread/ { print }
         /^License: (expat|BSD-3-clause|public-domain)\n/ { print }' "$mingw_copyright"
  } >"$prefix/licences/winpthreads.txt"
  if ! grep -q 'Files: mingw-w64-libraries/winpthreads/' "$prefix/licences/winpthreads.txt" ||
      ! grep -q '^License: expat' "$prefix/licences/winpthreads.txt"; then
    fail "no winpthreads notice in $mingw_copyright"
  fi
  # The MinGW-w64 runtime (crt2.o, libmingw32, libmingwex) is linked into every program too.
  {
    echo "The MinGW-w64 runtime (its start-up code and libmingw32, libmingwex) and winpthreads"
    echo "are linked statically into the programs. Debian's copyright file of mingw-w64-x86-64-dev:"
    echo
    cat "$mingw_copyright"
  } >"$prefix/licences/mingw-w64-runtime.txt"
  # GCC's libstdc++, libgcc and libgcc_eh: GPL 3 with the GCC Runtime Library Exception, which
  # lets the programs be given under their own licence.
  {
    echo "The programs are built with GCC (MinGW-w64) and carry parts of its runtime libraries"
    echo "libstdc++, libgcc and libgcc_eh, linked statically. From Debian's gcc-mingw-w64-base:"
    echo
    awk '/^The following runtime libraries are licensed/ { p = 1 }
         /^The libbacktrace library/ { p = 0 }
         /^GCC RUNTIME LIBRARY EXCEPTION/ { p = 1; print "" }
         p { print }
         p && /requirements of the license of GCC\./ { exit }' "$gcc_copyright"
  } >"$prefix/licences/gcc-runtime.txt"
  grep -q 'No Weakening of GCC Copyleft' "$prefix/licences/gcc-runtime.txt" ||
    fail "no GCC Runtime Library Exception in $gcc_copyright"
}

build_libraries() {
  work=$cache/work
  rm -rf "$work" "$prefix" "$stamp" "$cache/sources.txt"
  echo "The sources of the DLLs beside the game, all built unmodified for $host:" >"$cache/sources.txt"
  mkdir -p "$work" "$prefix"
  say "reading the source lists"
  local log=$cache/sources.log
  : >"$log"
  source_packages_init "$cache/apt" "$log" || { cat "$log" >&2; fail "no source lists"; }
  local p
  for p in "${source_packages[@]}"; do
    source_package_fetch "$p" "$work/$p" || { tail -n 20 "$log" >&2; fail "no complete source package $p"; }
  done
  sdl_image_unpack "$deps" "$work/sdl-image" || fail "$(tail -n 1 "$log")"
  local version
  for version in "${source_package_versions[@]}"; do
    case "$version" in
      SDL_image-*) echo "- SDL_image 1.2: upstream's SDL-1.2 branch at commit $sdl_image_commit" \
        "($sdl_image_archive, sha256 $sdl_image_sha256)" ;;
      *) echo "- ${version%%_*} ${version#*_}: Debian's source package (apt-get source ${version%%_*}=${version#*_})" ;;
    esac
  done >>"$cache/sources.txt"

  configure=(--host="$host" --prefix="$prefix" --enable-shared --disable-static)
  export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig PKG_CONFIG_PATH=
  export PATH=$prefix/bin:$PATH
  export CC=$host-gcc-posix CXX=$host-g++-posix

  build_library SDL "$work/libsdl1.2" "--disable-stdio-redirect --disable-rpath" \
    "build/libSDL.la build/libSDLmain.la" "install-bin install-hdrs install-lib install-data"
  fix_sdl_link_flags

  build_library SDL_mixer "$work/sdl-mixer1.2" \
    "--with-sdl-prefix=$prefix --disable-sdltest --disable-music-cmd --disable-music-mod --disable-music-midi \
     --disable-music-ogg --disable-music-flac --disable-music-mp3 --disable-smpegtest" \
    "build/libSDL_mixer.la" "install-hdrs install-lib"
  mkdir -p "$prefix/lib/pkgconfig"
  [ -f "$prefix/lib/pkgconfig/SDL_mixer.pc" ] || cp "$work/sdl-mixer1.2/SDL_mixer.pc" "$prefix/lib/pkgconfig/"

  build_library mpg123 "$work/mpg123" "--with-cpu=x86-64 --disable-modules --with-audio=dummy --disable-network" \
    "src/libmpg123/libmpg123.la src/libsyn123/libsyn123.la src/libout123/libout123.la" \
    "install-libLTLIBRARIES install-includeHEADERS install-nodist_includeHEADERS install-pkgconfigDATA"

  local formats=""
  for p in gif jpg lbm pcx png pnm tif xcf xpm xv webp; do formats+=" --disable-$p"; done
  build_library SDL_image "$work/sdl-image" \
    "--with-sdl-prefix=$prefix --disable-sdltest$formats --enable-bmp --enable-tga" \
    "libSDL_image.la" "install-libLTLIBRARIES install-libSDL_imageincludeHEADERS install-pkgconfigDATA"

  # The DLLs without their debug sections: what the programs load needs only the exports.
  local dll
  for dll in "$prefix"/bin/*.dll; do
    $host-strip --strip-unneeded "$dll" || fail "could not strip $dll"
  done
  write_notices
  rm -rf "$work"
  library_recipe >"$stamp"
}

# --- main

check_tools
mkdir -p "$cache"
cache=$(cd "$cache" && pwd)
prefix=$cache/prefix
stamp=$cache/libraries.stamp
# One run at a time on a cache: a second one waits and then finds the libraries built.
exec 9>"$cache/lock"
flock 9
# A temporary folder and a Wine prefix of this cache's own (libtool may run winepath, which
# would make a prefix in ~/.wine), so that builds into different caches share nothing.
rm -rf "$cache/tmp"
mkdir -p "$cache/tmp"
export TMPDIR=$cache/tmp
export WINEPREFIX=$cache/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export XDG_DATA_HOME=$cache/wine-home/data XDG_CONFIG_HOME=$cache/wine-home/config
# Built when the stamp names this recipe and the prefix still holds what the builds link.
built() {
  local file
  for file in bin/SDL.dll bin/SDL_mixer.dll bin/SDL_image.dll bin/libmpg123-0.dll bin/libsyn123-0.dll \
      lib/pkgconfig/sdl.pc lib/pkgconfig/SDL_mixer.pc lib/pkgconfig/SDL_image.pc lib/pkgconfig/libmpg123.pc; do
    [ -f "$prefix/$file" ] || return 1
  done
  [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$(library_recipe)" ]
}
if built; then
  say "the libraries are built (in $prefix)"
else
  time_start=$SECONDS
  (build_libraries)
  say "libraries built in $((SECONDS - time_start)) s with $jobs jobs"
fi
echo "$prefix"
