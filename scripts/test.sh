#!/usr/bin/env bash
# Sets up, builds and runs every test under AddressSanitizer and UndefinedBehaviorSanitizer,
# then runs each fuzz target briefly.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLORVANE_SANITIZE=ON >/dev/null
cmake --build build/test
ctest --test-dir build/test --output-on-failure
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DLORVANE_SANITIZE=ON -DLORVANE_FUZZ=ON -DLORVANE_TESTS=OFF >/dev/null
cmake --build build/fuzz
for target in build/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  echo "fuzzing ${target##*/} for 20 seconds"
  "$target" -max_total_time=20 -print_final_stats=0 >"$target.log" 2>&1 || { tail -n 40 "$target.log"; exit 1; }
done
