#!/usr/bin/env bash
# Installs the Debian packages the project builds, tests and runs with. Safe to run again.
set -euo pipefail
packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-l10n-tools qt6-translations-l10n
  libgl-dev
  libsqlite3-dev sqlite3
  libgtest-dev libgmock-dev libbenchmark-dev
  clang-14 libclang-rt-14-dev
  fonts-noto-cjk
  xvfb xauth xdotool imagemagick
  desktop-file-utils poppler-utils
  dbus-x11 at-spi2-core
  ccache lintian
  qt6-charts-dev libqt6opengl6-dev
  pybind11-dev python3-dev python3-numpy python3-pandas python3-dask python3-distributed python3-matplotlib
  libeigen3-dev libnlopt-dev libnlopt-cxx-dev locales
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
# The locale test compares outputs under de_DE.UTF-8 (a decimal comma) with C.UTF-8; the locale is
# made from the sources of "locales" when the system lacks it (the test makes a private one otherwise).
if ! locale -a 2>/dev/null | grep -qiE '^de_DE\.utf-?8$'; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8 ||
    echo "install-deps: de_DE.UTF-8 could not be made; the locale test makes its own" >&2
fi
