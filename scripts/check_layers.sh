#!/usr/bin/env bash
# Fails when a lower folder of src/ includes a folder above it. Layers, bottom first:
#   text/  <  platform/  <  ui/  <  print/  <  everything else (the screens, the shell, the command line).
# The engine (print/) may take from ui/ only the settings record, so it never draws or reads keys.
set -euo pipefail
cd "$(dirname "$0")/../src"

status=0
check() {
  local folder=$1 allowed=$2
  local file line target
  while IFS= read -r line; do
    file=${line%%:*}
    target=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"${line#*:}")
    if ! grep -qE "^($allowed)$" <<<"$target" && ! grep -qE "^($allowed)/" <<<"$target"; then
      echo "layer break: src/$file includes \"$target\""
      status=1
    fi
  done < <(grep -rHE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"' "$folder" || true)
}

check text 'text'
check platform 'text|platform'
check ui 'text|platform|ui'
check print 'text|platform|print|ui/settings_record\.h'
exit $status
