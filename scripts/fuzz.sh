#!/usr/bin/env bash
# Runs every fuzz target (or those named) for the given seconds each, from its seeds in
# fuzz/corpus/<target>/. What a run finds new goes to build/fuzz/corpus/<target>/, so the seeds
# in the repository are only read; a crash leaves its input as build/fuzz/<target>-crash-*
# and shows the tail of build/fuzz/<target>.log.
# Usage: scripts/fuzz.sh [seconds] [target...]   (the build in build/fuzz must be current)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
shift || true
targets=("$@")
if ((${#targets[@]} == 0)); then
  for target in build/fuzz/fuzz_*; do
    [ -x "$target" ] && [ -f "$target" ] && targets+=("${target##*/}")
  done
fi
for name in "${targets[@]}"; do
  target=build/fuzz/$name
  mkdir -p "build/fuzz/corpus/$name"
  corpora=("build/fuzz/corpus/$name")
  [ -d "fuzz/corpus/$name" ] && corpora+=("fuzz/corpus/$name")
  echo "fuzzing $name for $seconds seconds"
  # A single input that takes ten seconds is a hang.
  "$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="build/fuzz/$name-" "${corpora[@]}" >"$target.log" 2>&1 ||
    { tail -n 40 "$target.log"; exit 1; }
  grep -E '^stat::number_of_executed_units|^stat::average_exec_per_sec' "$target.log" |
    sed "s/^/  /" || true
done
