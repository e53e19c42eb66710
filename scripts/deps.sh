#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running the tool need. Idempotent:
# nothing is fetched when every package is already there. Works as root or through sudo.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-serialport-dev qt6-charts-dev libqt6opengl6-dev libqt6sql6-sqlite
  qt6-tools-dev qt6-l10n-tools qt6-tools-dev-tools
  libgtest-dev
  fonts-noto-cjk fonts-arphic-uming
  clang libclang-rt-14-dev clang-format
  mbpoll xvfb xauth imagemagick
  xdg-utils desktop-file-utils
  libmosquitto-dev mosquitto mosquitto-clients
  dpkg-dev file lintian
  poppler-utils
  python3-pymodbus python3-serial-asyncio libmodbus-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then SUDO=(); else SUDO=(sudo); fi
echo "Installing: ${missing[*]}"
"${SUDO[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
