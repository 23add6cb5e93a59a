#!/usr/bin/env bash
# The launcher's --levels on files that try to get around it: a level swapped for another
# after its check, a pipe, a device, a huge file, an empty name, names with backslashes and
# dashes, a relative TMPDIR, and every signal that can end the launcher while the game runs;
# and on level links (from tests/maze/level_links.tsv): as a fragment and as the page's
# address, packs played in order, mixed with files, refused ones, and names holding '#'.
# Runs an installed launcher (the package's /usr/games/orvandel, or a `cmake --install`
# prefix's games/orvandel) with SDL's dummy video and sound drivers, so no display is needed.
#
#   packaging/test_launcher.sh LAUNCHER
#
# The checker must lie beside LAUNCHER, as the install puts it. Prints one line per check
# ("ok" or "FAIL"); exit status 0 only when every check passed.

# Checks are functions handed to check, which shellcheck does not follow.
# shellcheck disable=SC2317
set -u

passed=0
failed=0
pass() { passed=$((passed + 1)); echo "ok   - $*"; }
fail() { failed=$((failed + 1)); echo "FAIL - $*"; }
check() {   # check DESCRIPTION COMMAND...: passes when the command succeeds
  local what=$1
  shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}

if [ $# -ne 1 ] || [ ! -x "$1" ]; then
  echo "usage: $0 LAUNCHER (an installed orvandel launcher)" >&2
  exit 2
fi
launcher=$(readlink -f -- "$1")
links_table=$(cd "$(dirname -- "$0")/.." && pwd)/tests/maze/level_links.tsv
[ -f "$links_table" ] || { echo "no table of level links at $links_table" >&2; exit 2; }
prefix_games=$(dirname -- "$launcher")
checker=$prefix_games/orvandel-check-level
[ -x "$checker" ] || { echo "no level checker beside $launcher" >&2; exit 2; }
for tool in timeout pgrep mkfifo stat cmp awk fold; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool is missing" >&2; exit 2; }
done

t=$(mktemp -d)
launcher_pid=
cleanup() {
  if [ -n "$launcher_pid" ]; then
    pkill -TERM -P "$launcher_pid" 2>/dev/null
    kill "$launcher_pid" 2>/dev/null
    wait "$launcher_pid" 2>/dev/null
  fi
  rm -rf "$t"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# run_launcher TMPDIR ARGUMENT...: the launcher with --levels, in place of the calling
# (sub)shell: call it in the background or in parentheses. The game on the dummy drivers runs
# its title menu until it is ended. Every signal at its default, as from a terminal (a
# background job of a script would ignore INT and QUIT), and a file size limit of 1 MiB, so
# that nothing the launcher copies can fill the disk.
with_defaults=(env --default-signal SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy)
run_launcher() {
  local tmp=$1
  shift
  ulimit -f 1024
  exec "${with_defaults[@]}" TMPDIR="$tmp" "$launcher" --levels "$@"
}

# ---- the levels ----
"$checker" --generate 2 --seed 11 >"$t/good.txt" 2>/dev/null
# Well formed, but its start is walled in: the checker refuses it as unsolvable.
{
  echo xxxxxxxxxxxxxxxx
  echo xsxoooooooooooox
  echo xxxoooooooooooox
  for _ in 1 2 3 4 5 6 7; do echo xoooooooooooooox; done
  echo xoooooooooooobox
  echo xxxxxxxxxxxxxxxx
} >"$t/walled.txt"
printf '%s\n' xxxx xsbx >"$t/bad.txt"
head -c 70000 /dev/zero | tr '\0' 'o' >"$t/huge.txt"
mkfifo "$t/pipe"
ln -s /dev/zero "$t/zero-link.txt"
"$checker" "$t/good.txt" >/dev/null 2>&1 || { echo "the checker refuses its own generated level" >&2; exit 2; }
"$checker" "$t/walled.txt" >/dev/null 2>&1
[ $? -eq 1 ] || { echo "the walled-in level is not unsolvable to the checker" >&2; exit 2; }

# private_folder TMP: the launcher's folder in TMP, once there is one.
private_folder() { find "$1" -mindepth 1 -maxdepth 1 -name 'orvandel.*' 2>/dev/null | head -n1; }
# game_of PID: the game started by the launcher PID, once it runs (up to 10 s).
game_of() {
  local pid=''
  for _ in $(seq 100); do
    pid=$(pgrep -P "$1" -x orvandel | head -n1)
    [ -n "$pid" ] && break
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
  echo "$pid"
}
# gone PID: the process has ended (up to 10 s).
gone() {
  for _ in $(seq 100); do
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.1
  done
  return 1
}
empty_folder() { [ -d "$1" ] && [ -z "$(ls -A "$1")" ]; }

# start_levels LABEL TMP ARGUMENT...: starts the launcher in the background and waits for its
# game; launcher_pid, game_pid and private are set (game_pid empty when none came up).
start_levels() {
  local label=$1 tmp=$2
  shift 2
  mkdir -p "$tmp"
  run_launcher "$tmp" "$@" >"$t/launcher.log" 2>&1 &
  launcher_pid=$!
  game_pid=$(game_of "$launcher_pid")
  private=$(private_folder "$tmp")
  if [ -z "$game_pid" ]; then
    sed 's/^/     | /' "$t/launcher.log"
    fail "$label: the game runs"
  fi
}
# end_levels: ends the game as the player would (it quits), and the launcher after it.
# A launcher stuck in a copy is killed with what it started.
end_levels() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
  if ! gone "$launcher_pid"; then
    fail "the launcher ends when its game does"
    pkill -KILL -P "$launcher_pid"
    kill -KILL "$launcher_pid" 2>/dev/null
  fi
  wait "$launcher_pid" 2>/dev/null
  launcher_pid=
}

# ---- a level swapped after its check never reaches the game ----
# A copy of the install whose checker swaps the level it was given for another once it has
# checked it: the moment between the check and the copy, made certain.
shadow=$t/shadow
mkdir -p "$shadow/games"
for part in "$(dirname -- "$prefix_games")"/*; do
  [ "$part" = "$prefix_games" ] || ln -s "$part" "$shadow/${part##*/}"
done
cp "$launcher" "$shadow/games/orvandel"
real_launcher=$launcher
for swap in walled pipe zero; do
  case $swap in
    walled) target=$t/walled.txt ;;
    pipe) target=$t/pipe ;;
    zero) target=/dev/zero ;;
  esac
  ln -sfn "$t/good.txt" "$t/link.txt"
  cat >"$shadow/games/orvandel-check-level" <<EOF
#!/bin/sh
"$checker" "\$@"
status=\$?
ln -sfn "$target" "$t/link.txt"
exit \$status
EOF
  chmod +x "$shadow/games/orvandel-check-level"
  launcher=$shadow/games/orvandel
  start_levels "level swapped for $swap after its check" "$t/tmp-$swap" "$t/link.txt"
  launcher=$real_launcher
  if [ -n "$game_pid" ]; then
    swapped_plays_checked() {
      [ -f "$private/Data/level1.txt" ] && [ ! -L "$private/Data/level1.txt" ] &&
        cmp -s "$private/Data/level1.txt" "$t/good.txt"
    }
    check "a level swapped for $swap after its check: the game plays the checked copy" swapped_plays_checked
    private_modes() {
      [ "$(stat -c %a "$private")" = 700 ] && [ "$(stat -c %a "$private/Data/level1.txt")" = 600 ]
    }
    check "a level swapped for $swap after its check: the private folder is 0700, the copy 0600" private_modes
  fi
  end_levels
  check "a level swapped for $swap after its check: nothing is left in TMPDIR" empty_folder "$t/tmp-$swap"
done

# ---- files that are no level file: refused at once, nothing made, nothing started ----
# games_from TMP: the games still running that a launcher started with TMPDIR=TMP.
games_from() {
  local pid
  for pid in $(pgrep -x orvandel); do
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "TMPDIR=$1" && echo "$pid"
  done
}
# refuses LABEL MESSAGE ARGUMENT...: from the folder of the test files, the launcher ends with
# status 1 within 10 s, a line of its output starts with MESSAGE exactly, TMPDIR is left
# empty and no game runs.
refuses() {
  local label=$1 message=$2
  shift 2
  mkdir -p "$t/tmp-refused"
  (cd "$t" && ulimit -f 1024 &&
    exec timeout -k 2 10 "${with_defaults[@]}" TMPDIR="$t/tmp-refused" "$launcher" --levels "$@") >"$t/refused.log" 2>&1
  local status=$?
  refused_right() {
    [ "$status" = 1 ] && MESSAGE=$message awk 'index($0, ENVIRON["MESSAGE"]) == 1 { found = 1 } END { exit !found }' \
      "$t/refused.log" && empty_folder "$t/tmp-refused" && [ -z "$(games_from "$t/tmp-refused")" ]
  }
  if ! refused_right; then
    echo "     status $status, wanted 1 and a line starting: $message"
    sed 's/^/     | /' "$t/refused.log"
    for pid in $(games_from "$t/tmp-refused"); do kill "$pid"; done
  fi
  check "$label: refused with status 1, its message, nothing left and no game" refused_right
}
refuses "a pipe nobody writes to" "$t/pipe: is not a regular file (a pipe, a device or a socket)" "$t/pipe"
refuses "/dev/zero" "/dev/zero: is not a regular file (a pipe, a device or a socket)" /dev/zero
refuses "a link to /dev/zero" "$t/zero-link.txt: is not a regular file (a pipe, a device or a socket)" \
  "$t/zero-link.txt"
refuses "a file of 70000 bytes" "$t/huge.txt: is longer than 65536 bytes, far more than a level" "$t/huge.txt"
refuses "a missing file" "$t/none.txt: does not exist" "$t/good.txt" "$t/none.txt"
refuses "an unsolvable level" "$t/walled.txt: unsolvable" "$t/good.txt" "$t/walled.txt"
refuses "an unsolvable level, and says the launcher did not start" "orvandel: not started" "$t/walled.txt"
refuses "an empty name" "orvandel: a level's name is empty" ""
refuses "an empty name after a good level" "orvandel: a level's name is empty" "$t/good.txt" ""
# Names printed as they are: backslashes, a percent sign, and a leading dash.
odd_name='odd \n \\ %s \c name.txt'
cp "$t/bad.txt" "$t/$odd_name"
refuses "a bad level with backslashes in its name" "$t/$odd_name: malformed" "$t/$odd_name"
mkdir "$t/pack \t\\"
refuses "a folder with a backslash in its name and no level" "orvandel: $t/pack \t\\ holds no level1.txt" \
  "$t/pack \t\\"
cp "$t/bad.txt" "$t/-bad.txt"
refuses "a bad level whose name starts with a dash" "-bad.txt: malformed" -bad.txt

# ---- level links: as a fragment or an address, a pack in order, mixed with files ----
# link_field NAME FIELD: a field of the table's case NAME (2 the link, 4 its mazes or reason).
link_field() {
  NAME=$1 awk -F '\t' -v field="$2" '$1 == ENVIRON["NAME"] { print $field; found = 1 } END { exit !found }' \
    "$links_table" || { echo "no case \"$1\" in $links_table" >&2; exit 2; }
}
# want_mazes NAME PREFIX: the level files of case NAME's mazes as PREFIX1.txt, PREFIX2.txt, ...
want_mazes() {
  local cells k=1
  local IFS=,
  for cells in $(link_field "$1" 4); do
    printf '%s\n' "$cells" | fold -w 16 >"$2$k.txt"
    k=$((k + 1))
  done
}
one=$(link_field "one maze" 2)
three=$(link_field "a pack of three" 2)
nine=$(link_field "a pack of nine" 2)
want_mazes "one maze" "$t/one-"
want_mazes "a pack of three" "$t/three-"
want_mazes "a pack of nine" "$t/nine-"
cp "$t/good.txt" "$t/my#level.txt"
cp "$t/good.txt" "$t/#good.txt"

# plays LABEL WANT... -- ARGUMENT...: the game runs on copies of exactly the files WANT as
# levels 1, 2, ... and on no other level, with the story told for that many, and the launcher
# leaves nothing behind.
plays() {
  local label=$1
  shift
  local wants=()
  while [ "$1" != -- ]; do
    wants+=("$1")
    shift
  done
  shift
  start_levels "$label" "$t/tmp-links" "$@"
  if [ -n "$game_pid" ]; then
    levels_are_wanted() {
      local k=1 want story=$private/Data/presentation.tga
      for want in "${wants[@]}"; do
        if [ ! -f "$private/Data/level$k.txt" ] || [ -L "$private/Data/level$k.txt" ] ||
          ! cmp -s "$private/Data/level$k.txt" "$want"; then
          echo "     level$k.txt is not a copy of $want"
          return 1
        fi
        k=$((k + 1))
      done
      [ ! -e "$private/Data/level$k.txt" ] || { echo "     level$k.txt is there too"; return 1; }
      if [ "${#wants[@]}" -lt 9 ]; then
        [[ "$(readlink -f -- "$story")" == */Data/packs/${#wants[@]}/presentation.tga ]]
      else
        [[ "$(readlink -f -- "$story")" != */packs/* ]]
      fi || { echo "     the story is not told for ${#wants[@]}: $(readlink -- "$story")"; return 1; }
    }
    check "$label: the game plays its levels in order, its story told for ${#wants[@]}" levels_are_wanted
  fi
  end_levels
  check "$label: nothing is left in TMPDIR" empty_folder "$t/tmp-links"
}
plays "a one-maze link as the fragment" "$t/one-1.txt" -- "#$one"
plays "a one-maze link as the page's address" "$t/one-1.txt" -- "https://orvandel.example/play/#$one"
plays "a one-maze link as the page's file address" "$t/one-1.txt" -- "file:///usr/share/doc/orvandel/web/index.html#$one"
plays "a pack link of three" "$t/three-1.txt" "$t/three-2.txt" "$t/three-3.txt" -- "#$three"
plays "a pack link of nine" "$t"/nine-{1..9}.txt -- "HTTPS://orvandel.example/#$nine"
plays "a file, a pack link of three and a file" "$t/good.txt" "$t/three-1.txt" "$t/three-2.txt" "$t/three-3.txt" \
  "$t/good.txt" -- "$t/good.txt" "#$three" "$t/good.txt"
plays "a file with '#' inside its name is a file" "$t/good.txt" -- "$t/my#level.txt"
cd "$t" || exit 2
plays "a file whose name starts with '#', given as ./#good.txt, is a file" "$t/good.txt" -- "./#good.txt"
cd / || exit 2

# ---- level links refused: the decoder's reason, nothing left, no game ----
reason() { printf 'orvandel: %s' "$(link_field "$1" 4)"; }
refuses "a link with a character changed" "$(reason "a character changed")" "#$(link_field "a character changed" 2)"
refuses "a link with a character changed, as the page's address" "$(reason "a character changed")" \
  "https://orvandel.example/#$(link_field "a character changed" 2)"
refuses "a link whose second maze is walled in" "$(reason "the second maze of two walled in")" \
  "#$(link_field "the second maze of two walled in" 2)"
refuses "a link whose second maze is walled in, after a good file" "$(reason "the second maze of two walled in")" \
  good.txt "#$(link_field "the second maze of two walled in" 2)"
refuses "a link whose second maze is walled in, and says the launcher did not start" "orvandel: not started" \
  "#$(link_field "the second maze of two walled in" 2)"
refuses "a link cut by four characters" "$(reason "four characters cut")" "#$(link_field "four characters cut" 2)"
refuses "only the hash" "$(reason "only the hash")" "#"
refuses "the page's address with no link" "orvandel: the address holds no level link" "https://orvandel.example/play/"
refuses "a good link and an unsolvable file" "$t/walled.txt: unsolvable" "#$three" "$t/walled.txt"
refuses "a pack link of nine and a file: more than nine levels" "orvandel: more than 9 levels given" "#$nine" good.txt
refuses "seven files and a pack link of three: more than nine levels" \
  "orvandel: more than 9 levels given: the link's 3 mazes would be levels 8 to 10" \
  good.txt good.txt good.txt good.txt good.txt good.txt good.txt "#$three"
refuses "a file whose name starts with '#' is read as a link, and the launcher says how to give it" \
  "orvandel: #good.txt is read as a level link; to play the file of that name, give it as ./#good.txt" "#good.txt"

# ---- the link's mazes are written as new files only: a link in the way stops them all ----
copier=$(dirname -- "$prefix_games")/libexec/orvandel/orvandel-copy-level
if [ -x "$copier" ]; then
  mkdir "$t/into"
  echo mine >"$t/mine.txt"
  ln -s "$t/mine.txt" "$t/into/level3.txt"
  "$copier" --link "#$three" "$t/into" 2 >"$t/copier.out" 2>"$t/copier.err"
  copier_status=$?
  link_in_the_way() {
    [ "$copier_status" = 1 ] && [ ! -s "$t/copier.out" ] && [ "$(cat "$t/mine.txt")" = mine ] &&
      [ "$(ls -A "$t/into")" = level3.txt ] && grep -q "level3.txt: cannot be made" "$t/copier.err"
  }
  check "a link's mazes meeting a symbolic link: none is written, the linked file is untouched" link_in_the_way
  "$copier" --link "#$three" "$t/into" 10 2>/dev/null
  check "a link's mazes as level 10 onwards: a usage error" [ $? = 3 ]
else
  fail "the level copier lies at $copier"
fi

# ---- a relative TMPDIR: the private folder is made there and removed from wherever ----
mkdir -p "$t/cwd/tmp"
(cd "$t/cwd" && run_launcher tmp "$t/good.txt") >"$t/launcher.log" 2>&1 &
launcher_pid=$!
game_pid=$(game_of "$launcher_pid")
private=$(private_folder "$t/cwd/tmp")
relative_private() { [ -n "$game_pid" ] && [ -n "$private" ] && cmp -s "$private/Data/level1.txt" "$t/good.txt"; }
check "TMPDIR=tmp: the game plays the level from a private folder in ./tmp" relative_private
end_levels
check "TMPDIR=tmp: the private folder is removed when the game ends" empty_folder "$t/cwd/tmp"

# ---- every signal that can end the launcher ends the game and removes the folder ----
for signal in QUIT TERM HUP INT; do
  start_levels "SIG$signal" "$t/tmp-$signal" "$t/good.txt"
  if [ -n "$game_pid" ]; then
    kill -s "$signal" "$launcher_pid"
    check "SIG$signal to the launcher while the game runs: the launcher ends" gone "$launcher_pid"
    check "SIG$signal to the launcher while the game runs: the game ends" gone "$game_pid"
    check "SIG$signal to the launcher while the game runs: the private folder is removed" \
      empty_folder "$t/tmp-$signal"
    kill "$game_pid" 2>/dev/null
  fi
  end_levels
done

[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
