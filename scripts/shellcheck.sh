#!/usr/bin/env bash
# Runs shellcheck over every shell script of the tree (build folders and npm's modules left out),
# run from the top, where the scripts' source directives point.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here" || exit 1
command -v shellcheck >/dev/null || { echo "shellcheck not found (see .ci/packages.txt)" >&2; exit 1; }
mapfile -t scripts < <(find . \( -path ./.git -o -path './build*' -o -name node_modules \) -prune -o \
  -type f \( -name '*.sh' -o -name '*.sh.in' -o -path ./.ci/run \) -print | sort)
[ ${#scripts[@]} -gt 0 ] || { echo "shellcheck: no shell scripts found" >&2; exit 1; }
shellcheck -x "${scripts[@]}" && echo "shellcheck: ${#scripts[@]} scripts clean"
