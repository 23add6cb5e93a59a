#!/usr/bin/env bash
# Cross-builds the game for 64-bit Windows on Debian: the libraries from Debian's source
# packages (SDL_image from a source archive), the game with MinGW-w64, then the zip and the
# installer in build-windows/.
#
#   scripts/build-windows.sh
#
# Settings (environment):
#   ORVANDEL_WINDOWS_CACHE  where the built libraries, the downloaded sources and the Wine
#                           prefix are kept between runs
#                           (default ${XDG_CACHE_HOME:-$HOME/.cache}/orvandel-windows)
#   ORVANDEL_DEPS           the folder of source archives the mirror does not serve
#                           (default ../shared/deps, beside the clone)
#   ORVANDEL_DATA_DIR       a generated Data folder to ship (default: a native build of the
#                           content generator in build-windows/host)
#   ORVANDEL_JOBS           parallel jobs (default 4)
#   ORVANDEL_WINDOWS_OUT    the output folder (default build-windows in the clone)
#
# A warm run finds the libraries built (the stamp in the cache names what they were built
# from and with) and builds only the game.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=${ORVANDEL_JOBS:-4}
cache=${ORVANDEL_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/orvandel-windows}
deps=${ORVANDEL_DEPS:-$here/../shared/deps}
out=${ORVANDEL_WINDOWS_OUT:-$here/build-windows}
host=x86_64-w64-mingw32

# The Debian source packages of SDL, SDL_mixer and mpg123, and SDL_image 1.2 (upstream's
# SDL-1.2 branch) from the folder of archives: scripts/source_packages.sh.
# shellcheck source=scripts/source_packages.sh
. "$here/scripts/source_packages.sh"
source_packages=(libsdl1.2 sdl-mixer1.2 mpg123)
toolchain_packages=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools
  binutils-mingw-w64-x86-64 wine wine64 nsis zip dpkg-dev make cmake pkg-config)

say() { echo "build-windows: $*"; }
fail() { echo "build-windows: $*" >&2; exit 1; }

run_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_toolchain() {
  local missing=() p
  for p in "${toolchain_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  say "installing ${missing[*]}"
  local lock=()
  command -v flock >/dev/null && lock=(flock /tmp/orvandel-apt.lock)
  export DEBIAN_FRONTEND=noninteractive
  run_root "${lock[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" ||
    { run_root apt-get update -q && run_root "${lock[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"; }
}

# --- the libraries

prefix=$cache/prefix
stamp=$cache/libraries.stamp

# What the libraries are built from and with: the functions that build them, the compilers and
# the SDL_image archive. Changing anything else in this script keeps the built libraries.
library_recipe() {
  { cat "$here/scripts/source_packages.sh"; declare -f fix_sdl_link_flags build_libraries; } | sha256sum | cut -d' ' -f1
  $host-gcc-posix --version | head -n 1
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

build_libraries() {
  local work=$cache/work
  rm -rf "$work" "$prefix" "$stamp" "$cache/sources" "$cache/sources.txt"
  echo "The sources of the DLLs beside the game, all built unmodified for x86_64-w64-mingw32:" >"$cache/sources.txt"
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

  local configure=(--host="$host" --prefix="$prefix" --enable-shared --disable-static)
  export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig PKG_CONFIG_PATH=
  export PATH=$prefix/bin:$PATH
  export CC=$host-gcc-posix CXX=$host-g++-posix

  say "SDL 1.2"
  (cd "$work/libsdl1.2" && ./configure "${configure[@]}" --disable-stdio-redirect --disable-rpath \
    >"$work/sdl.log" 2>&1 && make -j"$jobs" >>"$work/sdl.log" 2>&1 && make install >>"$work/sdl.log" 2>&1) ||
    { tail -n 40 "$work/sdl.log" >&2; fail "SDL did not build (log: $work/sdl.log)"; }
  fix_sdl_link_flags

  say "SDL_mixer 1.2 (WAV only)"
  (cd "$work/sdl-mixer1.2" && ./configure "${configure[@]}" --with-sdl-prefix="$prefix" --disable-sdltest \
    --disable-music-cmd --disable-music-mod --disable-music-midi --disable-music-ogg \
    --disable-music-flac --disable-music-mp3 --disable-smpegtest >"$work/mixer.log" 2>&1 &&
    mkdir -p build &&   # its Makefile runs windres into build/ without waiting for the folder
    make -j"$jobs" build/libSDL_mixer.la >>"$work/mixer.log" 2>&1 &&
    make install-hdrs install-lib >>"$work/mixer.log" 2>&1) ||
    { tail -n 40 "$work/mixer.log" >&2; fail "SDL_mixer did not build (log: $work/mixer.log)"; }
  mkdir -p "$prefix/lib/pkgconfig"
  [ -f "$prefix/lib/pkgconfig/SDL_mixer.pc" ] || cp "$work/sdl-mixer1.2/SDL_mixer.pc" "$prefix/lib/pkgconfig/"

  say "libmpg123 and libsyn123"
  (cd "$work/mpg123" && ./configure "${configure[@]}" --with-cpu=x86-64 --disable-modules \
    --with-audio=dummy --disable-network >"$work/mpg123.log" 2>&1 &&
    make -j"$jobs" src/libmpg123/libmpg123.la src/libsyn123/libsyn123.la src/libout123/libout123.la >>"$work/mpg123.log" 2>&1 &&
    make install-libLTLIBRARIES install-includeHEADERS install-nodist_includeHEADERS install-pkgconfigDATA \
      >>"$work/mpg123.log" 2>&1) ||
    { tail -n 40 "$work/mpg123.log" >&2; fail "mpg123 did not build (log: $work/mpg123.log)"; }

  say "SDL_image 1.2 (BMP and TGA)"
  local formats=()
  for p in gif jpg lbm pcx png pnm tif xcf xpm xv webp; do formats+=(--disable-"$p"); done
  (cd "$work/sdl-image" && ./configure "${configure[@]}" --with-sdl-prefix="$prefix" --disable-sdltest \
    "${formats[@]}" --enable-bmp --enable-tga >"$work/image.log" 2>&1 &&
    make -j"$jobs" libSDL_image.la >>"$work/image.log" 2>&1 &&
    make install-libLTLIBRARIES install-libSDL_imageincludeHEADERS install-pkgconfigDATA >>"$work/image.log" 2>&1) ||
    { tail -n 40 "$work/image.log" >&2; fail "SDL_image did not build (log: $work/image.log)"; }

  # The licences and the notices of where the sources came from, for the zip.
  mkdir -p "$prefix/licences"
  cp "$work/libsdl1.2/COPYING" "$prefix/licences/SDL-1.2.txt"
  cp "$work/sdl-mixer1.2/COPYING" "$prefix/licences/SDL_mixer-1.2.txt"
  cp "$work/mpg123/COPYING" "$prefix/licences/mpg123.txt"
  cp "$work/sdl-image/COPYING"* "$prefix/licences/SDL_image-1.2.txt"
  cp "$cache/sources.txt" "$prefix/licences/sources.txt"
  rm -rf "$work"
  library_recipe >"$stamp"
}

# --- main

install_toolchain
mkdir -p "$cache" "$out"
cache=$(cd "$cache" && pwd)
# libtool runs winepath while it links; a prefix of our own keeps it out of ~/.wine.
export WINEPREFIX=$cache/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export XDG_DATA_HOME=$cache/wine-home/data XDG_CONFIG_HOME=$cache/wine-home/config
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$(library_recipe)" ]; then
  say "the libraries are built (in $prefix)"
else
  time_start=$SECONDS
  (build_libraries)
  say "libraries built in $((SECONDS - time_start)) s"
fi

# --- the content: the generator is a host program, so a native build makes Data

if [ -n "${ORVANDEL_DATA_DIR:-}" ]; then
  data=$(cd "$ORVANDEL_DATA_DIR" && pwd)
else
  say "generating the content with a native build (build-windows/host)"
  (env -u CC -u CXX -u PKG_CONFIG_LIBDIR cmake -S "$here" -B "$out/host" -DCMAKE_BUILD_TYPE=Release \
    -DORVANDEL_TESTS=OFF -DORVANDEL_BENCH=OFF -DORVANDEL_FUZZ=OFF -DORVANDEL_CONTENT=ON \
    >"$out/host.configure.log" 2>&1 &&
    cmake --build "$out/host" -j"$jobs" --target orvandel_content orvandel-check-level orvandel_layout \
      >"$out/host.build.log" 2>&1) ||
    { tail -n 30 "$out/host.configure.log" "$out/host.build.log" >&2
      fail "the native content build failed (it needs what .ci/packages.txt lists: bash scripts/setup.sh)"; }
  data=$out/host/Data
fi
if [ ! -f "$data/theme.mp3" ] || [ ! -f "$data/level1.txt" ]; then
  fail "$data holds no generated content"
fi

# --- the game

say "cross-building the game"
(cmake -S "$here" -B "$out/game" -DCMAKE_TOOLCHAIN_FILE="$here/cmake/toolchain-mingw-w64.cmake" \
  -DORVANDEL_PLATFORM=windows -DORVANDEL_WINDOWS_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release \
  >"$out/game.configure.log" 2>&1 && cmake --build "$out/game" -j"$jobs" 2>&1 | tee "$out/game.build.log" |
  grep -E 'warning|error|Error'; test "${PIPESTATUS[0]}" -eq 0) ||
  { tail -n 30 "$out/game.configure.log" >&2; fail "the game did not build"; }

# --- the folder that is zipped and installed: Orvandel/

# The DLLs a program needs that Windows does not bring, found in the cross prefix and the
# MinGW runtime, and the DLLs those need in turn.
runtime_dirs=("$prefix/bin" "/usr/$host/lib" "$(dirname "$($host-gcc-posix -print-libgcc-file-name)")")
needed_dlls() {
  local queue=("$@") seen=" " f dll dir
  while [ ${#queue[@]} -gt 0 ]; do
    f=${queue[0]}
    queue=("${queue[@]:1}")
    while read -r dll; do
      for dir in "${runtime_dirs[@]}"; do
        if [ -f "$dir/$dll" ] && [[ "$seen" != *" $dll "* ]]; then
          seen+="$dll "
          echo "$dir/$dll"
          queue+=("$dir/$dll")
        fi
      done
    done < <($host-objdump -p "$f" | awk '/DLL Name:/ { print $3 }')
  done
}

stage=$out/stage/Orvandel
rm -rf "$out/stage"
mkdir -p "$stage/Data" "$stage/licences"
programs=(orvandel.exe orvandel-editor.exe orvandel-levels.exe orvandel-check-level.exe)
for p in "${programs[@]}"; do cp "$out/game/$p" "$stage/"; done
$host-strip "$stage"/*.exe
mapfile -t dlls < <(needed_dlls "${programs[@]/#/$stage/}")
cp "${dlls[@]}" "$stage/"
find "$data" -maxdepth 1 -type f ! -name '.*' -exec cp {} "$stage/Data/" \;
cp "$prefix/licences/"*.txt "$stage/licences/"
cp "$here/LICENSE" "$stage/licences/Orvandel.txt"
cp "$here/content/CREDITS.md" "$stage/licences/content-credits.txt"
version=$(sed -n 's/^project(orvandel VERSION \([0-9.]*\).*/\1/p' "$here/CMakeLists.txt")
sed "s/@VERSION@/$version/" "$here/packaging/windows/README.txt" >"$stage/README.txt"
# Windows' own programs read CR LF text.
for f in "$stage/README.txt" "$stage/licences/"*.txt; do sed -i 's/\r*$/\r/' "$f"; done

zip_file=$out/orvandel-windows-x86_64.zip
rm -f "$zip_file"
(cd "$out/stage" && zip -q -r -X "$zip_file" Orvandel)
say "wrote $zip_file"

# --- the installer

file_list=$out/stage/uninstall.nsh
# shellcheck disable=SC2016  # $INSTDIR is the installer's own variable
{
  (cd "$stage" && find . -type f | sort) | sed 's|^\./||; s|/|\\|g; s|.*|Delete "$INSTDIR\\&"|'
  (cd "$stage" && find . -mindepth 1 -type d | sort -r) | sed 's|^\./||; s|/|\\|g; s|.*|RMDir "$INSTDIR\\&"|'
} >"$file_list"
setup=$out/orvandel-setup.exe
makensis -V2 -DVERSION="$version" -DSTAGE="$stage" -DFILE_LIST="$file_list" -DOUTFILE="$setup" \
  "$here/packaging/windows/orvandel.nsi" >"$out/installer.log" 2>&1 ||
  { cat "$out/installer.log" >&2; fail "makensis failed"; }
say "wrote $setup"
