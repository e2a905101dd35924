#!/usr/bin/env bash
# Compiles each planted file of tests/layers/ (<layer>.<what>.<fail|pass>.cpp) as part of its
# layer, with that layer's own flags and include directories (targets layer_probe_*, outside
# the build of everything). A planted break must not compile, and must fail on the header it
# plants; a clean file must compile.
set -uo pipefail
build=${1:?usage: check_layer_probes.sh BUILD_DIR}
source_dir="$(cd "$(dirname "$0")/.." && pwd)"

status=0
for probe in "$source_dir"/tests/layers/*.cpp; do
  name=$(basename "$probe" .cpp)
  target=layer_probe_${name//./_}
  output=$(cmake --build "$build" --target "$target" 2>&1)
  built=$?
  case $name in
    *.pass)
      if ((built != 0)); then
        echo "FAIL: $name does not compile:"
        echo "$output"
        status=1
      else
        echo "ok: $name compiles"
      fi
      ;;
    *.fail)
      header=$(sed -nE 's/^#include [<"]([^>"]+)[>"].*/\1/p' "$probe" | tail -1)
      if grep -qE '^#include "' "$probe" && [[ ! -f $source_dir/src/$header ]]; then
        echo "FAIL: $name plants \"$header\", which src/ no longer has"
        status=1
      elif ((built == 0)); then
        echo "FAIL: $name compiles, but its layer must not reach $header"
        status=1
      elif ! grep -qF "$header" <<<"$output"; then
        echo "FAIL: $name fails, but not on $header:"
        echo "$output"
        status=1
      else
        echo "ok: $name does not compile"
      fi
      ;;
  esac
done
exit $status
