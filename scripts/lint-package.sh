#!/usr/bin/env bash
# Builds the Debian package from the build tree and checks it with lintian: any error fails; the
# warnings that remain are printed (the README says why each one stays).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${TESSAVAR_BUILD_DIR:-build}
out="$build_dir/package"
rm -rf "$out"
(cd "$build_dir" && cpack -G DEB -B "$PWD/package" >/dev/null)
deb=$(ls "$out"/tessavar_*.deb)
if dpkg-deb -f "$deb" Description | grep -q '^;'; then
  echo "lint-package: a line of the Description starts with \";\"" >&2
  exit 1
fi
lintian --fail-on error --tag-display-limit 0 "$deb"
