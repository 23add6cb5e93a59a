#!/usr/bin/env bash
# Installs the Debian packages that building, playing and testing the game need.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
run_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}
# The release's code name (bookworm, trixie, ...), which picks the per-release lines of the list.
# shellcheck source=/dev/null
release=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
if [ -z "$release" ]; then
  echo "setup: cannot tell the Debian release from /etc/os-release" >&2
  exit 1
fi
packages=()
known=" "   # every release some line is tagged for
while read -r name tags; do
  case "$name" in '' | '#'*) continue ;; esac
  if [ -n "$tags" ]; then
    read -r -a for_releases <<<"${tags//[\[\],]/ }"
    known+="${for_releases[*]} "
    case " ${for_releases[*]} " in
      *" $release "*) ;;
      *) continue ;;
    esac
  fi
  packages+=("$name")
done <"$here/.ci/packages.txt"
if [ "$known" != " " ] && [[ "$known" != *" $release "* ]]; then
  echo "setup: .ci/packages.txt has no lines for Debian '$release' (it knows:$known); add them" >&2
  exit 1
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" && continue
  # Node.js from other builds than Debian's (NodeSource's nodejs, which conflicts with Debian's
  # npm) brings its own npm: a working npm command stands for the package.
  if [ "$p" = npm ] && type -P npm >/dev/null && npm --version >/dev/null 2>&1; then
    continue
  fi
  missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  run_root apt-get update -q
  run_root apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
