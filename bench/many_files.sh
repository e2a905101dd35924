#!/usr/bin/env bash
# Prints many small files named by relative paths with `lorvane print` into /dev/null, beside
# enscript, pr and cat on the same files, and shows each one's best time of a few runs.
# Usage: bench/many_files.sh [build-dir] [files]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/package}
count=${2:-10000}
runs=3

if [ ! -x "$build/lorvane" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLORVANE_TESTS=OFF >/dev/null
  cmake --build "$build" --target lorvane >/dev/null
fi
program=$(realpath "$build/lorvane")

work=$(mktemp -d "${TMPDIR:-/tmp}/lorvane-many.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/files" "$work/home"
cd "$work/files"
for ((i = 0; i < count; ++i)); do
  printf 'file %d\nsecond line of file %d\n\tand a tab\n' "$i" "$i" >"note$i.txt"
done
names=(note*.txt)

# The best wall time of $runs runs of the command, in seconds.
best() {
  local best_time=""
  for ((run = 0; run < runs; ++run)); do
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s.%N)
    best_time=$(echo "$start $end ${best_time:-1e9}" | awk '{ t = $2 - $1; print (t < $3 ? t : $3) }')
  done
  echo "$best_time"
}

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" CUPS_SERVER=127.0.0.1:1
printf '%-34s %8s\n' "$count files, relative names" "seconds"
printf '%-34s %8.3f\n' "lorvane print -o /dev/null" "$(best "$program" print -o /dev/null "${names[@]}")"
if command -v enscript >/dev/null; then
  printf '%-34s %8.3f\n' "enscript -p /dev/null" "$(best enscript -q -p /dev/null "${names[@]}")"
fi
printf '%-34s %8.3f\n' "pr" "$(best pr "${names[@]}")"
printf '%-34s %8.3f\n' "cat" "$(best cat "${names[@]}")"
