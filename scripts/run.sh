#!/usr/bin/env bash
# Sets up, builds and starts Lorvane.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DLORVANE_TESTS=OFF >/dev/null
cmake --build build/release --target lorvane
exec build/release/lorvane "$@"
