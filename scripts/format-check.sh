#!/usr/bin/env bash
# Fails when a C++ file of the tree differs from what the committed .clang-format makes of it, and names
# the files. Fix with: git ls-files '*.cpp' '*.h' | xargs clang-format -i
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if ! report=$(clang-format --dry-run --Werror "${files[@]}" 2>&1); then
  echo "Not formatted as .clang-format says:" >&2
  grep -o '^[^: ]*\.\(cpp\|h\):' <<<"$report" | tr -d : | sort -u | sed 's/^/  /' >&2
  exit 1
fi
