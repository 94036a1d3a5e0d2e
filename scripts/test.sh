#!/usr/bin/env bash
# Installs what is missing, builds, checks the Debian package with lintian, runs a bounded fuzz run
# of each target (when clang 14 is installed; TESSAVAR_FUZZ_SECONDS=0 skips it), then every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
bash scripts/lint-package.sh
if [ "${TESSAVAR_FUZZ_SECONDS:-30}" != 0 ]; then
  bash scripts/fuzz-smoke.sh "${TESSAVAR_FUZZ_SECONDS:-30}"
fi
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "${TESSAVAR_BUILD_DIR:-build}" --output-on-failure -j "$(nproc)"
