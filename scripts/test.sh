#!/usr/bin/env bash
# Builds and runs the whole test suite: the fuzz targets for a bounded time, the suite under
# AddressSanitizer and under UndefinedBehaviorSanitizer, then the plain suite, then the Debian package
# from the plain build (unpacked and run from a throwaway root, checked by lintian).
# The C++ files are checked against .clang-format first. KT70_QUICK=1 runs the plain suite only.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
export QT_QPA_PLATFORM=offscreen

suite() { # suite BUILD_DIR [cmake args...]
  local build=$1; shift
  KT70_BUILD_DIR=$build "$here/scripts/build.sh" "$@"
  ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 300
}

"$here/scripts/deps.sh" test
"$here/scripts/format-check.sh"
if [ "${KT70_QUICK:-0}" != 1 ]; then
  "$here/scripts/fuzz.sh"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 LSAN_OPTIONS=suppressions=$here/tests/lsan.supp \
    suite "$here/build-asan" -DKT70_SANITIZE=address
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 suite "$here/build-ubsan" -DKT70_SANITIZE=undefined
fi
suite "${KT70_BUILD_DIR:-$here/build}"
"$here/scripts/package-check.sh" "${KT70_BUILD_DIR:-$here/build}"
