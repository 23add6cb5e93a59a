#!/bin/bash
# The browser run: the web build in headless Chromium, then in headless Firefox ESR for the cases
# its automation can drive, played by script, judged by pixels.
#
#   tests/web/run_web.sh BUILD_WEB [--update-docs]
#
# BUILD_WEB is the folder of `emcmake cmake -S . -B BUILD_WEB && cmake --build BUILD_WEB`:
# its site/ is served from 127.0.0.1 by our own small server for the length of the run, and
# its native/ sub-build gives the Data and the level checker from which the expected frames
# are composed. Screenshots and the page's console go to $ORVANDEL_WEB_SHOTS, or
# BUILD_WEB/web-shots; --update-docs also copies a chosen few into docs/screenshots/.
#
# ORVANDEL_WEB_ONLY=part,part runs only those parts: prepare (the checks of the site, the
# test's packages and the expected frames, composed into BUILD_WEB/web-plan), chromium and
# firefox (the game's page in each browser) and editor (the editor's page, in Chromium).
# CTest runs prepare as the fixture `web_site` and each other part as a test of its own,
# which then takes the plan prepare composed.
set -u

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)

usage() { echo "usage: $0 BUILD_WEB [--update-docs]" >&2; exit 2; }
[ $# -ge 1 ] || usage
update_docs=0
if [ $# -ge 2 ]; then
  [ "$2" = "--update-docs" ] || usage
  update_docs=1
fi

fail() { echo "web: $*" >&2; exit 1; }
only=",${ORVANDEL_WEB_ONLY:-prepare,chromium,firefox,editor},"
for part in ${only//,/ }; do
  case $part in
    prepare | chromium | firefox | editor) ;;
    *) fail "no part '$part' (there are: prepare, chromium, firefox, editor)" ;;
  esac
done
wants() { [[ "$only" == *",$1,"* ]]; }

[ -d "$1" ] || fail "no build folder $1"
build=$(cd "$1" && pwd)
{ [ -f "$build/site/index.html" ] && [ -f "$build/site/sw.js" ]; } || fail "no $build/site (build the web page first)"
[ -f "$build/web-parts/page.js" ] || fail "no $build/web-parts (the parts the site is made of)"
export ORVANDEL_WEB_PARTS="$build/web-parts"   # a second build is made from them (the update case)
export ORVANDEL_WEB_SITE="$build/site"
[ -d "$build/native/Data" ] || fail "no $build/native/Data (built with ORVANDEL_DATA_DIR? the run needs the native sub-build)"
[ -f "$build/native/layout.json" ] || fail "no $build/native/layout.json (the native sub-build writes it)"
export ORVANDEL_LAYOUT="$build/native/layout.json"   # the screens' layout, read by layout.py
chromium=${ORVANDEL_CHROMIUM:-/usr/bin/chromium}
[ -x "$chromium" ] || fail "missing $chromium (Debian package chromium)"
command -v node >/dev/null || fail "missing node (Debian package nodejs)"
shots=${ORVANDEL_WEB_SHOTS:-$build/web-shots}
plan=$build/web-plan
if wants prepare; then
  if [ ! -d "$here/node_modules/puppeteer-core" ]; then
    (cd "$here" && npm ci --no-audit --no-fund >/dev/null) || fail "npm ci in tests/web failed"
  fi
  rm -rf "$plan"
  mkdir -p "$plan" || fail "cannot create $plan"
  python3 "$here/plan.py" "$build/native" "$plan" || fail "composing the expected frames failed"
fi
[ "$only" = ",prepare," ] && exit 0
[ -d "$here/node_modules/puppeteer-core" ] || fail "no tests/web/node_modules (run the prepare part first)"
[ -f "$plan/plan.json" ] || fail "no $plan/plan.json (run the prepare part first)"
mkdir -p "$shots" || fail "cannot create $shots"

server=
stop_server() { [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null; server=; }
trap stop_server EXIT
coproc SERVE { exec python3 "$here/serve.py" "$build/site" --precompressed; }
server=$SERVE_PID
read -r -t 10 word port <&"${SERVE[0]}" || fail "the static server did not start"
[ "$word" = port ] || fail "the static server said: $word $port"

status=0
if wants chromium; then
  ORVANDEL_CHROMIUM=$chromium node "$here/web_e2e.js" "http://127.0.0.1:$port/index.html" "$plan" "$shots" || status=1
fi
firefox=${ORVANDEL_FIREFOX:-/usr/bin/firefox-esr}
if ! wants firefox; then
  :
elif [ -x "$firefox" ]; then
  echo "# the same plan in Firefox"
  ORVANDEL_BROWSER=firefox ORVANDEL_FIREFOX=$firefox node "$here/web_e2e.js" "http://127.0.0.1:$port/index.html" \
    "$plan" "$shots/firefox" || status=1
else
  echo "web: no $firefox (Debian package firefox-esr): the Firefox run is left out" >&2
  status=1
fi
# The maze editor's page, when the site has it: drawn, proven, kept, played, shared.
if wants editor && [ -f "$build/site/editor.html" ]; then
  ORVANDEL_CHROMIUM=$chromium node "$here/editor_web.js" "http://127.0.0.1:$port/editor.html" "$build/native" "$shots" ||
    status=1
fi
stop_server
if [ "$status" -eq 0 ] && [ "$update_docs" -eq 1 ]; then
  for shot in web-level-1 web-full-screen web-end-screen web-lock-lost web-1366x768 web-phone-level-1 web-phone-portrait web-editor; do
    cp "$shots/$shot.png" "$repo/docs/screenshots/" || status=1
  done
fi
exit "$status"
