#!/usr/bin/env bash
# Formats one 100 MB text file with `fold -s -w 80`, `pr -l 66` and the line formatter (default
# and busy settings) and prints their speeds side by side in MB/s.
# Usage: bench/compare_fold_pr.sh [build-dir] [size-in-MB]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/bench}
megabytes=${2:-100}
runs=3

if [ ! -x "$build/lorvane_bench" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLORVANE_BENCH=ON \
    -DLORVANE_TESTS=OFF >/dev/null
  cmake --build "$build" --target lorvane_bench >/dev/null
fi

file=$(mktemp "${TMPDIR:-/tmp}/lorvane-bench.XXXXXX")
trap 'rm -f "$file"' EXIT

# Prose of random words in lines of 0 to 110 characters, with indents, tabs, runs of blank lines
# and rows of box-drawing characters: the same kind of text the benchmark makes by itself.
perl -e '
  srand(1993);
  my @words = qw(the quick brown fox jumps over lazy dog printer margin page of and to in is
                 that for with as on it be this paper header column text a line,);
  my $size = $ARGV[0] * 1024 * 1024;
  my $box = "\xC3" . ("\xC4" x 30) . "\xC5" . ("\xC4" x 30) . "\xB4\n";
  my ($written, $out) = (0, "");
  while ($written < $size) {
    my $kind = int(rand(20));
    my $line;
    if ($kind == 0) { $line = "\n\n"; }
    elsif ($kind == 1) { $line = $box; }
    else {
      my $length = int(rand(111));
      $line = $kind == 2 ? "\t" : ($kind == 3 ? "    " : "");
      while (length($line) < $length) {
        $line .= $words[int(rand(@words))] . (int(rand(12)) == 0 ? "\t" : " ");
      }
      $line .= "\n";
    }
    $out .= $line;
    $written += length($line);
    if (length($out) > 1 << 20) { print $out; $out = ""; }
  }
  print $out;
' "$megabytes" >"$file"
bytes=$(stat -c %s "$file")

# Best of a few runs, in processor seconds (user and system), as the benchmark counts them:
# the machine may be shared, and waiting for the processor is nobody's speed.
best_time() {
  local best="" seconds
  for _ in $(seq "$runs"); do
    seconds=$( { TIMEFORMAT='%3U + %3S'; time "$@" >/dev/null; } 2>&1 | bc -l)
    if [ -z "$best" ] || (($(echo "$seconds < $best" | bc -l))); then best=$seconds; fi
  done
  echo "$best"
}

rate() { echo "scale=1; $bytes / 1048576 / $1" | bc -l; }

cat "$file" >/dev/null  # into the page cache for every contender alike
fold_rate=$(rate "$(best_time fold -s -w 80 "$file")")
pr_rate=$(rate "$(best_time pr -l 66 "$file")")

# The benchmark reads the file into memory first; its figure is the formatting alone (median
# processor time), with the output written to /dev/null.
results=$(LORVANE_BENCH_FILE="$file" "$build/lorvane_bench" --benchmark_format=csv \
  --benchmark_repetitions="$runs" --benchmark_report_aggregates_only=true 2>/dev/null)
ours() {
  echo "$results" | awk -F, -v name="\"BM_Format$1_median\"" \
    '$1 == name { printf "%.1f", $6 / 1048576 }'
}
default_rate=$(ours Default)
busy_rate=$(ours Busy)

printf '%-36s %10s\n' "file" "$((bytes / 1048576)) MB"
printf '%-36s %10s\n' "fold -s -w 80" "$fold_rate MB/s"
printf '%-36s %10s\n' "pr -l 66" "$pr_rate MB/s"
printf '%-36s %10s\n' "formatter, default settings" "$default_rate MB/s"
printf '%-36s %10s\n' "formatter, busy settings" "$busy_rate MB/s"
printf '%-36s %10s %10s\n' "" "x fold" "x pr"
for name in default busy; do
  value=${name}_rate
  printf '%-36s %10s %10s\n' "formatter, $name" \
    "$(echo "scale=2; ${!value} / $fold_rate" | bc -l)" "$(echo "scale=2; ${!value} / $pr_rate" | bc -l)"
done
