#!/usr/bin/env bash
# What the build cannot stop of the layers. The build itself (cmake/LorvaneLayers.cmake) compiles
# each layer, bottom first
#   text/  <  platform/  <  ui/  <  print/ (+ model/)  <  config/ (+ session/)  <  everything
#   else (screens, shell, command line)
# with only its own folders and those below it on the include path, and with the terminal,
# printing, PDF and most POSIX headers stopped outside platform/. This script fails on the rest:
#  - the engine (print/) takes from ui/ only the settings record, so it never draws or reads keys;
#  - model/ (data with no screen) takes only text/, platform/ and the settings record;
#  - an include by a relative path, which gets round the include directories;
#  - outside platform/, a POSIX or machine header, the few the standard library reaches included
#    (the compiler cannot stop those without stopping <memory> or <string>);
#  - two folders of src/ that include each other, unless the pair is in
#    scripts/folder_pairs.allow (the pairs there today; a pair that is gone must leave the list).
set -euo pipefail
cd "$(dirname "$0")/../src"
allow_file=../scripts/folder_pairs.allow

status=0
fail() {
  echo "$1"
  status=1
}

# "file<TAB>target" for every project include under the given folders (main.cpp for "").
project_includes() {
  grep -rHE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"' "$@" 2>/dev/null |
    sed -E 's/^([^:]+):[[:space:]]*#[[:space:]]*include[[:space:]]+"([^"]+)".*/\1\t\2/' || true
}

# Within a layer's reach, the finer rules.
check() {
  local folder=$1 allowed=$2 file target
  while IFS=$'\t' read -r file target; do
    if ! [[ $target =~ ^($allowed)(/|$) ]]; then
      fail "layer break: src/$file includes \"$target\""
    fi
  done < <(project_includes "$folder")
}
check text 'text'
check platform 'text|platform'
check ui 'text|platform|ui'
check print 'text|platform|print|ui/settings_record\.h'
check model 'text|platform|model|ui/settings_record\.h'
check config 'text|platform|ui|print|config'
check session 'text|platform|ui|model|config|session'

while IFS=$'\t' read -r file target; do
  if [[ $target == *..* ]]; then fail "relative include: src/${file#./} includes \"$target\""; fi
done < <(project_includes .)

machine_headers='unistd\.h|sys/.*|fcntl\.h|termios\.h|poll\.h|dirent\.h|pwd\.h|grp\.h|signal\.h|csignal|pthread\.h|sched\.h|semaphore\.h|spawn\.h|langinfo\.h|dlfcn\.h|pty\.h|netdb\.h|netinet/.*|arpa/.*|n?curses\.h|ncursesw/.*|term\.h|cups/.*|cairo.*|fontconfig/.*|ft2build\.h|freetype/.*'
angle='<([^>]+)>'
while IFS= read -r line; do
  file=${line%%:*}
  [[ ${line#*:} =~ $angle ]]
  header=${BASH_REMATCH[1]}
  if [[ $header =~ ^($machine_headers)$ ]]; then
    fail "machine header outside platform/: src/${file#./} includes <$header>"
  fi
done < <(grep -rHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<' --exclude-dir=platform . || true)

# Folder pairs that include each other, one "a b" a line, a before b.
pairs=$(
  project_includes . | while IFS=$'\t' read -r file target; do
    from=${file#./}
    [[ $from == */* ]] || continue
    from=${from%%/*}
    to=${target%%/*}
    if [[ $target == */* && $from != "$to" ]]; then echo "$from $to"; fi
  done | sort -u | awk '{ edge[$1 " " $2] = 1 }
    END { for (e in edge) { split(e, f, " "); if (f[1] < f[2] && ((f[2] " " f[1]) in edge)) print e } }' |
    sort
)
allowed=$( (grep -vE '^[[:space:]]*(#|$)' "$allow_file" || true) |
  awk '{ if ($1 > $2) print $2, $1; else print $1, $2 }' | sort -u)
while IFS= read -r pair; do
  if [[ -n $pair ]]; then fail "new include cycle: src/${pair% *}/ and src/${pair#* }/ include each other"; fi
done < <(comm -23 <(echo "$pairs") <(echo "$allowed"))
while IFS= read -r pair; do
  if [[ -n $pair ]]; then fail "gone: src/${pair% *}/ and src/${pair#* }/ no longer include each other; remove the pair from scripts/folder_pairs.allow"; fi
done < <(comm -13 <(echo "$pairs") <(echo "$allowed"))
exit $status
