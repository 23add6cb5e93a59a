# shellcheck shell=bash
# Source packages for the builds that compile the media libraries themselves (the fuzzers'
# instrumented libraries, the Windows build): sourced, not run.
#
# Debian's source packages come through a private apt state: deb-src entries with the URIs,
# suites and components of this machine's own enabled deb entries (both of apt's formats),
# and the same once more for a fallback release, whose sources stand in where this release
# has none or the mirror does not serve all of them (classic SDL 1.2 left Debian after 12;
# Debian 13's sdl-mixer1.2 is served only in part). Nothing under /etc/apt changes. SDL_image
# 1.2, whose tarballs the mirror does not serve, comes from a folder of source archives,
# checked against its SHA-256.
#
#   source_packages_init DIR LOG [FALLBACK]   the apt state under DIR, its indexes fetched
#   source_package_fetch NAME DEST            NAME unpacked into DEST, checked against its .dsc
#   sdl_image_unpack DEPS DEST                the SDL_image archive of DEPS unpacked into DEST
#
# source_package_versions lists what was unpacked ("libsdl1.2_1.2.15+dfsg2-8", ...). The
# functions return non-zero on failure and say why in LOG.

sdl_image_archive=SDL_image-1.2-2ffb2e3e1eba.tar.xz
sdl_image_sha256=6473024ea1604feca82f73b31b9d3bf4a4e56fa4d83f8b14d74553d8f66590c0
# shellcheck disable=SC2034  # for the scripts that source this one
sdl_image_commit=2ffb2e3e1eba037897164e3ac6c67570d8bccd79

source_package_versions=()
source_apt_dir=""
source_log=/dev/null
source_release=""
source_fallback=bookworm
source_apt_options=()

source_packages_init() {   # source_packages_init DIR LOG [FALLBACK]
  source_apt_dir=$1
  source_log=$2
  source_fallback=${3:-bookworm}
  # shellcheck source=/dev/null
  source_release=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  if [ -z "$source_release" ]; then
    echo "cannot tell the Debian release from /etc/os-release" >>"$source_log"
    return 1
  fi
  rm -rf "$source_apt_dir"
  mkdir -p "$source_apt_dir/lists/partial" "$source_apt_dir/cache/archives/partial" "$source_apt_dir/sources.list.d"
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk -v release="$source_release" -v fallback="$source_fallback" 'BEGIN { RS = ""; ORS = "\n\n" }
         /(^|\n)Enabled:[[:space:]]*no/ { next }
         /(^|\n)Types:[^\n]*(^|[[:space:]])deb([[:space:]]|$)/ {
           sub(/Types:[^\n]*/, "Types: deb-src"); print
           if (release != fallback && match($0, /(^|\n)Suites:[^\n]*/)) {
             suites = " " substr($0, RSTART, RLENGTH) " "
             if (suites ~ (" " release " ")) { sub(/Suites:[^\n]*/, "Suites: " fallback); print }
           }
         }' "$f" >"$source_apt_dir/sources.list.d/$(basename "$f")"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -nE 's/^[[:space:]]*deb([[:space:]])/deb-src\1/p' "$f"
  done | awk -v release="$source_release" -v fallback="$source_fallback" '
    { print }
    release != fallback {   # deb-src [options] URI SUITE COMPONENT...
      i = 2
      if ($2 ~ /^\[/) { while (i <= NF && $i !~ /\]$/) i++; i++ }
      if ($(i + 1) == release) { $(i + 1) = fallback; print }
    }' >"$source_apt_dir/sources.list"
  source_apt_options=(-q -o "Dir::Etc::SourceList=$source_apt_dir/sources.list"
    -o "Dir::Etc::SourceParts=$source_apt_dir/sources.list.d" -o "Dir::State::Lists=$source_apt_dir/lists"
    -o "Dir::Cache=$source_apt_dir/cache" -o "Debug::NoLocking=1")
  # As root apt would hand the downloads to its _apt user, who may not write into the cache.
  [ "$(id -u)" -ne 0 ] || source_apt_options+=(-o "APT::Sandbox::User=root")
  # A source list that fails (a third-party one without sources) only warns; what is missing
  # shows when apt-get source cannot find a package.
  apt-get "${source_apt_options[@]}" update >>"$source_log" 2>&1 || echo "(apt-get update reported errors)" >>"$source_log"
  return 0
}

# Downloads and unpacks one source package; fails when a file it needs is missing or does not
# match its .dsc. apt checks each file against the signed source index; the check here is for
# what it could not fetch: mpg123's .dsc lists an upstream signature (.asc) that the mirror
# does not serve, which fails apt-get after the rest came.
source_package_fetch_one() {   # source_package_fetch_one NAME APT-NAME DEST
  local name=$1 want=$2 dest=$3 dl="$source_apt_dir/download"
  rm -rf "$dl" && mkdir -p "$dl"
  (cd "$dl" && apt-get "${source_apt_options[@]}" source --download-only "$want") >>"$source_log" 2>&1 ||
    echo "(apt-get source $want failed; checking what came)" >>"$source_log"
  local dsc
  dsc=$(find "$dl" -maxdepth 1 -name "${name}_*.dsc" | sort | tail -n 1)
  [ -n "$dsc" ] || return 1
  local sum file
  while read -r sum _ file; do
    if [ ! -f "$dl/$file" ]; then
      case "$file" in *.asc) continue ;; esac
      echo "$file is missing" >>"$source_log"
      return 1
    fi
    echo "$sum  $dl/$file" | sha256sum -c --quiet - >>"$source_log" 2>&1 || return 1
  done < <(awk '/^Checksums-Sha256:/ { f = 1; next } /^[^ ]/ { f = 0 } f && NF == 3' "$dsc")
  rm -rf "$dest"
  # Checked above; --no-check lets the unpacking go on without the missing upstream signature.
  (cd "$dl" && dpkg-source --no-check -x "$dsc" "$dest") >>"$source_log" 2>&1 || return 1
  source_package_versions+=("$(basename "$dsc" .dsc)")
  rm -rf "$dl"
}

# This release's source of NAME, or the fallback release's when this one has none or the
# mirror does not serve all of it.
source_package_fetch() {   # source_package_fetch NAME DEST
  source_package_fetch_one "$1" "$1" "$2" && return 0
  [ "$source_release" != "$source_fallback" ] || return 1
  echo "$1: none of $source_release's, taking $source_fallback's" >>"$source_log"
  source_package_fetch_one "$1" "$1/$source_fallback" "$2"
}

sdl_image_unpack() {   # sdl_image_unpack DEPS DEST
  local archive="$1/$sdl_image_archive"
  if [ ! -f "$archive" ]; then
    echo "$archive is missing: ORVANDEL_DEPS names the folder that holds it" >>"$source_log"
    return 1
  fi
  echo "$sdl_image_sha256  $archive" | sha256sum -c --quiet - >>"$source_log" 2>&1 || {
    echo "$archive does not match its SHA-256" >>"$source_log"
    return 1
  }
  rm -rf "$2" && mkdir -p "$2"
  tar -xJf "$archive" -C "$2" --strip-components=1 || return 1
  source_package_versions+=("${sdl_image_archive%.tar.xz}")
}
