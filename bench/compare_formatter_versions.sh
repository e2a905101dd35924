#!/usr/bin/env bash
# Formats random texts under random settings and block edges with the line formatter of an
# earlier revision and with the working tree's, and fails when any byte printed differs: the
# proof that a change meant only for speed prints the same. Both are built with the sanitizers.
# Usage: bench/compare_formatter_versions.sh REVISION [rounds] [seed]
set -euo pipefail
cd "$(dirname "$0")/.."
revision=${1:?revision to compare with}
rounds=${2:-20000}
seed=${3:-1}

work=$(mktemp -d "${TMPDIR:-/tmp}/lorvane-versions.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/before" "$work/objects"
git archive "$revision" src | tar -x -C "$work/before"

flags=(-std=c++20 -O1 -g -fsanitize=address,undefined -fno-sanitize-recover=all)
sources=(print/line_formatter.cpp print/box_chars.cpp print/code_string.cpp print/dates.cpp
         print/output_buffer.cpp text/text_encoding.cpp text/utf8_text.cpp text/cp437.cpp
         ui/settings_record.cpp)
for optional in text/unicode_table.cpp print/line_formatter_output.cpp; do
  if [ -f "src/$optional" ] || [ -f "$work/before/src/$optional" ]; then sources+=("$optional"); fi
done
here=bench/formatter_versions
# The earlier sources go into a namespace of their own, so both link into one program.
for source in "${sources[@]}"; do
  name=$(echo "$source" | tr / _)
  if [ -f "$work/before/src/$source" ]; then
    c++ "${flags[@]}" -Dlorvane=lorvane_before -I"$work/before/src" -c "$work/before/src/$source" \
      -o "$work/objects/before_$name.o" &
  fi
  if [ -f "src/$source" ]; then
    c++ "${flags[@]}" -Isrc -c "src/$source" -o "$work/objects/now_$name.o"
  fi
  wait
done
c++ "${flags[@]}" -Dlorvane=lorvane_before -DFORMAT_WITH=format_before -I"$work/before/src" \
  -I"$here" -c "$here/runner.cpp" -o "$work/objects/before_runner.o"
c++ "${flags[@]}" -DFORMAT_WITH=format_now -Isrc -I"$here" -c "$here/runner.cpp" \
  -o "$work/objects/now_runner.o"
c++ "${flags[@]}" -I"$here" "$here/compare.cpp" "$work"/objects/*.o -o "$work/compare"
"$work/compare" "$rounds" "$seed"
