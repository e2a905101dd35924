#!/usr/bin/env bash
# Installs what the build and the tests need on Debian 12, when anything is missing.
set -euo pipefail
# cups-daemon and cups-client: the printing tests start a scheduler of their own.
# cairo, fontconfig, FreeType and the DejaVu fonts make the page printer's PDF; poppler-utils
# lets the tests read it back. lintian checks the package.
packages=(g++ clang cmake ninja-build pkg-config libncurses-dev libcups2-dev googletest libgtest-dev
          libbenchmark-dev tmux locales cups-daemon cups-client man-db libcairo2-dev
          libfontconfig-dev libfreetype-dev fonts-dejavu-core poppler-utils lintian)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" || missing+=("$package")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
