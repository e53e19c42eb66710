#!/usr/bin/env bash
# Installs what is missing, then configures and builds into build/ (or $KT70_BUILD_DIR).
# Extra arguments go to cmake's configure step, e.g. -DKT70_SANITIZE=address.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/deps.sh"
build=${KT70_BUILD_DIR:-$here/build}
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${KT70_BUILD_TYPE:-RelWithDebInfo} "$@" >/dev/null
cmake --build "$build" --parallel
