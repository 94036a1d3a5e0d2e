#!/usr/bin/env bash
# Start-up figures measured as whole processes: the desktop program `tessavar` from its start to
# its first shown window (under Xvfb) and its peak memory, beside the same figures of
# `tessavar-bare-window` (a bare main window with a menu and a Chinese label, built with the project)
# measured in the same run, turn about, with their ratios; and `tessavar-calc` on the example design
# (wall time, CPU time and peak memory of the whole run, and its CPU beside tessavar-hello-world's,
# a C++ hello world, when perf is at hand). Each is measured RUNS times (default 5); the median is
# printed.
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
  : >"$tmp/calc-ms"; : >"$tmp/calc-mib"; : >"$tmp/calc-cpu"
  for ((i = 0; i < runs; i++)); do
    start=$(date +%s%N)
    /usr/bin/time -v -o "$tmp/time" "$bin/tessavar-calc" examples/ferrite-arc-pear.design \
      --date 01-02-2024 >/dev/null
    end=$(date +%s%N)
    echo $(((end - start) / 1000000)) >>"$tmp/calc-ms"
    peak_mib "$tmp/time" >>"$tmp/calc-mib"
    awk -F': ' '/User time|System time/ {s += $2} END {printf "%.0f\n", s * 1000}' "$tmp/time" >>"$tmp/calc-cpu"
  done
  cpu=$(median <"$tmp/calc-cpu")
  [[ "$cpu" == 0 ]] && cpu="< 10"  # GNU time counts CPU time in hundredths of a second
  echo "tessavar-calc: whole run $(median <"$tmp/calc-ms") ms, CPU $cpu ms," \
    "peak RSS $(median <"$tmp/calc-mib") MiB (median of $runs)"
  qt=$(ldd "$bin/tessavar-calc" | grep -c 'libQt' || true)
  echo "tessavar-calc: Qt libraries linked: $qt"
  # Its CPU beside a C++ hello world's, pair by pair (perf's task clock: GNU time is too coarse).
  if [[ -x "$bin/tessavar-hello-world" ]] && command -v perf >/dev/null; then
    task_ms() { perf stat -x, -e task-clock "$@" 2>&1 >/dev/null | awk -F, '/task-clock/ {print $1}'; }
    : >"$tmp/calc-hello"
    for ((i = 0; i < 5 * runs; i++)); do
      calc=$(task_ms "$bin/tessavar-calc" examples/ferrite-arc-pear.design --date 01-02-2024)
      hello=$(task_ms "$bin/tessavar-hello-world")
      awk -v a="$calc" -v b="$hello" 'BEGIN { if (b > 0) printf "%.3f\n", a / b }' >>"$tmp/calc-hello"
    done
    echo "tessavar-calc / C++ hello world: CPU $(median <"$tmp/calc-hello")x (median of $((5 * runs)) pairs)"
  fi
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

# measure_window NAME PROGRAM [ARGUMENT...]: one start of PROGRAM to its first mapped window;
# appends the time and the peak memory to $tmp/NAME-ms and $tmp/NAME-mib.
measure_window() {
  local name=$1 program=$2 start shown="" time_pid app_pid="" deadline
  shift 2
  start=$(date +%s%N)
  DISPLAY=$display QT_QPA_PLATFORM=xcb /usr/bin/time -v -o "$tmp/time" "$program" "$@" >/dev/null 2>&1 &
  time_pid=$!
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
  [[ -n "$app_pid" ]] && kill "$app_pid" 2>/dev/null || true
  wait "$time_pid" 2>/dev/null || true
  if [[ -z "$shown" ]]; then
    echo "$name: no window within 20 s"
    return
  fi
  echo $(((shown - start) / 1000000)) >>"$tmp/$name-ms"
  peak_mib "$tmp/time" >>"$tmp/$name-mib"
}

: >"$tmp/gui-ms"; : >"$tmp/gui-mib"; : >"$tmp/bare-ms"; : >"$tmp/bare-mib"; : >"$tmp/full-ms"; : >"$tmp/full-mib"
have_bare=""
[[ -x "$bin/tessavar-bare-window" ]] && have_bare=1
for ((i = 0; i < runs; i++)); do
  measure_window gui "$bin/tessavar"
  if [[ -n "$have_bare" ]]; then
    measure_window bare "$bin/tessavar-bare-window"
    measure_window full "$bin/tessavar-bare-window" --maximized
  fi
done
gui_ms=$(median <"$tmp/gui-ms"); gui_mib=$(median <"$tmp/gui-mib")
echo "tessavar: start to first window $gui_ms ms, peak RSS $gui_mib MiB (median of $runs, Xvfb)"
if [[ -n "$have_bare" ]]; then
  bare_ms=$(median <"$tmp/bare-ms"); bare_mib=$(median <"$tmp/bare-mib")
  echo "tessavar-bare-window: start to first window $bare_ms ms, peak RSS $bare_mib MiB (median of $runs, Xvfb)"
  awk -v a="$gui_ms" -v b="$bare_ms" -v c="$gui_mib" -v d="$bare_mib" \
    'BEGIN { if (b > 0 && d > 0) printf "tessavar / bare window: time %.2fx, peak memory %.2fx\n", a / b, c / d }'
  # The same bare window maximized, as tessavar's main window is: the screen-sized window buffer on both sides.
  full_ms=$(median <"$tmp/full-ms"); full_mib=$(median <"$tmp/full-mib")
  awk -v a="$gui_ms" -v b="$full_ms" -v c="$gui_mib" -v d="$full_mib" \
    'BEGIN { if (b > 0 && d > 0) printf "tessavar / maximized bare window: time %.2fx, peak memory %.2fx (%s MiB)\n", a / b, c / d, d }'
else
  echo "tessavar-bare-window: not built ($bin/tessavar-bare-window)"
fi
