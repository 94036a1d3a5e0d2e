#!/usr/bin/env bash
# Rewrites the whole-design expected outputs (tests/expected/) from the built tessavar-calc, one
# file per line of tests/batch/expected_cases.txt. A commit that changes an expected file says why.
set -euo pipefail
cd "$(dirname "$0")/.."
calc=${TESSAVAR_BUILD_DIR:-build}/bin/tessavar-calc
while IFS='|' read -r name design flags; do
  case "$name" in ''|'#'*) continue ;; esac
  case "$design" in */*) path=$design ;; *) path=examples/$design ;; esac
  # shellcheck disable=SC2086  # the flags are blank-separated words
  "$calc" "$path" --date 01-02-2024 $flags > "tests/expected/$name" 2>/dev/null || true
done < tests/batch/expected_cases.txt
git status --short tests/expected
