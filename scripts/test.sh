#!/usr/bin/env bash
# Sets up, builds and runs every test under AddressSanitizer and UndefinedBehaviorSanitizer,
# each suite (each terminal scenario) a ctest entry spread over every core, then runs each fuzz target briefly.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLORVANE_SANITIZE=ON >/dev/null
cmake --build build/test
ctest --test-dir build/test --output-on-failure -j"$(nproc)"
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DLORVANE_SANITIZE=ON -DLORVANE_FUZZ=ON -DLORVANE_TESTS=OFF >/dev/null
cmake --build build/fuzz
bash scripts/fuzz.sh 20
bash scripts/package.sh
