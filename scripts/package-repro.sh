#!/usr/bin/env bash
# Builds the Debian package of the checked-out commit twice, in two fresh build folders, and fails
# unless the two .deb files are the same byte for byte. The programs only (no test suite), so a run
# costs two builds of the tool.
# Usage: scripts/package-repro.sh [WORK_DIR]   (default: a temporary folder, removed afterwards)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/deps.sh" test
work=${1:-}
if [ -z "$work" ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work"
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$here" log -1 --format=%ct)}
export SOURCE_DATE_EPOCH

debs=()
for n in 1 2; do
  build="$work/build-$n"
  log="$work/build-$n.log"
  if ! { cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKT70_BUILD_TESTS=OFF &&
    cmake --build "$build" --parallel && cmake --build "$build" --target package; } >"$log" 2>&1; then
    tail -20 "$log" >&2
    echo "package-repro: build $n failed" >&2
    exit 1
  fi
  debs+=("$(ls "$build"/kt70tool_*.deb)")
done
if cmp -s "${debs[0]}" "${debs[1]}"; then
  echo "package-repro: $(basename "${debs[0]}") is the same in both builds ($(stat -c %s "${debs[0]}") bytes)"
  exit 0
fi
echo "package-repro: the two builds give different packages:" >&2
for n in 0 1; do
  mkdir -p "$work/x$n"
  dpkg-deb -R "${debs[$n]}" "$work/x$n"
done
diff -r "$work/x0" "$work/x1" >&2 || true
exit 1
