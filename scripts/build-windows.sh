#!/usr/bin/env bash
# Cross-builds the game for 64-bit Windows on Debian: the libraries by
# scripts/windows-libs.sh, the game with MinGW-w64, then the zip and the installer in
# build-windows/. The tools come from .ci/packages.txt (bash scripts/setup.sh).
#
#   scripts/build-windows.sh
#
# Settings (environment):
#   ORVANDEL_WINDOWS_CACHE  where the built libraries, the downloaded sources and the Wine
#                           prefix are kept between runs (scripts/windows-libs.sh)
#                           (default ${XDG_CACHE_HOME:-$HOME/.cache}/orvandel-windows)
#   ORVANDEL_DEPS           the folder of source archives the mirror does not serve
#                           (default ../shared/deps, beside the clone)
#   ORVANDEL_DATA_DIR       a generated Data folder to ship (default: a native build of the
#                           content generator in build-windows/host)
#   ORVANDEL_JOBS           parallel jobs (default: the number of processors)
#   ORVANDEL_WINDOWS_OUT    the output folder (default build-windows in the clone)
#
# A warm run finds the libraries built and builds only the game.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=${ORVANDEL_JOBS:-$(nproc)}
cache=${ORVANDEL_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/orvandel-windows}
deps=${ORVANDEL_DEPS:-$here/../shared/deps}
out=${ORVANDEL_WINDOWS_OUT:-$here/build-windows}
host=x86_64-w64-mingw32

say() { echo "build-windows: $*"; }
fail() { echo "build-windows: $*" >&2; exit 1; }

# --- the libraries: scripts/windows-libs.sh builds them into the cache (or finds them built)

mkdir -p "$out"
prefix=$(ORVANDEL_WINDOWS_CACHE=$cache ORVANDEL_JOBS=$jobs ORVANDEL_DEPS=$deps \
  "$here/scripts/windows-libs.sh" | tail -n 1)
[ -f "$prefix/lib/pkgconfig/sdl.pc" ] || fail "the Windows libraries are not in '$prefix'"
for tool in cmake:cmake zip:zip makensis:nsis; do
  command -v "${tool%%:*}" >/dev/null ||
    fail "${tool%%:*} is missing: install ${tool#*:} (bash scripts/setup.sh installs what .ci/packages.txt lists)"
done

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
