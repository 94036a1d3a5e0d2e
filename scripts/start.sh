#!/usr/bin/env bash
# Installs what is missing, builds, and starts the desktop program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
bin="${TESSAVAR_BUILD_DIR:-build}/bin"
if [ -x "$bin/tessavar" ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
  exec "$bin/tessavar" "$@"
fi
if [ -x "$bin/tessavar" ]; then
  echo "No display found: the desktop program needs one. Without a display use the batch command:"
  echo "  $bin/tessavar-calc examples/ferrite-arc-pear.design"
fi
if [ -x "$bin/tessavar-calc" ]; then
  exec "$bin/tessavar-calc" examples/ferrite-arc-pear.design
fi
