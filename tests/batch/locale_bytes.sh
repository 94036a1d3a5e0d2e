#!/usr/bin/env bash
# Every number the programs write is the same under a locale with a decimal comma (de_DE.UTF-8) as
# under C.UTF-8: the batch command's outputs and messages, the factor writer of the calibration
# window, and (when built) the Python sweep of a script that takes the user's locale.
# usage: locale_bytes.sh CALC ENGINE_TESTS EXAMPLES WORK [PYTHON PYTHONPATH]
set -euo pipefail
calc=$1 engine_tests=$2 examples=$3 work=$4 python=${5:-} pythonpath=${6:-}
rm -rf "$work/C" "$work/de"
mkdir -p "$work/C" "$work/de"

# de_DE.UTF-8 as the system has it, or made here from the locale sources when it is missing.
if ! locale -a 2>/dev/null | grep -qiE '^de_DE\.utf-?8$'; then
  export LOCPATH=$work/locales
  if [ ! -d "$LOCPATH/de_DE.UTF-8" ]; then
    mkdir -p "$LOCPATH"
    localedef -i de_DE -f UTF-8 "$LOCPATH/de_DE.UTF-8" 2>"$work/localedef.err" || true
  fi
fi
if [ "$(LC_ALL=de_DE.UTF-8 locale decimal_point 2>/dev/null)" != "," ]; then
  echo "de_DE.UTF-8 cannot be made here (localedef and the package \"locales\" are needed)" >&2
  cat "$work/localedef.err" >&2 2>/dev/null || true
  exit 1
fi

design=$examples/ring-magnet.design
other=$examples/flat-bottom-slot.design
date="--date 01-02-2024"
# Measured points for the fit: three points of the chart data at the design's voltage.
volts=$(sed -n 's/^TxtUn=//p' "$design" | tr -d '\r')
{
  echo "U [V],T [g·cm],n [r/min],I [A]"
  LC_ALL=C "$calc" "$design" $date --chart --csv | awk -F, -v u="$volts" 'NR==3||NR==6||NR==9 {print u "," $1 "," $5 "," $6}'
} >"$work/bench.csv"
printf 'cal.phi=1.05\ncal.ujb=0.25\n' >"$work/factors.txt"
printf '[housing]\nyellow=14500.5\n' >"$work/rules.ini"

runs=(
  "$design $date --gbk"
  "$design $date --summary --torque 300.5"
  "$design $date --dump --recalc"
  "$design $date --chart"
  "$design $date --chart --csv"
  "$design $date --check --rules $work/rules.ini"
  "$design $date --factors $work/factors.txt --dump"
  "$design $date --torque 1e39 --torque 6000.5 --summary"
  "$other $date --sweep TxtL2=1.5:3.5:0.5 --sweep TxtUn=12:24:6 --csv -j 1"
  "$design $other $date --compare"
  "$design $other $date --compare --csv"
  "$design $date --calibrate $work/bench.csv"
  "$design $date --calibrate $work/bench.csv --csv"
)
status=0
for i in "${!runs[@]}"; do
  for loc in C de; do
    name=C.UTF-8; [ $loc = de ] && name=de_DE.UTF-8
    # shellcheck disable=SC2086
    LC_ALL=$name "$calc" ${runs[$i]} >"$work/$loc/$i.out" 2>"$work/$loc/$i.err" || echo "exit $?" >>"$work/$loc/$i.err"
  done
  if ! cmp -s "$work/C/$i.out" "$work/de/$i.out" || ! cmp -s "$work/C/$i.err" "$work/de/$i.err"; then
    echo "differs under de_DE.UTF-8: tessavar-calc ${runs[$i]}" >&2
    diff "$work/C/$i.out" "$work/de/$i.out" | head -5 >&2 || true
    diff "$work/C/$i.err" "$work/de/$i.err" | head -5 >&2 || true
    status=1
  fi
done

# The factor writer and the number forms inside a process that took the user's locale.
LC_ALL=de_DE.UTF-8 TESSAVAR_COMMA_LOCALE=1 "$engine_tests" --gtest_filter='LocaleNumbers.*' --gtest_brief=1 >&2 || status=1

if [ -n "$python" ]; then
  for loc in C.UTF-8 de_DE.UTF-8; do
    LC_ALL=$loc PYTHONPATH=$pythonpath "$python" - "$other" >"$work/python-$loc.csv" <<'PY' || status=1
import locale, sys
locale.setlocale(locale.LC_ALL, "")
import tessavar
sys.stdout.write(tessavar.sweep_csv(sys.argv[1], {"TxtL2": [1.5, 2.5], "TxtUn": [12, 24]}, 1))
PY
  done
  if ! cmp -s "$work/python-C.UTF-8.csv" "$work/python-de_DE.UTF-8.csv"; then
    echo "differs under de_DE.UTF-8: the Python sweep" >&2
    diff "$work/python-C.UTF-8.csv" "$work/python-de_DE.UTF-8.csv" | head -5 >&2 || true
    status=1
  fi
fi
[ $status -eq 0 ] && echo "${#runs[@]} runs, the factor writer${python:+ and the Python sweep}: the same bytes under de_DE.UTF-8"
exit $status
