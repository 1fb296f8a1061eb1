#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need,
# when any is missing.
set -euo pipefail
packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev pkg-config
  libsdl2-dev libvorbisidec-dev zlib1g-dev
  libgtest-dev libbenchmark-dev
  libtomlplusplus-dev libpng-dev libvorbis-dev libfreetype-dev libfontconfig-dev fonts-dejavu-core fonts-dejavu-extra
  libjpeg62-turbo-dev librsvg2-dev libcairo2-dev
  xvfb
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi
