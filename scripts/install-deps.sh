#!/usr/bin/env bash
# Installs the Debian 12 packages the project builds, runs and tests with. Only what is missing is
# installed (as root, or through sudo), so a machine that has everything needs neither root nor
# the network.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libsdl2-dev libx11-dev libfreetype-dev libfontconfig-dev libimgui-dev fonts-ipafont-gothic
  libpng-dev libogg-dev libvorbis-dev
  libgtest-dev libbenchmark-dev libpixman-1-dev liblua5.4-dev libxtst-dev xvfb xauth xdotool x11-apps python3
  clang libclang-rt-14-dev llvm
)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  sudo=()
else
  sudo=(sudo)
fi
"${sudo[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
