#!/usr/bin/env bash
# Installs what building and running need (scripts/deps.sh run), then configures and builds into
# build/ (or $KT70_BUILD_DIR); the test suite is built where GoogleTest is installed.
# Extra arguments go to cmake's configure step, e.g. -DKT70_SANITIZE=address.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/deps.sh" run
build=${KT70_BUILD_DIR:-$here/build}
# The dates a build embeds (resource time stamps, the package's files) are the commit's, so that one
# commit builds alike wherever and whenever it is built.
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$here" log -1 --format=%ct 2>/dev/null || date +%s)}
export SOURCE_DATE_EPOCH
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${KT70_BUILD_TYPE:-RelWithDebInfo} "$@" >/dev/null
cmake --build "$build" --parallel
