#!/usr/bin/env bash
# Start-up figures measured as whole processes: the desktop program `tessavar` from its start to
# its first shown window (under Xvfb) and its peak memory, and `tessavar-calc` on the example
# design (wall time and peak memory of the whole run). Each is measured RUNS times (default 5);
# the median is printed.
#   scripts/measure-start.sh [BUILD_DIR]   (default build)
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-${TESSAVAR_BUILD_DIR:-build}}/bin
runs=${RUNS:-5}
tmp=$(mktemp -d)
xvfb_pid=""
cleanup() {
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT

median() { sort -n | awk '{a[NR]=$1} END {if (NR) print a[int((NR+1)/2)]; else print "-"}'; }
# "Maximum resident set size (kbytes): N" of GNU time -v, in MiB.
peak_mib() { awk -F': ' '/Maximum resident set size/ {printf "%.1f\n", $2/1024}' "$1"; }

if [[ -x "$bin/tessavar-calc" ]]; then
  : >"$tmp/calc-ms"; : >"$tmp/calc-mib"
  for ((i = 0; i < runs; i++)); do
    start=$(date +%s%N)
    /usr/bin/time -v -o "$tmp/time" "$bin/tessavar-calc" examples/ferrite-arc-pear.design \
      --date 01-02-2024 >/dev/null
    end=$(date +%s%N)
    echo $(((end - start) / 1000000)) >>"$tmp/calc-ms"
    peak_mib "$tmp/time" >>"$tmp/calc-mib"
  done
  echo "tessavar-calc: whole run $(median <"$tmp/calc-ms") ms, peak RSS $(median <"$tmp/calc-mib") MiB (median of $runs)"
else
  echo "tessavar-calc: not built ($bin/tessavar-calc)"
fi

if [[ ! -x "$bin/tessavar" ]]; then
  echo "tessavar: not built ($bin/tessavar)"
  exit 0
fi
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "tessavar: $tool is missing"; exit 1; }
done
display=:$((90 + RANDOM % 400))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for ((w = 0; w < 50; w++)); do
  DISPLAY=$display xdotool getdisplaygeometry >/dev/null 2>&1 && break
  sleep 0.1
done

: >"$tmp/gui-ms"; : >"$tmp/gui-mib"
for ((i = 0; i < runs; i++)); do
  start=$(date +%s%N)
  DISPLAY=$display QT_QPA_PLATFORM=xcb /usr/bin/time -v -o "$tmp/time" "$bin/tessavar" >/dev/null 2>&1 &
  time_pid=$!
  shown=""
  # The first window of the program's process that is mapped (a message box counts as well).
  deadline=$((start + 20000000000))
  while (($(date +%s%N) < deadline)); do
    app_pid=$(pgrep -P "$time_pid" || true)
    if [[ -n "$app_pid" ]] && DISPLAY=$display xdotool search --onlyvisible --pid "$app_pid" >/dev/null 2>&1; then
      shown=$(date +%s%N)
      break
    fi
    sleep 0.01
  done
  # Let it settle the first screen, then end it.
  sleep 1
  [[ -n "${app_pid:-}" ]] && kill "$app_pid" 2>/dev/null || true
  wait "$time_pid" 2>/dev/null || true
  if [[ -z "$shown" ]]; then
    echo "tessavar: no window within 20 s (run $((i + 1)))"
    continue
  fi
  echo $(((shown - start) / 1000000)) >>"$tmp/gui-ms"
  peak_mib "$tmp/time" >>"$tmp/gui-mib"
done
echo "tessavar: start to first window $(median <"$tmp/gui-ms") ms, peak RSS $(median <"$tmp/gui-mib") MiB (median of $runs, Xvfb)"
