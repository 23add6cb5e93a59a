#!/usr/bin/env bash
# The install test: builds the Debian package from a configured and built build folder,
# checks its contents, runs lintian on it (no error and no warning may remain), validates its
# AppStream metadata and desktop entry, installs it with apt-get, starts the installed game
# under Xvfb as an unprivileged user and checks the title menu comes up and no installed file
# changed, opens the manual pages, removes the package again and checks nothing of it is left.
# Also checks a plain `cmake --install` still starts after its prefix is moved. Needs root
# (dpkg), lintian, appstreamcli, Xvfb, xdotool, xwd and python3.
#
#   packaging/test_deb.sh BUILD_DIR
#
# Prints one line per check and ends with "install: N passed, M failed"; exit status 0 only
# when every check passed. The package is never left installed.
set -u

here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/.." && pwd)
# The PATH a user gets on Debian (login.defs): the games live in /usr/games.
user_path=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games
passed=0
failed=0
pass() { passed=$((passed + 1)); echo "ok   - $*"; }
fail() { failed=$((failed + 1)); echo "FAIL - $*"; }
check() {   # check DESCRIPTION COMMAND...: passes when the command succeeds
  local what=$1
  shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}
finish() {
  echo "install: $passed passed, $failed failed"
  [ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
  exit $?
}
abort() {   # a check that later ones cannot do without
  fail "$*"
  finish
}

if [ $# -ne 1 ] || [ ! -f "$1/CMakeCache.txt" ]; then
  echo "usage: $0 BUILD_DIR (a configured build folder of the game)" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
[ "$(id -u)" -eq 0 ] || abort "runs as root (it installs and removes a package)"
for tool in cmake cpack dpkg dpkg-deb apt-get lintian appstreamcli Xvfb xdotool xwd python3 desktop-file-validate \
    setpriv; do
  command -v "$tool" >/dev/null 2>&1 || abort "$tool is available"
done
if dpkg-query -W -f='${Status}' orvandel 2>/dev/null | grep -q 'installed'; then
  abort "orvandel is not installed yet (remove it first: apt-get purge orvandel)"
fi

tmp=$(mktemp -d)
chmod 755 "$tmp"   # the unprivileged player reads the relocated install from here
installed_by_us=0
game_pid=
# shellcheck source=scripts/xvfb.sh
. "$source_dir/scripts/xvfb.sh"
cleanup() {
  if [ -n "$game_pid" ]; then kill "$game_pid" 2>/dev/null; wait "$game_pid" 2>/dev/null; fi
  stop_xvfb
  if [ "$installed_by_us" = 1 ] && dpkg-query -W -f='${Status}' orvandel 2>/dev/null | grep -q 'installed'; then
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -q orvandel >/dev/null 2>&1
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# ---- the package ----
cmake --build "$build" >"$tmp/build.log" 2>&1 || { cat "$tmp/build.log"; abort "the build folder builds"; }
rm -f "$build"/orvandel_*.deb
(cd "$build" && cpack -G DEB) >"$tmp/cpack.log" 2>&1 || { cat "$tmp/cpack.log"; abort "cpack -G DEB builds a package"; }
debs=("$build"/orvandel_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || abort "cpack -G DEB builds one orvandel_*.deb"
deb=${debs[0]}
pass "cpack -G DEB builds $(basename "$deb")"

field() { dpkg-deb -f "$deb" "$1"; }
check "Section is games" [ "$(field Section)" = games ]
check "Maintainer is set" [ -n "$(field Maintainer)" ]
depends=$(field Depends)
for lib in libsdl1.2debian libsdl-image1.2 libsdl-mixer1.2; do
  check "Depends on $lib" grep -Eq "(^|, )$lib( |,|$)" <<<"$depends"
done

# Paths as dpkg lists them once installed: absolute, no trailing slash, without "/." itself.
dpkg-deb -c "$deb" | awk '{ p = $0; for (i = 0; i < 5; i++) sub(/^ *[^ ]+ +/, "", p)
                            sub(/ -> .*/, "", p); sub(/^\./, "", p); sub(/\/$/, "", p); if (p != "") print p }' \
  | sort >"$tmp/contents"
expected=(/usr/games/orvandel /usr/libexec/orvandel/orvandel /usr/share/applications/orvandel.desktop
  /usr/share/man/man6/orvandel.6.gz /usr/share/doc/orvandel/copyright /usr/share/doc/orvandel/changelog.gz)
for size in 32 48 64 128; do expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/orvandel.png"); done
[ -x "$build/orvandel-check-level" ] &&
  expected+=(/usr/games/orvandel-check-level /usr/share/man/man6/orvandel-check-level.6.gz)
while IFS= read -r file; do expected+=("/usr/share/games/orvandel/Data/$file"); done \
  < <(cd "$build/Data" && find . -type f | sed 's|^\./||' | sort)
missing=0
for path in "${expected[@]}"; do
  grep -qxF -- "$path" "$tmp/contents" || { echo "     not in the package: $path"; missing=1; }
done
check "the package holds the launcher, game, checker, every file of Data, the desktop entry, icons, manual pages, copyright and changelog" [ $missing = 0 ]
check "the package installs nothing outside /usr" [ -z "$(grep -v '^/usr\(/\|$\)' "$tmp/contents")" ]
check "nothing in the package is writable by others" [ -z "$(dpkg-deb -c "$deb" | awk '$1 ~ /^.{8}w/ && $1 !~ /^l/')" ]

# lintian with every tag it has: errors and warnings fail, the rest is shown.
lintian --pedantic --info --display-experimental --tag-display-limit 0 "$deb" >"$tmp/lintian.log" 2>&1
lintian_status=$?
grep -v '^running with root privileges' "$tmp/lintian.log" | sed 's/^/     | /'
lintian_clean() { [ "$lintian_status" = 0 ] && ! grep -q '^[EW]: ' "$tmp/lintian.log"; }
check "lintian reports no error and no warning (status $lintian_status)" lintian_clean

dpkg-deb -x "$deb" "$tmp/unpacked"
metainfo=("$tmp"/unpacked/usr/share/metainfo/*.metainfo.xml)
if [ ${#metainfo[@]} -eq 1 ] && [ -f "${metainfo[0]}" ]; then
  pass "the package holds one AppStream metainfo file ($(basename "${metainfo[0]}"))"
  # --no-net: the screenshots' addresses are not fetched.
  appstreamcli validate --no-net --pedantic "${metainfo[0]}" >"$tmp/appstream.log" 2>&1
  appstream_status=$?
  sed 's/^/     | /' "$tmp/appstream.log"
  check "appstreamcli validate passes the metainfo file" [ "$appstream_status" = 0 ]
  # Every screenshot of the desktop game that the README shows is listed, and every one listed
  # is one of them (the web-*.png pictures show the browser page, which the package is not).
  listed=$(grep -o '<image[^>]*>[^<]*</image>' "${metainfo[0]}" | sed 's|.*/\([^/<]*\)</image>|\1|' | sort)
  shown=$(grep -o 'docs/screenshots/[^)]*\.png' "$source_dir/README.md" | sed 's|.*/||' | grep -v '^web-' | sort -u)
  same_screenshots() { [ -n "$shown" ] && [ "$listed" = "$shown" ]; }
  check "the metainfo lists the README's screenshots ($(paste -sd ' ' <<<"$listed"))" same_screenshots
  check "the metainfo's launchable is the packaged desktop entry" \
    grep -q '<launchable type="desktop-id">orvandel.desktop</launchable>' "${metainfo[0]}"
else
  fail "the package holds one AppStream metainfo file"
fi
check "the desktop entry passes desktop-file-validate" \
  desktop-file-validate "$tmp/unpacked/usr/share/applications/orvandel.desktop"
check "the desktop entry is in the Game category and starts orvandel" \
  grep -q '^Categories=\(.*;\)\?Game;' "$tmp/unpacked/usr/share/applications/orvandel.desktop"
# Each icon: a well-formed PNG (chunk CRCs, zlib stream) of the size its folder names.
check_png() {
  python3 - "$@" <<'EOF'
import struct, sys, zlib
for path in sys.argv[1:]:
    size = int(path.split("/")[-3].split("x")[0])
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: no PNG signature")
    pos, idat, ihdr, types = 8, b"", None, []
    while pos < len(data):
        n, = struct.unpack(">I", data[pos:pos + 4])
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + n]
        crc, = struct.unpack(">I", data[pos + 8 + n:pos + 12 + n])
        if zlib.crc32(kind + body) != crc:
            sys.exit(f"{path}: bad CRC in {kind}")
        types.append(kind)
        if kind == b"IHDR":
            ihdr = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    if types[0] != b"IHDR" or types[-1] != b"IEND" or ihdr is None:
        sys.exit(f"{path}: bad chunk order")
    w, h, depth, colour = ihdr[:4]
    if (w, h) != (size, size) or depth != 8 or colour != 6:
        sys.exit(f"{path}: {w}x{h} depth {depth} type {colour}, not {size}x{size} RGBA")
    raw = zlib.decompress(idat)
    if len(raw) != h * (1 + 4 * w):
        sys.exit(f"{path}: {len(raw)} bytes of pixels")
    if not any(raw[1 + y * (1 + 4 * w) + 4 * x + 3] for y in range(h) for x in range(w)):
        sys.exit(f"{path}: fully transparent")
EOF
}
check "the icons are well-formed PNGs of their sizes" check_png "$tmp"/unpacked/usr/share/icons/hicolor/*/apps/orvandel.png

# ---- a display, and a way to see the title menu come up ----
# -ac: the unprivileged player connects too.
start_xvfb "$tmp/xvfb.log" -ac || abort "Xvfb starts"
display=$DISPLAY   # given to the game alone
unset DISPLAY

# Counts the pixels of a window dump (xwd format, 24/32 bits per pixel) that are not black.
count_lit() {
  python3 -c '
import struct, sys
d = sys.stdin.buffer.read()
if len(d) < 100:
    print(0); sys.exit()
f = struct.unpack(">25I", d[:100])
header, w, h, order, bpp, line, masks, ncolours = f[0], f[4], f[5], f[7], f[11], f[12], f[14:17], f[19]
if bpp not in (24, 32):
    print(0); sys.exit()
start = header + 12 * ncolours
mask = masks[0] | masks[1] | masks[2]
step, end = bpp // 8, "big" if order else "little"
lit = 0
for y in range(h):
    row = d[start + y * line:start + y * line + w * step]
    lit += sum(1 for x in range(0, len(row), step) if int.from_bytes(row[x:x + step], end) & mask)
print(lit)'
}

# title_menu_comes_up LABEL COMMAND...: starts COMMAND (from /, as the unprivileged player when
# there is one) and checks a 640 x 480 window named Orvandel shows a lit picture; then ends it.
title_menu_comes_up() {
  local label=$1
  shift
  local -a as_player=()
  if id nobody >/dev/null 2>&1; then
    as_player=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
  fi
  (cd / && exec env -i PATH="$user_path" HOME=/nonexistent DISPLAY="$display" "${as_player[@]}" "$@") \
    >"$tmp/game.log" 2>&1 &
  game_pid=$!
  local window= lit=0 geometry=
  for _ in $(seq 100); do
    kill -0 "$game_pid" 2>/dev/null || break
    window=$(DISPLAY=$display xdotool search --name '^Orvandel$' 2>/dev/null | head -n1)
    [ -n "$window" ] && break
    sleep 0.1
  done
  if [ -z "$window" ]; then
    if ! kill -0 "$game_pid" 2>/dev/null; then
      wait "$game_pid"
      echo "     the game ended with status $? before its window appeared; its output:"
      game_pid=
    fi
    sed 's/^/     | /' "$tmp/game.log"
    fail "$label: a window named Orvandel appears"
  else
    pass "$label: a window named Orvandel appears"
    [ ${#as_player[@]} -gt 0 ] && check "$label: the game runs as an unprivileged user" \
      [ "$(ps -o user= -p "$game_pid" | tr -d ' ')" = nobody ]
    geometry=$(DISPLAY=$display xdotool getwindowgeometry --shell "$window" | grep -E '^(WIDTH|HEIGHT)=' | tr '\n' ' ')
    check "$label: the window is 640 x 480 ($geometry)" [ "$geometry" = "WIDTH=640 HEIGHT=480 " ]
    for _ in $(seq 50); do
      lit=$(DISPLAY=$display xwd -silent -id "$window" 2>/dev/null | count_lit)
      [ "${lit:-0}" -gt 0 ] && break
      sleep 0.2
    done
    check "$label: the title menu is drawn ($lit lit pixels)" [ "${lit:-0}" -gt 1000 ]
    check "$label: the game is still running" kill -0 "$game_pid"
  fi
  if [ -n "$game_pid" ]; then
    kill "$game_pid" 2>/dev/null
    wait "$game_pid" 2>/dev/null
    game_pid=
  fi
}

# ---- a plain install, moved elsewhere, started through a link to its launcher ----
if cmake --install "$build" --prefix "$tmp/prefix" --component game >"$tmp/install.log" 2>&1; then
  pass "cmake --install installs the game"
  mv "$tmp/prefix" "$tmp/moved"
  mkdir "$tmp/links"
  ln -s ../moved/games/orvandel "$tmp/links/orvandel"
  title_menu_comes_up "moved prefix" "$tmp/links/orvandel"
  mv "$tmp/moved/share/games/orvandel/Data" "$tmp/Data.away"
  timeout 10 env -i PATH=/usr/bin:/bin "$tmp/moved/games/orvandel" >"$tmp/launcher.log" 2>&1
  status=$?
  check "without its Data the launcher stops with status 1 and says why" \
    eval '[ $status = 1 ] && grep -q "data is missing" "$tmp/launcher.log"'
else
  cat "$tmp/install.log"
  fail "cmake --install installs the game"
fi

# ---- install the package, play, remove it ----
# Which of the package's paths exist before: those may stay (shared folders), no other may.
while IFS= read -r path; do
  [ -e "$path" ] || [ -L "$path" ] && echo "$path"
done <"$tmp/contents" >"$tmp/existed"

installed_by_us=1
if (cd "$(dirname "$deb")" && DEBIAN_FRONTEND=noninteractive apt-get install -y -q "./$(basename "$deb")") \
    >"$tmp/apt.log" 2>&1; then
  pass "apt-get install ./$(basename "$deb")"
else
  cat "$tmp/apt.log"
  abort "apt-get install ./$(basename "$deb")"
fi
dpkg -L orvandel | grep -v '^/\.$' | sort >"$tmp/listed"
check "dpkg lists every file of the package" eval '[ -z "$(comm -23 "$tmp/contents" "$tmp/listed")" ]'
check "orvandel is on a user's PATH at /usr/games/orvandel" \
  [ "$(env -i PATH="$user_path" sh -c 'command -v orvandel')" = /usr/games/orvandel ]
title_menu_comes_up "installed package" orvandel
check "playing changed no installed file (dpkg --verify)" eval '[ -z "$(dpkg --verify orvandel 2>&1)" ]'
if [ -x "$build/orvandel-check-level" ]; then
  check "the installed checker passes the installed levels" \
    env -i PATH="$user_path" orvandel-check-level /usr/share/games/orvandel/Data/level1.txt \
    /usr/share/games/orvandel/Data/level9.txt >/dev/null
fi
for page in orvandel orvandel-check-level; do
  [ "$page" = orvandel-check-level ] && [ ! -x "$build/orvandel-check-level" ] && continue
  check "man 6 $page opens its page" eval "MANPAGER=cat man -P cat 6 $page 2>/dev/null | grep -q '^NAME'"
done

DEBIAN_FRONTEND=noninteractive apt-get purge -y -q orvandel >"$tmp/apt.log" 2>&1 || cat "$tmp/apt.log"
check "apt-get purge orvandel removes the package" \
  eval '! dpkg-query -W -f="\${Status}" orvandel 2>/dev/null | grep -q installed'
left=$(while IFS= read -r path; do
  { [ -e "$path" ] || [ -L "$path" ]; } && ! grep -qxF -- "$path" "$tmp/existed" && echo "$path"
done <"$tmp/listed")
[ -n "$left" ] && echo "$left" | sed 's/^/     left behind: /'
check "nothing the package installed is left behind" [ -z "$left" ]
check "no game folder is left in /usr/share/games or /usr/libexec" \
  eval '[ ! -e /usr/share/games/orvandel ] && [ ! -e /usr/libexec/orvandel ]'

finish
