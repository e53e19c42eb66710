#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time (KT70_FUZZ_SECONDS,
# default 30) on a copy of its committed seed corpus. Fails when any target finds a crash.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/deps.sh" test
build=${KT70_FUZZ_BUILD_DIR:-$here/build-fuzz}
seconds=${KT70_FUZZ_SECONDS:-30}
targets=(FuzzHexText FuzzCrc FuzzReplyDecoder FuzzRequestInput)

CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKT70_FUZZ=ON -DKT70_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --parallel --target "${targets[@]}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for t in "${targets[@]}"; do
  mkdir -p "$work/$t"
  cp "$here/tests/fuzz/corpus/$t/"* "$work/$t/"
  log="$work/$t.log"
  if ! (cd "$work" && "$build/tests/fuzz/$t" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$work/$t-" "$work/$t") >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "fuzz: $t FAILED"
    exit 1
  fi
  runs=$(grep -m1 'stat::number_of_executed_units' "$log" | awk '{print $2}')
  echo "fuzz: $t ran $runs inputs in ${seconds}s, no failure"
done
