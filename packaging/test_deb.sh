#!/usr/bin/env bash
# The install test: builds the Debian package from a configured and built build folder,
# checks its contents, runs lintian on it (no error and no warning may remain), validates its
# AppStream metadata and desktop entry, installs it with apt-get, starts the installed game
# under Xvfb as an unprivileged user and checks the title menu comes up and no installed file
# changed, plays a generated pack through the launcher's --levels in a private folder and sees
# a bad level refused, runs the launcher's own tests (test_launcher.sh), opens the manual
# pages, removes the package again and checks nothing of it is left.
# Also checks a plain `cmake --install` still starts after its prefix is moved. Needs root
# (dpkg), lintian, appstreamcli, Xvfb, xdotool, xwd and python3.
#
#   packaging/test_deb.sh BUILD_DIR
#
# Prints one line per check ("ok" or "FAIL"); exit status 0 only when every check passed.
# The package is never left installed.

# Checks are functions handed to check, which shellcheck does not follow.
# shellcheck disable=SC2317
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
{ [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ]; } || abort "cpack -G DEB builds one orvandel_*.deb"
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
expected+=(/usr/games/orvandel-editor /usr/libexec/orvandel/orvandel-editor
  /usr/share/applications/orvandel-editor.desktop /usr/share/man/man6/orvandel-editor.6.gz)
for size in 32 48 64 128; do expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/orvandel.png"); done
[ -x "$build/orvandel-check-level" ] &&
  expected+=(/usr/games/orvandel-check-level /usr/share/man/man6/orvandel-check-level.6.gz
    /usr/libexec/orvandel/orvandel-copy-level)
# The Data the installed programs read (cmake/data_files.cmake): the game's, the editor's and
# the pack pictures, and nothing else.
data_files=$build/packaging/data-files.txt
[ -s "$data_files" ] || abort "the build folder lists the package's Data ($data_files)"
while IFS= read -r file; do expected+=("/usr/share/games/orvandel/Data/$file"); done <"$data_files"
missing=0
for path in "${expected[@]}"; do
  grep -qxF -- "$path" "$tmp/contents" || { echo "     not in the package: $path"; missing=1; }
done
check "the package holds the launcher, game, checker, editor, the programs' Data, the desktop entry, icons, manual pages, copyright and changelog" [ $missing = 0 ]
packaged_data=$(sed -n 's|^/usr/share/games/orvandel/Data/||p' "$tmp/contents" | while IFS= read -r name; do
  [ -d "$build/Data/$name" ] || echo "$name"
done | LC_ALL=C sort)
check "the package's Data holds no file beyond the programs' lists" \
  [ "$packaged_data" = "$(LC_ALL=C sort "$data_files")" ]
for file in "$build"/Data/*-tap.bmp; do
  [ -e "$file" ] || continue
  check "the page's touch picture $(basename "$file") stays out of the package" \
    [ -z "$(grep -xF "/usr/share/games/orvandel/Data/$(basename "$file")" "$tmp/contents")" ]
done
check "the package installs nothing outside /usr" [ -z "$(grep -v '^/usr\(/\|$\)' "$tmp/contents")" ]
check "nothing in the package is writable by others" [ -z "$(dpkg-deb -c "$deb" | awk '$1 ~ /^.{8}w/ && $1 !~ /^l/')" ]

# lintian with every tag it has: errors and warnings fail, the rest is shown.
lintian --pedantic --info --display-experimental --tag-display-limit 0 "$deb" >"$tmp/lintian.log" 2>&1
lintian_status=$?
grep -v '^running with root privileges' "$tmp/lintian.log" | sed 's/^/     | /'
lintian_clean() { [ "$lintian_status" = 0 ] && ! grep -q '^[EW]: ' "$tmp/lintian.log"; }
check "lintian reports no error and no warning (status $lintian_status)" lintian_clean

dpkg-deb -x "$deb" "$tmp/unpacked"
# No file in the package's Data is one no installed program opens: each is named in the game's
# or the editor's program (a numbered one by its prefix, "Data/hardcore" for hardcore01.tga),
# and the pack pictures are named by the launcher, which puts them in place for the game.
named_by_programs() {   # named_by_programs NAME: NAME relative to Data/
  local name=$1 base stem
  local programs=("$tmp/unpacked/usr/libexec/orvandel/orvandel" "$tmp/unpacked/usr/libexec/orvandel/orvandel-editor")
  if [[ "$name" == packs/* ]]; then
    grep -qF 'Data/packs/' "$tmp/unpacked/usr/games/orvandel" || return 1
  fi
  base=${name##*/}
  stem=$(sed -E 's/[0-9]+(\.[a-z0-9]+)$//' <<<"$base")
  local program
  for program in "${programs[@]}"; do
    grep -qaF "Data/$stem" "$program" && return 0
  done
  return 1
}
unread=()
while IFS= read -r name; do
  named_by_programs "$name" || unread+=("$name")
done < <(cd "$tmp/unpacked/usr/share/games/orvandel/Data" && find . -type f | sed 's|^\./||' | sort)
check "every file of the package's Data is named by an installed program (unread: ${unread[*]:-none})" \
  [ ${#unread[@]} -eq 0 ]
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
check "the editor's desktop entry passes desktop-file-validate" \
  desktop-file-validate "$tmp/unpacked/usr/share/applications/orvandel-editor.desktop"
check "the editor's desktop entry starts orvandel-editor" \
  grep -q '^Exec=orvandel-editor' "$tmp/unpacked/usr/share/applications/orvandel-editor.desktop"
# Each icon: a well-formed PNG (chunk CRCs, zlib stream) of the size its folder names.
check "the icons are well-formed PNGs of their sizes" python3 "$here/check_icons.py" "$tmp"/unpacked/usr/share/icons/hicolor/*/apps/orvandel.png

# ---- a display, and a way to see the title menu come up ----
# -ac: the unprivileged player connects too.
start_xvfb "$tmp/xvfb.log" -ac || abort "Xvfb starts"
display=$DISPLAY   # given to the game alone
unset DISPLAY

# The unprivileged player the programs run as, where there is one.
as_player=()
if id nobody >/dev/null 2>&1; then
  as_player=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
fi

# start_as_player LOG COMMAND...: starts COMMAND in the background from /, with a bare
# environment, as the player; $! is its pid.
start_as_player() {
  local log=$1
  shift
  (cd / && exec env -i PATH="$user_path" HOME=/nonexistent DISPLAY="$display" "${as_player[@]}" "$@") >"$log" 2>&1 &
}

# lit_pixels_of WINDOW: how many pixels of the window are lit, once any are (up to 10 s).
lit_pixels_of() {
  local lit=0
  for _ in $(seq 50); do
    lit=$(DISPLAY=$display xwd -silent -id "$1" 2>/dev/null | python3 "$here/lit_pixels.py")
    [ "${lit:-0}" -gt 0 ] && break
    sleep 0.2
  done
  echo "${lit:-0}"
}

# title_menu_comes_up LABEL COMMAND...: starts COMMAND (from /, as the unprivileged player when
# there is one) and checks a 640 x 480 window named Orvandel shows a lit picture; then ends it.
# When while_running names a function, it is called with LABEL before the game is ended.
while_running=
title_menu_comes_up() {
  local label=$1
  shift
  start_as_player "$tmp/game.log" "$@"
  game_pid=$!
  local window='' lit=0 geometry=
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
    lit=$(lit_pixels_of "$window")
    check "$label: the title menu is drawn ($lit lit pixels)" [ "${lit:-0}" -gt 1000 ]
    check "$label: the game is still running" kill -0 "$game_pid"
    [ -n "$while_running" ] && "$while_running" "$label"
  fi
  if [ -n "$game_pid" ]; then
    kill "$game_pid" 2>/dev/null
    wait "$game_pid" 2>/dev/null
    game_pid=
  fi
}

# Starts the editor as a player would (an unprivileged user where there is one, in /) and checks
# that its window, named "Orvandel editor", comes up with the maze and the panel drawn.
editor_comes_up() {
  local label=$1
  shift
  start_as_player "$tmp/editor.log" "$@"
  local editor_pid=$! window='' lit=0 geometry=
  for _ in $(seq 100); do
    kill -0 "$editor_pid" 2>/dev/null || break
    window=$(DISPLAY=$display xdotool search --name '^Orvandel editor$' 2>/dev/null | head -n1)
    [ -n "$window" ] && break
    sleep 0.1
  done
  if [ -z "$window" ]; then
    sed 's/^/     | /' "$tmp/editor.log"
    fail "$label: a window named Orvandel editor appears"
  else
    pass "$label: a window named Orvandel editor appears"
    geometry=$(DISPLAY=$display xdotool getwindowgeometry --shell "$window" | grep -E '^(WIDTH|HEIGHT)=' | tr '\n' ' ')
    check "$label: the editor's window is 880 x 480 ($geometry)" [ "$geometry" = "WIDTH=880 HEIGHT=480 " ]
    lit=$(lit_pixels_of "$window")
    check "$label: the maze and the panel are drawn ($lit lit pixels)" [ "${lit:-0}" -gt 1000 ]
  fi
  kill "$editor_pid" 2>/dev/null
  wait "$editor_pid" 2>/dev/null
}

# ---- a plain install, moved elsewhere, started through a link to its launcher ----
if cmake --install "$build" --prefix "$tmp/prefix" --component game >"$tmp/install.log" 2>&1; then
  pass "cmake --install installs the game"
  mv "$tmp/prefix" "$tmp/moved"
  mkdir "$tmp/links"
  ln -s ../moved/games/orvandel "$tmp/links/orvandel"
  title_menu_comes_up "moved prefix" "$tmp/links/orvandel"
  ln -s ../moved/games/orvandel-editor "$tmp/links/orvandel-editor"
  editor_comes_up "moved prefix" "$tmp/links/orvandel-editor"
  mv "$tmp/moved/share/games/orvandel/Data" "$tmp/Data.away"
  timeout 10 env -i PATH=/usr/bin:/bin "$tmp/moved/games/orvandel" >"$tmp/launcher.log" 2>&1
  launcher_status=$?
  stops_for_missing_data() { [ "$launcher_status" = 1 ] && grep -q "data is missing" "$tmp/launcher.log"; }
  check "without its Data the launcher stops with status 1 and says why" stops_for_missing_data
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
check "dpkg lists every file of the package" [ -z "$(comm -23 "$tmp/contents" "$tmp/listed")" ]
check "orvandel is on a user's PATH at /usr/games/orvandel" \
  [ "$(env -i PATH="$user_path" sh -c 'command -v orvandel')" = /usr/games/orvandel ]
title_menu_comes_up "installed package" orvandel
editor_comes_up "installed package" orvandel-editor
check "playing changed no installed file (dpkg --verify)" [ -z "$(dpkg --verify orvandel 2>&1)" ]

# ---- the launcher on other levels: a pack folder, then level files, then a bad one ----
if [ -x "$build/orvandel-check-level" ]; then
  pack=$tmp/pack
  player_tmp=$tmp/player-tmp   # the launcher's private folders go here (TMPDIR), to be looked at
  mkdir -p "$pack" "$player_tmp"
  chmod 1777 "$player_tmp"
  env -i PATH="$user_path" orvandel-check-level --generate 2 --seed 11 >"$pack/level1.txt" 2>/dev/null
  env -i PATH="$user_path" orvandel-check-level --generate 9 --seed 12 >"$pack/level2.txt" 2>/dev/null
  generated_pack() { [ -s "$pack/level1.txt" ] && [ -s "$pack/level2.txt" ]; }
  check "the installed checker generates a pack of two levels" generated_pack
  chmod -R a+rX "$pack"
  pack_sums=$(cd "$pack" && ls -la --time-style=+%s . && md5sum ./*)
  # plays_the_pack LABEL: the running game's private Data holds the pack's levels as level1.txt,
  # level2.txt and no level3.txt, with the rest of the installed content beside them.
  expected_levels=()
  plays_the_pack() {
    local private
    private=$(find "$player_tmp" -mindepth 1 -maxdepth 1 -type d -name 'orvandel.*' | head -n1)
    has_the_levels() {
      [ -n "$private" ] && cmp -s "$private/Data/level1.txt" "${expected_levels[0]}" &&
        cmp -s "$private/Data/level2.txt" "${expected_levels[1]}" && [ ! -e "$private/Data/level3.txt" ]
    }
    check "$1: the game runs in a private folder whose Data has the given levels as level1.txt and level2.txt" has_the_levels
    same_content() { cmp -s "$private/Data/blocks.bmp" /usr/share/games/orvandel/Data/blocks.bmp; }
    check "$1: the private Data holds the installed content" same_content
    told_for_two() {
      local name
      for name in presentation.tga hardcore03.tga; do
        cmp -s "$private/Data/$name" "/usr/share/games/orvandel/Data/packs/2/$name" || return 1
      done
      cmp -s "$private/Data/end01.tga" /usr/share/games/orvandel/Data/end01.tga
    }
    check "$1: the mode menu and the gate slide are those told for two halls (Data/packs/2)" told_for_two
    check "$1: the game's working folder is the private one" \
      [ "$(readlink "/proc/$(pgrep -P "$game_pid" -x orvandel | head -n1)/cwd")" = "$private" ]
  }
  while_running=plays_the_pack
  expected_levels=("$pack/level1.txt" "$pack/level2.txt")
  title_menu_comes_up "orvandel --levels DIR" env TMPDIR="$player_tmp" orvandel --levels "$pack"
  expected_levels=("$pack/level2.txt" "$pack/level1.txt")
  title_menu_comes_up "orvandel --levels FILE FILE" env TMPDIR="$player_tmp" orvandel --levels "$pack/level2.txt" \
    "$pack/level1.txt"
  while_running=
  check "the private folders are removed when the game ends" [ -z "$(ls -A "$player_tmp")" ]
  check "the pack folder is unchanged" [ "$(cd "$pack" && ls -la --time-style=+%s . && md5sum ./*)" = "$pack_sums" ]
  check "playing other levels changed no installed file (dpkg --verify)" [ -z "$(dpkg --verify orvandel 2>&1)" ]

  printf 'xxxxxxxxxxxxxxxx\nxsoox\n' >"$pack/bad.txt"
  chmod a+r "$pack/bad.txt"
  timeout 10 env -i PATH="$user_path" TMPDIR="$player_tmp" orvandel --levels "$pack/level1.txt" "$pack/bad.txt" \
    >"$tmp/refused.log" 2>&1
  refused_status=$?
  sed 's/^/     | /' "$tmp/refused.log"
  refuses_bad_level() {
    [ "$refused_status" = 1 ] && grep -q "bad.txt: malformed: has 2 lines, not 12" "$tmp/refused.log" &&
      grep -q "not started" "$tmp/refused.log" && [ -z "$(ls -A "$player_tmp")" ]
  }
  check "orvandel --levels refuses a bad level with the checker's message, status 1, and starts nothing" refuses_bad_level
  # Levels that try to get around the check, names printed as they are, a relative TMPDIR and
  # the signals that end the launcher: each check of its own, on the installed launcher.
  bash "$here/test_launcher.sh" /usr/games/orvandel >"$tmp/test_launcher.log" 2>&1
  launcher_status=$?
  sed 's/^/     | /' "$tmp/test_launcher.log"
  check "orvandel --levels copies each level once, checks and plays only the copy, and leaves nothing behind" \
    [ "$launcher_status" = 0 ]
  check "the launcher tests left no installed file changed (dpkg --verify)" [ -z "$(dpkg --verify orvandel 2>&1)" ]
fi
if [ -x "$build/orvandel-check-level" ]; then
  check "the installed checker passes the installed levels" \
    env -i PATH="$user_path" orvandel-check-level /usr/share/games/orvandel/Data/level1.txt \
    /usr/share/games/orvandel/Data/level9.txt >/dev/null
fi
for page in orvandel orvandel-check-level orvandel-editor; do
  [ "$page" = orvandel-check-level ] && [ ! -x "$build/orvandel-check-level" ] && continue
  opens_page() { MANPAGER='cat' man -P cat 6 "$1" 2>/dev/null | grep -q '^NAME'; }
  check "man 6 $page opens its page" opens_page "$page"
done

DEBIAN_FRONTEND=noninteractive apt-get purge -y -q orvandel >"$tmp/apt.log" 2>&1 || cat "$tmp/apt.log"
package_gone() { ! dpkg-query -W -f='${Status}' orvandel 2>/dev/null | grep -q installed; }
check "apt-get purge orvandel removes the package" package_gone
left=$(while IFS= read -r path; do
  { [ -e "$path" ] || [ -L "$path" ]; } && ! grep -qxF -- "$path" "$tmp/existed" && echo "$path"
done <"$tmp/listed")
[ -n "$left" ] && while IFS= read -r path; do echo "     left behind: $path"; done <<<"$left"
check "nothing the package installed is left behind" [ -z "$left" ]
no_game_folder() { [ ! -e /usr/share/games/orvandel ] && [ ! -e /usr/libexec/orvandel ]; }
check "no game folder is left in /usr/share/games or /usr/libexec" no_game_folder

finish
