#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks, then configures and builds the project.
#   scripts/setup.sh [build-dir] [extra cmake arguments...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
shift || true

# qt6-base-private-dev: the clerk simulator queues its keys with the window system's input.
# qt6-translations-l10n: Qt's own words on standard buttons and menus in the user's language.
# gettext: msgfmt compiles our message catalogues (po/), xgettext and msgcmp check them.
# doxygen: the API reference of the public headers (target qf_doc), built with the libraries and
# installed with them.
# at-spi2-core, dbus-daemon, python3-pyatspi, xdotool: the demo read through the desktop's
# accessibility bus on the virtual display while a clerk's clicks and keys move it, as a screen
# reader hears it (test DemoScreenReader).
# clang, libclang-rt-14-dev: the fuzz targets; the install test also compiles every installed
# header with clang++.
packages=(cmake ninja-build g++ pkg-config doxygen qt6-base-dev qt6-base-private-dev libqt6sql6-sqlite libsqlite3-dev sqlite3 libpq-dev postgresql pxlib-dev qt6-translations-l10n gettext
          libgtest-dev libgmock-dev libbenchmark-dev fonts-noto-cjk xvfb xauth imagemagick
          at-spi2-core dbus-daemon python3-pyatspi xdotool
          clang libclang-rt-14-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}"
fi

cmake -G Ninja -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$build" -j "$(nproc)"
