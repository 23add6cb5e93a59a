#!/usr/bin/env bash
# Sets up and runs every test: unit and screen tests (also under ASan+UBSan), the end-to-end
# run in a real X window, the fuzzers, the leak check and the package install test.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here" || exit 1
jobs=${ORVANDEL_JOBS:-$(nproc)}   # parallel builds and tests
fuzz_seconds=${ORVANDEL_FUZZ_SECONDS:-60}
# The build folders are build-test, build-asan and build-fuzz; ORVANDEL_BUILD_PREFIX changes
# their common start, so that two systems sharing one clone (CI's second release) keep apart.
b=${ORVANDEL_BUILD_PREFIX:-build}

"$here/scripts/setup.sh" || { echo "setup failed"; exit 1; }

passed=0
failed=0
failures=()
step() {
  local name=$1
  shift
  local began=$SECONDS
  echo
  echo "=== $name"
  if "$@"; then
    passed=$((passed + 1))
    echo "=== $name: passed in $((SECONDS - began)) s"
  else
    failed=$((failed + 1))
    failures+=("$name")
    echo "=== $name FAILED after $((SECONDS - began)) s"
  fi
}

build() {   # build DIR CMAKE-ARGS...
  local dir=$1
  shift
  cmake -S "$here" -B "$here/$dir" "$@" >"$here/$dir.configure.log" 2>&1 || { cat "$here/$dir.configure.log"; return 1; }
  cmake --build "$here/$dir" -j"$jobs" 2>&1 | grep -E 'warning|error|Error' ; test "${PIPESTATUS[0]}" -eq 0
}

unit_tests() {   # unit_tests DIR
  (cd "$here/$1" && ctest --output-on-failure --no-tests=error -j"$jobs" --timeout 300)
}

suite() {   # suite SCRIPT ARGS...: runs a suite's script, which must be there and executable
  if [ ! -f "$1" ]; then
    echo "${1#"$here"/} is missing"
    return 1
  fi
  if [ ! -x "$1" ]; then
    echo "${1#"$here"/} is not executable (it lost its run bit: chmod +x)"
    return 1
  fi
  "$@"
}

shell_scripts() {   # the tree's shell scripts, build folders and npm's modules left out
  find "$here" \( -path "$here/.git" -o -path "$here/build*" -o -name node_modules \) -prune -o \
    -type f \( -name '*.sh' -o -name '*.sh.in' -o -path "$here/.ci/run" \) -print | sort
}

lint_shell() {
  command -v shellcheck >/dev/null || { echo "shellcheck not found (see .ci/packages.txt)"; return 1; }
  local scripts
  mapfile -t scripts < <(shell_scripts)
  # run from the top, where the scripts' source directives point
  (cd "$here" && shellcheck -x "${scripts[@]}") && echo "shellcheck: ${#scripts[@]} scripts clean"
}

export LSAN_OPTIONS="suppressions=$here/tests/lsan.supp:print_suppressions=0"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
[ -f "$here/tests/lsan.supp" ] || LSAN_OPTIONS=""

step "build" build "$b-test" -DCMAKE_BUILD_TYPE=RelWithDebInfo
step "unit and screen tests" unit_tests "$b-test"
step "build with sanitizers" build "$b-asan" -DCMAKE_BUILD_TYPE=Debug -DORVANDEL_SANITIZE=ON -DORVANDEL_BENCH=OFF
step "tests under ASan and UBSan" unit_tests "$b-asan"
step "end-to-end in a real window" suite "$here/tests/e2e/run_e2e.sh" "$here/$b-test"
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
# The Windows build: the cross libraries (scripts/windows-libs.sh), then the windows workflow
# (build-windows: the programs from the Data of the build above, the zip and the installer,
# played under Wine). ORVANDEL_WINDOWS=no leaves it out.
windows_workflow() {
  local prefix
  prefix=$(bash "$here/scripts/windows-libs.sh" | tail -n1) || return 1
  (cd "$here" && ORVANDEL_WINDOWS_PREFIX=$prefix ORVANDEL_DATA_DIR="$here/$b-test/Data" \
    CMAKE_BUILD_PARALLEL_LEVEL=$jobs cmake --workflow --preset windows)
}
if [ "${ORVANDEL_WINDOWS:-yes}" != no ] && have_deps; then
  step "Windows build, its zip and installer, under Wine" windows_workflow
fi
web_build() {   # the page, as the README builds it: emscripten's cmake wrapper
  command -v emcmake >/dev/null || { echo "emcmake not found: install emscripten (see .ci/packages.txt)"; return 1; }
  emcmake cmake -S "$here" -B "$here/$b-web" >"$here/$b-web.configure.log" 2>&1 || { cat "$here/$b-web.configure.log"; return 1; }
  cmake --build "$here/$b-web" -j"$jobs" 2>&1 | grep -E 'warning|error|Error' ; test "${PIPESTATUS[0]}" -eq 0
}
step "build the web page" web_build
step "the web page in headless Chromium" suite "$here/tests/web/run_web.sh" "$here/$b-web"
# SDL, SDL_image, SDL_mixer and libmpg123 with the fuzzer's coverage, built once from Debian's
# source packages and kept (fuzz/build_libs.sh); without them the fuzzers link the system's.
fuzz_libs_prefix=""
fuzz_libs() {
  fuzz_libs_prefix=$(suite "$here/fuzz/build_libs.sh" | tail -n 1) && [ -n "$fuzz_libs_prefix" ] && return 0
  fuzz_libs_prefix=""
  return 1
}
if have_deps; then
  step "instrumented libraries for the fuzzers" fuzz_libs
fi
step "build fuzzers" build "$b-fuzz" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
  -DORVANDEL_FUZZ=ON -DORVANDEL_SANITIZE=ON -DORVANDEL_TESTS=OFF -DORVANDEL_BENCH=OFF -DORVANDEL_CONTENT=OFF \
  -DORVANDEL_FUZZ_LIBS_PREFIX="$fuzz_libs_prefix"
step "fuzzing (${fuzz_seconds} s a target)" suite "$here/fuzz/run.sh" "$here/$b-fuzz" "$fuzz_seconds"
# The picture inputs once more under valgrind, which sees reads of memory never set that
# AddressSanitizer does not: a plain build of the fuzz targets (DWARF 4, for valgrind).
step "build fuzzers for valgrind" build "$b-fuzz-plain" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS=-gdwarf-4 -DORVANDEL_FUZZ=ON -DORVANDEL_TESTS=OFF -DORVANDEL_BENCH=OFF -DORVANDEL_CONTENT=OFF
step "picture fuzz inputs under valgrind" suite "$here/fuzz/replay_memcheck.sh" "$here/$b-fuzz-plain" "$here/fuzz/corpus/picture"
step "valgrind memcheck of a whole game" suite "$here/tests/valgrind/run_memcheck.sh" "$here/$b-test"
step "Debian package install" suite "$here/packaging/test_deb.sh" "$here/$b-test"
step "shellcheck of every shell script" lint_shell

echo
for f in "${failures[@]}"; do echo "failed: $f"; done
echo "steps: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
