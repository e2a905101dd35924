#!/usr/bin/env bash
# Prints a 100 MB text file with `lorvane print -o` into a file on tmpfs, from the file and from
# standard input, beside `cat` and `fold -s` doing the same, in ASCII and in UTF-8 (the same
# text with its letters Cyrillic, and with one "©" in its first line), and prints the rates.
# Usage: bench/compare_cat.sh [build-dir] [size-in-MB]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/bench}
megabytes=${2:-100}
runs=3

if [ ! -x "$build/lorvane" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLORVANE_BENCH=ON \
    -DLORVANE_TESTS=OFF >/dev/null
  cmake --build "$build" --target lorvane >/dev/null
fi
program=$(realpath "$build/lorvane")

dir=$(mktemp -d /dev/shm/lorvane-cat.XXXXXX)
trap 'rm -rf "$dir"' EXIT
export XDG_CONFIG_HOME="$dir/config"  # the default settings, nothing of the user's

# Prose in lines of 60 to 78 columns and blank lines between paragraphs.
perl -e '
  srand(1993);
  my @words = qw(the quick brown fox jumps over lazy dog printer page of and to in is that for
                 with as on it be this paper header text a line, margin. left-hand sheet);
  my $size = $ARGV[0] * 1024 * 1024;
  my ($written, $out) = (0, "");
  while ($written < $size) {
    my $width = 60 + int(rand(19));
    my $line = $words[int(rand(@words))];
    while (length($line) < $width) { $line .= " " . $words[int(rand(@words))]; }
    my $text = "$line\n" . (rand(8) < 1 ? "\n" : "");
    $out .= $text;
    $written += length($text);
    if (length($out) > 1 << 20) { print $out; $out = ""; }
  }
  print $out;
' "$megabytes" >"$dir/ascii.txt"
{ printf '\xc2\xa9 '; cat "$dir/ascii.txt"; } >"$dir/copyright.txt"
perl -CSD -pe 'tr/a-z/\x{430}-\x{449}\x{44e}-\x{44f}/' <"$dir/ascii.txt" >"$dir/cyrillic.txt"

# Best of a few runs, in seconds of the wall clock (the output is on tmpfs, nothing waits on a
# disk); a shared machine makes single runs noisy.
best_time() {
  local best="" seconds
  for _ in $(seq "$runs"); do
    seconds=$( { TIMEFORMAT='%3R'; time "$@" >/dev/null; } 2>&1)
    if [ -z "$best" ] || (($(echo "$seconds < $best" | bc -l))); then best=$seconds; fi
  done
  echo "$best"
}
rate() { echo "scale=0; $(stat -c %s "$1") / 1048576 / $2" | bc -l; }

row() {  # name, input file, command...
  local name=$1 file=$2
  shift 2
  local seconds
  seconds=$(best_time "$@")
  printf '%-44s %8s MB/s %8s s\n' "$name" "$(rate "$file" "$seconds")" "$seconds"
}

for text in ascii copyright cyrillic; do
  file="$dir/$text.txt"
  cat "$file" >/dev/null
  echo "== $text ($(($(stat -c %s "$file") / 1048576)) MB)"
  row "cat > tmpfs" "$file" sh -c "cat '$file' >'$dir/out'"
  row "fold -s -w 80 > tmpfs" "$file" sh -c "fold -s -w 80 '$file' >'$dir/out'"
  row "lorvane print -o tmpfs FILE" "$file" "$program" print -o "$dir/out" "$file"
  row "lorvane print -o tmpfs - < FILE" "$file" sh -c "'$program' print -o '$dir/out' - <'$file'"
  row "cat FILE | lorvane print -o tmpfs -" "$file" sh -c "cat '$file' | '$program' print -o '$dir/out' -"
done
