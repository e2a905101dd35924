#!/usr/bin/env bash
# The viewer's find on a 1 GB text file against `grep -c` (and `grep -ci`) on the same file,
# with Page Down across a 5 GB line beside them. Times in ms.
# Usage: bench/compare_find_grep.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/bench}

if [ ! -x "$build/lorvane_bench" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLORVANE_BENCH=ON \
    -DLORVANE_TESTS=OFF >/dev/null
  cmake --build "$build" --target lorvane_bench >/dev/null
fi

"$build/lorvane_bench" \
  --benchmark_filter='BM_(FindOnOneGigabyte|GrepCountOnOneGigabyte|PageDownAcrossAHugeLine)' \
  --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
