#!/usr/bin/env bash
# A bounded run of each fuzz target (about 30 s each) when clang 14 is there: builds build-fuzz,
# runs every target on its seed corpus, prints PASS or FAIL, exits non-zero when a target fails.
#   scripts/fuzz-smoke.sh [SECONDS]
set -uo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
build_dir=${TESSAVAR_FUZZ_BUILD_DIR:-build-fuzz}
targets=(numeric_text design_file design_run find_criteria bench_csv)

if ! command -v clang++-14 >/dev/null; then
  echo "fuzz-smoke: SKIP (clang++-14 not installed)"
  exit 0
fi
if ! CC=clang-14 CXX=clang++-14 cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
     -DTESSAVAR_FUZZ=ON -DTESSAVAR_WITH_GUI=OFF >/dev/null \
   || ! cmake --build "$build_dir" -j "$(nproc)" --target "${targets[@]/#/fuzz_}" >/dev/null; then
  echo "fuzz-smoke: FAIL (the fuzz targets do not build)"
  exit 1
fi

failed=()
for t in "${targets[@]}"; do
  work="$build_dir/smoke/$t"
  mkdir -p "$work"
  log="$build_dir/smoke/$t.log"
  # New inputs go to the build folder; the corpus in the tree is only read.
  if "$build_dir/bin/fuzz_$t" -max_total_time="$seconds" -timeout=30 -print_final_stats=1 \
       -artifact_prefix="$build_dir/smoke/$t-" "$work" "fuzz/corpus/$t" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1)
    echo "fuzz-smoke: $t ok ($runs runs, $cov)"
  else
    echo "fuzz-smoke: $t FAILED, see $log; the input is in $build_dir/smoke/$t-*"
    failed+=("$t")
  fi
done
if ((${#failed[@]})); then
  echo "fuzz-smoke: FAIL (${failed[*]})"
  exit 1
fi
echo "fuzz-smoke: PASS (${#targets[@]} targets, ${seconds} s each)"
