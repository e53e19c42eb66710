#!/usr/bin/env bash
# Installs the Debian packages of one set. Idempotent: nothing is fetched when every package is
# already there. Works as root or through sudo.
#   scripts/deps.sh run    what building and running the tool need (scripts/build.sh, scripts/run.sh)
#   scripts/deps.sh test   that and the test toolchain (scripts/test.sh; the default)
#   scripts/deps.sh docs   that and what drawing the pictures of docs/ needs (scripts/screenshots.sh)
# Without GoogleTest the build leaves the test suite out, so the run set builds the programs alone.
set -euo pipefail

RUN_PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-serialport-dev qt6-charts-dev libqt6opengl6-dev libqt6sql6-sqlite
  qt6-tools-dev qt6-l10n-tools qt6-tools-dev-tools qt6-translations-l10n
  fonts-noto-cjk fonts-arphic-uming fonts-dejavu-core fonts-dejavu-extra
  xdg-utils
  libmosquitto-dev
)
TEST_PACKAGES=(
  libgtest-dev
  clang libclang-rt-14-dev clang-format
  mbpoll xvfb xauth imagemagick
  desktop-file-utils
  mosquitto mosquitto-clients
  dpkg-dev file lintian
  poppler-utils
  python3-pymodbus python3-serial-asyncio libmodbus-dev
)
DOCS_PACKAGES=(
  optipng
)

set_name=${1:-test}
case "$set_name" in
  run) PACKAGES=("${RUN_PACKAGES[@]}") ;;
  test) PACKAGES=("${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}") ;;
  docs) PACKAGES=("${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${DOCS_PACKAGES[@]}") ;;
  *) echo "usage: $0 [run|test|docs]" >&2; exit 2 ;;
esac

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then SUDO=(); else SUDO=(sudo); fi
echo "Installing: ${missing[*]}"
"${SUDO[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
