#!/bin/bash
# The Windows build under Wine in a private Xvfb: the zip unpacked as a player unpacks it, the
# desktop end-to-end run played against orvandel.exe, then level files with CR LF and Ctrl-Z
# (text_levels.py), the sound it writes (sound_check.py), the editor (editor_check.py), the
# pack launcher (levels_check.py), the installer (installer_check.py) and the SDL-free test
# suites cross-built (the maze model's). CTest runs each part as a test of its own
# (tests/windows/tests.cmake).
#
#   tests/windows/run_wine.sh [BUILD_DIR [LAYOUT_JSON]]
#
# BUILD_DIR is the Windows build after cpack (default build-windows): the zip, the installer,
# the model tests, and native/layout.json from its native build unless LAYOUT_JSON names
# another build's. The Wine prefix lives in ORVANDEL_WINDOWS_CACHE and is made on the first
# run. Screenshots and logs go to BUILD_DIR/wine-shots. ORVANDEL_E2E_ONLY picks scenarios of
# e2e.py as for run_e2e.sh; ORVANDEL_WINE_SOUND=no skips the sound check; ORVANDEL_WINE_ONLY
# names the parts to run, of "e2e text sound editor levels installer resources model" (all when unset;
# "none" only makes the prefix ready and unpacks the zip).
#
# What Wine gives, and the run expects: a 640x480 window as on Linux; full screen cannot
# switch Xvfb's mode, so the picture stands unscaled in the middle of the screen; no sound
# device, so sound is heard through SDL's disk writer.
set -u

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
out=${1:-$repo/build-windows}
fail() { echo "wine: $*" >&2; exit 1; }
[ -d "$out" ] || fail "no build folder $out (cmake --workflow --preset windows)"
out=$(cd "$out" && pwd)
layout=${2:-$out/native/layout.json}
zip_file=$out/orvandel-windows-x86_64.zip
setup=$out/orvandel-setup.exe
[ -f "$zip_file" ] || fail "no $zip_file (cpack writes it)"
[ -f "$layout" ] || fail "no $layout (the screens' layout of a native build)"

python=/usr/bin/python3   # Debian's python3-xlib is installed for the system interpreter
for tool in wine wineboot wineserver unzip Xvfb xdotool xset xwd convert identify; do
  command -v "$tool" >/dev/null || fail "missing $tool (.ci/packages.txt lists it: bash scripts/setup.sh)"
done

cache=${ORVANDEL_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/orvandel-windows}
mkdir -p "$cache" || fail "cannot create $cache"
export WINEPREFIX
WINEPREFIX=$(cd "$cache" && pwd)/wine
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"   # no .NET or Gecko prompts, no menu entries on the host
# Wine's desktop integration writes into the user's menus and file types: here into the cache.
export XDG_DATA_HOME=$cache/wine-home/data XDG_CONFIG_HOME=$cache/wine-home/config
unset DISPLAY
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "wine: making the prefix $WINEPREFIX"
  { wineboot --init >"$cache/wineboot.log" 2>&1 && wineserver -w; } || fail "wineboot failed (log $cache/wineboot.log)"
fi
# Wine's prefixes call themselves Windows 7; the game and its installer are for Windows 10.
if ! wine cmd /c ver 2>/dev/null | grep -q "Windows 10\."; then
  wine winecfg -v win10 >/dev/null 2>&1 || fail "cannot make $WINEPREFIX a Windows 10"
fi
# A Wine session started without a display keeps none: this one ends before Xvfb is there,
# and with it whatever an interrupted run left running in the prefix.
wineserver -k 2>/dev/null
wineserver -w

shots=${ORVANDEL_E2E_SHOTS:-$out/wine-shots}
mkdir -p "$shots" || fail "cannot create $shots"
shots=$(cd "$shots" && pwd)
rm -f "$shots"/FAILED-*.ppm "$shots"/game-*.log

work=$(mktemp -d) || fail "no temporary folder"
unzip -q "$zip_file" -d "$work" || fail "cannot unpack $zip_file"
game=$work/Orvandel
[ -f "$game/orvandel.exe" ] || fail "the zip holds no Orvandel/orvandel.exe"
cp "$layout" "$game/layout.json"
export ORVANDEL_LAYOUT=$game/layout.json
# The end-to-end run asks the level checker for its ways through the levels: the Windows one.
cat >"$game/orvandel-check-level" <<'WRAP'
#!/bin/sh
exec wine "$(dirname "$0")/orvandel-check-level.exe" "$@"
WRAP
chmod +x "$game/orvandel-check-level"
unpacked=$(cd "$game" && find . | sort)
if [ "${ORVANDEL_WINE_ONLY:-}" = none ]; then
  rm -rf "$work"
  echo "wine: ok - the prefix $WINEPREFIX is ready and the zip unpacks"
  exit 0
fi

# shellcheck source=scripts/xvfb.sh
. "$repo/scripts/xvfb.sh"
driver_pid=""
# shellcheck disable=SC2317  # called by the trap
stop_all() {
  if [ -n "$driver_pid" ]; then
    kill -TERM "$driver_pid" 2>/dev/null
    wait "$driver_pid" 2>/dev/null
  fi
  wineserver -k 2>/dev/null
  stop_xvfb
  rm -rf "$work"
}
trap stop_all EXIT
trap 'exit 130' INT TERM

start_xvfb "$shots/xvfb.log" || fail "Xvfb did not start"
xset r off || fail "xset r off failed on $DISPLAY"
wineserver -p   # one server for every game of the run, not one started per game

# Whether the part $1 is to run (ORVANDEL_WINE_ONLY).
wanted() { [ -z "${ORVANDEL_WINE_ONLY:-}" ] || [[ " $ORVANDEL_WINE_ONLY " == *" $1 "* ]]; }

status=0
export ORVANDEL_E2E_GAME="wine orvandel.exe" ORVANDEL_E2E_GAME_FILES="orvandel.exe *.dll orvandel-check-level*"
export ORVANDEL_E2E_FULL_SCREEN_SCALES=no
export ORVANDEL_E2E_FLOOD_SETTLE_SECONDS=5   # Wine loses clicks behind a flood's backlog (e2e.py)
cd "$repo/tests/e2e" || exit 1
if wanted e2e; then
  "$python" -B "$repo/tests/e2e/e2e.py" "$game" "$shots" &
  driver_pid=$!
  wait "$driver_pid" || status=1
  driver_pid=""
fi

checks=()
wanted text && checks+=("$here/text_levels.py")
[ "${ORVANDEL_WINE_SOUND:-yes}" != no ] && wanted sound && checks+=("$here/sound_check.py")
wanted editor && checks+=("$here/editor_check.py")
wanted levels && checks+=("$here/levels_check.py")
for check in "${checks[@]}"; do
  "$python" -B "$check" "$game" "$shots" &
  driver_pid=$!
  wait "$driver_pid" || status=1
  driver_pid=""
done
if ! wanted installer; then
  :
elif [ -f "$setup" ]; then
  "$python" -B "$here/installer_check.py" "$setup" "$game" "$shots" &
  driver_pid=$!
  wait "$driver_pid" || status=1
  driver_pid=""
else
  echo "wine: FAIL - no $setup to install"
  status=1
fi
# The programs' icon, version information and manifest, read back through Windows' own calls
# by the probe the build makes, against the native build's icon (beside LAYOUT_JSON).
probe=$out/orvandel-resource-probe.exe
icons=$(dirname "$layout")/packaging/icons
if ! wanted resources; then
  :
elif [ -f "$probe" ] && [ -d "$icons" ]; then
  "$python" -B "$here/resources_check.py" "$probe" "$game" "$icons" || status=1
else
  echo "wine: FAIL - no $probe or no $icons (the Windows build and its native build make them)"
  status=1
fi
# The SDL-free suites, cross-built: the maze model, its generator and the level links.
model_tests=$out/orvandel-model-tests.exe
if ! wanted model; then
  :
elif [ -f "$model_tests" ]; then
  if wine "$model_tests" --gtest_brief=1 >"$shots/model-tests.log" 2>&1; then
    echo "wine: ok - the maze model's tests: $(grep -E '^\[  PASSED  \]' "$shots/model-tests.log")"
  else
    tail -n 30 "$shots/model-tests.log"
    echo "wine: FAIL - the maze model's tests (log $shots/model-tests.log)"
    status=1
  fi
else
  echo "wine: FAIL - no $model_tests (the build makes it where GoogleTest's source is)"
  status=1
fi
# The game writes nothing: not even the stdout.txt and stderr.txt of SDL's Windows start-up.
written=$(comm -13 <(echo "$unpacked") <(cd "$game" && find . | sort))
if [ -n "$written" ]; then
  echo "wine: FAIL - files appeared in the game's folder: ${written//$'\n'/ }"
  status=1
else
  echo "wine: ok - after every run the game's folder holds only what the zip put there"
fi
exit "$status"
