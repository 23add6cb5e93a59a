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

# SDL_image 1.2 (upstream's SDL-1.2 branch): the mirror lists its source package but does
# not serve its files.
sdl_image_archive=SDL_image-1.2-2ffb2e3e1eba.tar.xz
sdl_image_sha256=6473024ea1604feca82f73b31b9d3bf4a4e56fa4d83f8b14d74553d8f66590c0
sdl_image_commit=2ffb2e3e1eba037897164e3ac6c67570d8bccd79
# The Debian source packages of the other three.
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

# --- the source packages, through a private apt state: the machine's own lists stay as they are

apt_dir=$cache/apt
apt_options=(-o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache")
[ "$(id -u)" -eq 0 ] && apt_options+=(-o "APT::Sandbox::User=root")

# deb-src entries with the URIs, suites and components of the machine's Debian entries (deb822
# .sources files and one-line lists alike); only suites of this release, so that other vendors'
# lists (which name their own suites) are left out.
write_source_entries() {
  local release=$1 list=$apt_dir/sources.list.d/debian-src.sources
  mkdir -p "$apt_dir/sources.list.d"
  : >"$list"
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk -v rel="$release" '
      function flush(   n, s, i, keep) {
        if (types ~ /(^| )deb( |$)/ && uris != "") {
          n = split(suites, s, " "); keep = ""
          for (i = 1; i <= n; i++) if (index(s[i], rel) == 1) keep = keep " " s[i]
          if (keep != "") {
            print "Types: deb-src"; print "URIs: " uris; print "Suites:" keep; print "Components: " comps
            if (signed != "") print "Signed-By: " signed
            print ""
          }
        }
        types = uris = suites = comps = signed = ""
      }
      /^[[:space:]]*$/ { flush(); next }
      /^#/ { next }
      /^Types:/ { sub(/^Types:[[:space:]]*/, ""); types = $0; next }
      /^URIs:/ { sub(/^URIs:[[:space:]]*/, ""); uris = $0; next }
      /^Suites:/ { sub(/^Suites:[[:space:]]*/, ""); suites = $0; next }
      /^Components:/ { sub(/^Components:[[:space:]]*/, ""); comps = $0; next }
      /^Signed-By:/ { sub(/^Signed-By:[[:space:]]*/, ""); signed = $0; next }
      END { flush() }' "$f" >>"$list"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    # deb [options] URI SUITE COMPONENT...
    awk -v rel="$release" '
      $1 == "deb" {
        i = 2; opts = ""
        if ($2 ~ /^\[/) { while (i <= NF && $i !~ /\]$/) { opts = opts " " $i; i++ } opts = opts " " $i; i++ }
        uri = $i; suite = $(i + 1); comps = ""
        for (j = i + 2; j <= NF; j++) comps = comps " " $j
        if (index(suite, rel) == 1) print "deb-src" opts " " uri " " suite comps
      }' "$f" >>"$apt_dir/sources.list.d/debian-src.list"
  done
  [ -s "$list" ] || [ -s "$apt_dir/sources.list.d/debian-src.list" ] ||
    fail "no Debian entry for '$release' found in /etc/apt to take the source packages from"
}

# Downloads a source package and unpacks it into DIR. apt checks the .dsc against the signed
# lists, and each file the .dsc names is checked against its hash here; an upstream signature
# (.asc) the mirror does not serve (mpg123's) is left out, which makes apt-get exit 100.
fetch_source() {
  local package=$1 dir=$2 downloads=$cache/sources
  mkdir -p "$downloads"
  (cd "$downloads" && apt-get "${apt_options[@]}" source --download-only "$package" >"$downloads/$package.log" 2>&1) || true
  local dsc
  dsc=$(find "$downloads" -maxdepth 1 -name "${package}_*.dsc" | sort | tail -n 1)
  [ -n "$dsc" ] || { cat "$downloads/$package.log" >&2; fail "no source package $package"; }
  local sum name
  while read -r sum _ name; do
    case "$name" in *.asc) continue ;; esac
    [ -f "$downloads/$name" ] || { cat "$downloads/$package.log" >&2; fail "$name of $package did not download"; }
    echo "$sum  $downloads/$name" | sha256sum -c --quiet - || fail "$name of $package has the wrong checksum"
  done < <(sed -n '/^Checksums-Sha256:/,/^[^ ]/{/^ /p}' "$dsc")
  rm -rf "$dir"
  dpkg-source --no-check -x "$dsc" "$dir" >/dev/null
  local version
  version=$(sed -n 's/^Version: //p' "$dsc")
  echo "- $package $version: Debian's source package (apt-get source $package=$version)" >>"$cache/sources.txt"
}

# --- the libraries

prefix=$cache/prefix
stamp=$cache/libraries.stamp

# What the libraries are built from and with: the functions that build them, the compilers and
# the SDL_image archive. Changing anything else in this script keeps the built libraries.
library_recipe() {
  declare -f write_source_entries fetch_source fix_sdl_link_flags build_libraries | sha256sum | cut -d' ' -f1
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
  local release
  # shellcheck source=/dev/null
  release=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  [ -n "$release" ] || fail "cannot tell the Debian release from /etc/os-release"
  write_source_entries "$release"
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  say "reading the source lists"
  apt-get "${apt_options[@]}" update -q >"$cache/apt-update.log" 2>&1 || { cat "$cache/apt-update.log" >&2; fail "apt-get update of the source lists failed"; }

  local p
  for p in "${source_packages[@]}"; do fetch_source "$p" "$work/$p"; done
  local archive=$deps/$sdl_image_archive
  [ -f "$archive" ] || fail "no $archive (ORVANDEL_DEPS names the folder that holds it)"
  echo "$sdl_image_sha256  $archive" | sha256sum -c --quiet - || fail "$archive has the wrong checksum"
  mkdir -p "$work/sdl-image"
  tar -xJf "$archive" -C "$work/sdl-image" --strip-components=1
  echo "- SDL_image 1.2: upstream's SDL-1.2 branch at commit $sdl_image_commit" \
    "($sdl_image_archive, sha256 $sdl_image_sha256)" >>"$cache/sources.txt"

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
cp "$out/game/orvandel.exe" "$out/game/orvandel-check-level.exe" "$stage/"
$host-strip "$stage"/*.exe
mapfile -t dlls < <(needed_dlls "$stage/orvandel.exe" "$stage/orvandel-check-level.exe")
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
