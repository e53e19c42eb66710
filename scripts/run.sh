#!/usr/bin/env bash
# Builds and starts the tool.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/build.sh"
build=${KT70_BUILD_DIR:-$here/build}
exec "$build/app/kt70tool" "$@"
