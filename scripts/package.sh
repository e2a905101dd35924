#!/usr/bin/env bash
# Builds the release package (.deb) and checks it with lintian: no error and no warning.
# Usage: scripts/package.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/package}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLORVANE_TESTS=OFF >/dev/null
cmake --build "$build" --target lorvane lorvane_package_files
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls -t "$build"/lorvane_*.deb | head -1)
echo "package: $deb"
lintian --fail-on error,warning --tag-display-limit 0 "$deb"
echo "lintian: no errors, no warnings"
