#!/usr/bin/env bash
# Sets up and runs every test through CTest, one workflow preset (CMakePresets.json) a build:
# release (unit and screen tests, the end-to-end run in a real X window, valgrind, the package
# install, shellcheck), asan (the unit tests under ASan and UBSan), clang, the Windows build,
# web (the page in headless browsers), fuzz and fuzz-valgrind. Each workflow's tests write
# JUnit XML to <build folder>/junit.xml; the summary at the end is read from those files, and
# its last line, "tests: N passed, M failed", sums them (.ci/run reads it). The JUnit files of
# the run are also gathered in build-junit/<workflow>.xml (the folder follows
# ORVANDEL_BUILD_PREFIX), for CI to publish.
#
# Settings (environment):
#   ORVANDEL_JOBS           parallel builds and tests (default: the number of cores)
#   ORVANDEL_FUZZ_SECONDS   how long each fuzz target runs (default 60)
#   ORVANDEL_BUILD_PREFIX   the build folders' common start (default build: build-test,
#                           build-asan, ...), so that two systems sharing one clone (CI's second
#                           release) keep apart; it must begin with "build"
#   ORVANDEL_DEPS           the folder with the source archives the mirror does not serve
#   ORVANDEL_WINDOWS=no     leaves the Windows build out
#   ORVANDEL_WORKFLOWS      the workflows to run, e.g. "asan fuzz" (default: all of release asan
#                           clang windows web fuzz fuzz-valgrind)
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here" || exit 1
jobs=${ORVANDEL_JOBS:-$(nproc)}
export CMAKE_BUILD_PARALLEL_LEVEL=$jobs CTEST_PARALLEL_LEVEL=$jobs   # the presets' builds and tests
export ORVANDEL_FUZZ_SECONDS=${ORVANDEL_FUZZ_SECONDS:-60}
b=${ORVANDEL_BUILD_PREFIX:-build}
case $b in
  build*) ;;
  *) echo "ORVANDEL_BUILD_PREFIX must begin with \"build\" (the folders git ignores), not '$b'" >&2; exit 2 ;;
esac
# The presets name their folders build${ORVANDEL_BUILD_SUFFIX}-test and so on.
export ORVANDEL_BUILD_SUFFIX=${b#build}

"$here/scripts/setup.sh" || { echo "setup failed"; exit 1; }
junit_dir=$here/$b-junit
rm -rf "$junit_dir"
mkdir -p "$junit_dir" || exit 1

export LSAN_OPTIONS="suppressions=$here/tests/lsan.supp:print_suppressions=0"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"

# What each workflow and step came to, for the summary: "NAME<TAB>JUNIT-FILE<TAB>STATUS"; a
# step that is no CTest run has no JUnit file and counts as one test.
results=()

header() { echo; echo "=== $1"; }

wanted=" ${ORVANDEL_WORKFLOWS:-release asan clang windows web fuzz fuzz-valgrind} "
for w in $wanted; do
  case $w in
    release | asan | clang | windows | web | fuzz | fuzz-valgrind) ;;
    *) echo "ORVANDEL_WORKFLOWS: no workflow '$w'" >&2; exit 2 ;;
  esac
done
wants() { [[ "$wanted" == *" $1 "* ]]; }

# Leaves out the build's progress lines; warnings, errors and the tests' output stay.
quiet_build() { grep -vE '^\[ *[0-9]+%\] (Building|Linking|Built target|Generating|Performing|Completed)|^-- ' ; }

workflow() {   # workflow PRESET FOLDER: configure, build and test with the preset's workflow
  local preset=$1 dir=$here/$2 began=$SECONDS status
  wants "$preset" || return 0
  header "workflow $preset ($2)"
  rm -f "$dir/junit.xml"
  cmake --workflow --preset "$preset" 2>&1 | quiet_build
  status=${PIPESTATUS[0]}
  echo "=== workflow $preset: exit status $status after $((SECONDS - began)) s"
  [ -f "$dir/junit.xml" ] && cp "$dir/junit.xml" "$junit_dir/$preset.xml"
  results+=("$preset	$dir/junit.xml	$status")
}

step() {   # step NAME COMMAND...: a step that is not a CTest run
  local name=$1 began=$SECONDS status
  shift
  header "$name"
  "$@"
  status=$?
  echo "=== $name: exit status $status after $((SECONDS - began)) s"
  results+=("$name		$status")
  return "$status"
}

workflow release "$b-test"
workflow asan "$b-asan"
workflow clang "$b-clang"

# The Windows build and the fuzzers' instrumented libraries compile SDL_image 1.2 themselves,
# from its source archive (the mirror does not serve it): ORVANDEL_DEPS names the folder that
# holds it, ../shared/deps beside the clone by default. Without it a developer's run leaves
# those steps out and says so; CI's run (CI=true) fails them instead.
# shellcheck source=scripts/source_packages.sh
. "$here/scripts/source_packages.sh"
deps=${ORVANDEL_DEPS:-$here/../shared/deps}
have_deps() {
  [ -f "$deps/$sdl_image_archive" ] && return 0
  [ "${CI:-}" = true ] && return 0
  echo "skipped: no $sdl_image_archive in $deps (ORVANDEL_DEPS names the folder that holds it)"
  return 1
}
# The Windows build: the cross libraries (scripts/windows-libs.sh prints their prefix), then the
# windows workflow: the programs cross-built with the Data of the release build, the zip and
# the installer made by CPack, and both played under Wine (ORVANDEL_WINDOWS=no leaves it out).
windows_prefix() {
  ORVANDEL_WINDOWS_PREFIX=$(bash "$here/scripts/windows-libs.sh" | tail -n 1) &&
    [ -n "$ORVANDEL_WINDOWS_PREFIX" ] && export ORVANDEL_WINDOWS_PREFIX
}
if wants windows && [ "${ORVANDEL_WINDOWS:-yes}" != no ] && have_deps; then
  if step "Windows libraries" windows_prefix; then
    export ORVANDEL_DATA_DIR="$here/$b-test/Data"
    workflow windows "$b-windows"
    unset ORVANDEL_DATA_DIR
  fi
fi

workflow web "$b-web"

# SDL, SDL_image, SDL_mixer and libmpg123 with the fuzzer's coverage, built once from Debian's
# source packages and kept (fuzz/build_libs.sh); the fuzz preset links them when
# ORVANDEL_FUZZ_LIBS_PREFIX names them, and the system's libraries otherwise.
export ORVANDEL_FUZZ_LIBS_PREFIX=""
fuzz_libs() {
  local prefix
  prefix=$("$here/fuzz/build_libs.sh" | tail -n 1) && [ -n "$prefix" ] || return 1
  ORVANDEL_FUZZ_LIBS_PREFIX=$prefix
}
if wants fuzz && have_deps; then
  step "instrumented libraries for the fuzzers" fuzz_libs
fi
workflow fuzz "$b-fuzz"
# The picture inputs once more under valgrind, which sees reads of memory never set that
# AddressSanitizer does not: a plain build of the fuzz targets (DWARF 4, for valgrind).
workflow fuzz-valgrind "$b-fuzz-plain"

header "summary"
printf '%s\n' "${results[@]}" | python3 "$here/scripts/test_summary.py"
