#!/usr/bin/env bash
# Renders one 1000-page text file to PDF with the page printer (the whole print job into a .pdf
# redirect file, bench/pdf_bench.cpp) and with `enscript -p - | ps2pdf - out.pdf`, and prints the
# times side by side, with the page printer's peak memory for 100 and for 1000 pages.
# enscript and ghostscript are needed only here, so scripts/setup.sh does not install them:
#   apt-get install enscript ghostscript
# Usage: bench/pdf_vs_enscript.sh [build-dir] [pages]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/bench}
pages=${2:-1000}
runs=3

for tool in enscript ps2pdf pdfinfo; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (apt-get install enscript ghostscript poppler-utils)"; exit 1; }
done
if [ ! -x "$build/lorvane_bench" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLORVANE_BENCH=ON \
    -DLORVANE_TESTS=OFF >/dev/null
  cmake --build "$build" --target lorvane_bench >/dev/null
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/lorvane-pdf-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Prose of 60 to 78 columns, 55 lines to a page as the default settings print them (66 lines
# less the header and the skipped lines), so both tools get the same number of lines a page.
lines_per_page=55
perl -e '
  srand(1993);
  my @words = qw(the quick brown fox jumps over lazy dog printer page of and to in is that for
                 with as on it be this paper header text a line, margin. left-hand sheet form);
  for (my $i = 0; $i < $ARGV[0]; ++$i) {
    my $width = 60 + int(rand(19));
    my $line = $words[int(rand(@words))];
    while (1) {
      my $next = $words[int(rand(@words))];
      last if length($line) + 1 + length($next) > $width;
      $line .= " $next";
    }
    print "$line\n";
  }
' $((pages * lines_per_page)) >"$work/text.txt"
head -n $((pages * lines_per_page / 10)) "$work/text.txt" >"$work/tenth.txt"

# Best elapsed time of a few runs, in seconds.
best_time() {
  local best="" seconds
  for _ in $(seq "$runs"); do
    seconds=$( { TIMEFORMAT='%3R'; time "$@" >/dev/null 2>&1; } 2>&1)
    if [ -z "$best" ] || (($(echo "$seconds < $best" | bc -l))); then best=$seconds; fi
  done
  echo "$best"
}

enscript_pdf() {
  enscript -q -l -L "$lines_per_page" -p - "$1" | ps2pdf - "$work/enscript.pdf"
}
enscript_seconds=$(best_time enscript_pdf "$work/text.txt")
enscript_pages=$(pdfinfo "$work/enscript.pdf" | awk '/^Pages:/ { print $2 }')

# One job a process, so that each peak memory is that size's own.
ours() {  # file, pages argument -> csv line of the benchmark
  LORVANE_BENCH_FILE="$1" "$build/lorvane_bench" --benchmark_filter="PdfRedirect/$2/" \
    --benchmark_format=csv 2>/dev/null | grep '^"PdfRedirect'
}
best_ours=""
for _ in $(seq "$runs"); do
  line=$(ours "$work/text.txt" 1000)
  seconds=$(echo "$line" | awk -F, '{ printf "%.3f", $3 / 1000 }')
  if [ -z "$best_ours" ] || (($(echo "$seconds < $best_ours" | bc -l))); then best_ours=$seconds; fi
  rss_1000=$(echo "$line" | awk -F, '{ print $NF }' | tr -d '"')
  our_pages=$(echo "$line" | awk -F, '{ print $(NF - 2) }' | tr -d '"')
done
rss_100=$(ours "$work/tenth.txt" 100 | awk -F, '{ print $NF }' | tr -d '"')

printf '%-40s %10s\n' "lines" "$((pages * lines_per_page))"
printf '%-40s %10s s  (%s pages)\n' "enscript | ps2pdf" "$enscript_seconds" "$enscript_pages"
printf '%-40s %10s s  (%s pages)\n' "page printer (whole print job)" "$best_ours" "$our_pages"
printf '%-40s %10s\n' "page printer / enscript" "$(echo "scale=3; $best_ours / $enscript_seconds" | bc -l)"
printf '%-40s %10s\n' "peak resident KB, $((pages / 10)) pages" "$rss_100"
printf '%-40s %10s\n' "peak resident KB, $pages pages" "$rss_1000"
