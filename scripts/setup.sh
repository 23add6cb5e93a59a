#!/usr/bin/env bash
# Installs the Debian packages that building, playing and testing the game need.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
run_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}
mapfile -t packages < <(grep -v '^\s*\(#\|$\)' "$here/.ci/packages.txt")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  run_root apt-get update -q
  run_root apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
