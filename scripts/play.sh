#!/usr/bin/env bash
# Sets up, builds and starts the game with its full content, from the build folder that holds Data.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=Release -DORVANDEL_TESTS=OFF -DORVANDEL_BENCH=OFF >/dev/null
cmake --build "$here/build" -j"$(nproc)"
cd "$here/build"
exec ./orvandel
