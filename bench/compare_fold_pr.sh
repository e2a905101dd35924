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

# Plain text as people print it: paragraphs of prose filled to 60-78 columns, indented blocks
# with tabs, a few long lines, small tables of box-drawing characters, one to three blank lines
# between paragraphs. The benchmark makes the same kind of text when it is run alone.
perl -e '
  srand(1993);
  my @words = qw(the quick brown fox jumps over lazy dog printer page of and to in is that for
                 with as on it be this paper header text a line, margin. left-hand column_width
                 sheet form feed mode);
  sub pick { int(rand($_[0])) }
  sub word { $words[pick(scalar @words)] }
  my $size = $ARGV[0] * 1024 * 1024;
  my ($written, $out) = (0, "");
  while ($written < $size) {
    my $kind = pick(100);
    my $text = "";
    if ($kind < 75) {
      my $width = 60 + pick(19);
      for (my $lines = 3 + pick(10); $lines > 0; --$lines) {
        my $length = $lines == 1 ? 10 + pick($width - 10) : $width;
        my $line = word();
        for (my $next = word(); length($line) + 1 + length($next) <= $length; $next = word()) {
          $line .= " $next";
        }
        $text .= "$line\n";
      }
    } elsif ($kind < 87) {
      my @indents = ("\t", "\t\t", "    ", "        ");
      for (my $lines = 3 + pick(13); $lines > 0; --$lines) {
        my $line = $indents[pick(4)];
        my $length = 10 + pick(61);
        $line .= word() . " " while length($line) < $length;
        $line .= "\t" . word() if pick(10) < 3;
        $text .= "$line\n";
      }
    } elsif ($kind < 95) {
      for (my $lines = 1 + pick(3); $lines > 0; --$lines) {
        my $line = word();
        my $length = 81 + pick(50);
        $line .= (pick(4) == 0 ? " " : "/") . word() while length($line) < $length;
        $text .= "$line\n";
      }
    } else {
      my $cells = 2 + pick(4);
      my $rule = sub {
        my ($left, $middle, $right) = @_;
        join($middle, ("\xC4" x 12) x $cells) =~ s/^/$left/r . "$right\n";
      };
      $text .= $rule->("\xDA", "\xC2", "\xBF");
      for (my $rows = 2 + pick(5); $rows > 0; --$rows) {
        my $line = "\xB3";
        for (1 .. $cells) {
          my $value = substr(word(), 0, 10);
          $line .= " $value" . (" " x (11 - length($value))) . "\xB3";
        }
        $text .= "$line\n";
      }
      $text .= $rule->("\xC0", "\xC1", "\xD9");
    }
    $text .= "\n" x (1 + (pick(20) == 0 ? 2 : pick(20) < 3 ? 1 : 0));
    $out .= $text;
    $written += length($text);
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

# The benchmark reads the file into memory first; its figure is the formatting alone (processor
# time, best of the runs like the others), with the output written to /dev/null.
results=$(LORVANE_BENCH_FILE="$file" "$build/lorvane_bench" --benchmark_filter=BM_Format --benchmark_format=csv \
  --benchmark_repetitions="$runs" 2>/dev/null)
ours() {
  echo "$results" | awk -F, -v name="\"BM_Format$1\"" \
    '$1 == name && $6 > best { best = $6 } END { printf "%.1f", best / 1048576 }'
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
