#!/usr/bin/env bash
# Writes examples/ferrite-arc-pear.bench.csv: what a bench would measure on the example motor if it
# followed the program with known factors, at its rated 12 V and at 9.6 V (the winding and the brush
# drop of the 12 V design kept). Every number comes from tessavar-calc itself: no-load and stall from
# --dump, load points from the chart's torque sweep. `--calibrate` of this file gives the factors back.
set -euo pipefail
cd "$(dirname "$0")/.."
calc=${TESSAVAR_CALC:-build/bin/tessavar-calc}
design=examples/ferrite-arc-pear.design
out=examples/ferrite-arc-pear.bench.csv
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'cal.phi=1.08\ncal.ct=0.9\ncal.r=1.2\ncal.ujb=0.3\ncal.p0=1.3\n' > "$work/known.cal"

value() { grep -m1 "^$1=" | cut -d= -f2; }
dump=$("$calc" "$design" --factors "$work/known.cal" --dump 2>/dev/null)
ws=$(value Ws <<<"$dump"); dm=$(value Dm <<<"$dump"); ujb=$(value ujb <<<"$dump")

{
  echo "# ferrite-arc-pear.design on a bench, made by scripts/bench-example.sh with"
  echo "# cal.phi=1.08 cal.ct=0.9 cal.r=1.2 cal.ujb=0.3 cal.p0=1.3"
  echo "U [V],T [g·cm],n [r/min],I [A]"
  for U in 12 9.6; do
    { cat "$design"; printf 'TxtUn=%s\nTxtujb=%s\nTxtWs=%s\nTxtDm=%s\n' "$U" "$ujb" "$ws" "$dm"; } > "$work/at.design"
    run=$("$calc" "$work/at.design" --recalc --factors "$work/known.cal" --dump 2>/dev/null)
    echo "$U,0,$(value n0 <<<"$run"),$(value I0 <<<"$run")"
    echo "$U,$(value Tst <<<"$run"),0,$(value Ist <<<"$run")"
    # Sweep rows 20, 40, 60 and 80 of 150: up to about 0.37 of the stall torque, where the motor still turns.
    "$calc" "$work/at.design" --recalc --factors "$work/known.cal" --chart --csv 2>/dev/null |
      awk -F, -v U="$U" 'NR == 21 || NR == 41 || NR == 61 || NR == 81 { print U "," $1 "," $5 "," $6 }'
  done
} > "$out"
echo "wrote $out"
