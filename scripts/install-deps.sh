#!/usr/bin/env bash
# Installs the Debian 12 packages the project builds, runs and tests with.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libsdl2-dev libx11-dev libfreetype-dev libfontconfig-dev libimgui-dev fonts-ipafont-gothic
  libpng-dev libogg-dev libvorbis-dev
  libgtest-dev libbenchmark-dev libpixman-1-dev liblua5.4-dev xvfb xauth xdotool x11-apps python3
)

if [ "$(id -u)" -eq 0 ]; then
  sudo=()
else
  sudo=(sudo)
fi
"${sudo[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${packages[@]}"
