#!/usr/bin/env bash
# Installs the Debian 12 packages the project needs, by group: "game" what building and playing the
# sample game takes, "all" (the default) that and what the tests, benchmarks and fuzz targets
# take. Only what is missing is installed (as root, or through sudo), so a machine that has
# everything needs neither root nor the network.
set -euo pipefail

game_packages=(
  build-essential cmake pkg-config
  libsdl2-dev libasound2-dev libfreetype-dev libfontconfig-dev libimgui-dev fonts-ipafont-gothic
  libpng-dev libogg-dev libvorbis-dev libcurl4-openssl-dev libssl-dev
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
)
test_packages=(
  libgtest-dev libbenchmark-dev libpixman-1-dev liblua5.4-dev libx11-dev libxtst-dev xvfb xauth xdotool x11-apps x11-utils openbox python3
  clang libclang-rt-14-dev llvm openssl gdb
)

case "${1:-all}" in
  game) packages=("${game_packages[@]}") ;;
  all) packages=("${game_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: install-deps.sh [game|all]" >&2; exit 2 ;;
esac

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  sudo=()
else
  command -v sudo > /dev/null || { echo "missing packages: ${missing[*]}; install them as root (sudo is not at hand)" >&2; exit 1; }
  sudo=(sudo)
fi
echo "installing the missing packages: ${missing[*]}"
"${sudo[@]}" apt-get update
# Through env, so that the setting reaches apt-get past sudo, which drops the caller's variables.
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
