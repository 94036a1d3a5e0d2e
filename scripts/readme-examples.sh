#!/usr/bin/env bash
# Runs every ```sh and ```python block of README.md as written, from a scratch copy of the
# repository root (the build tree, examples and bench linked in), so the examples cannot drift from
# the program. Usage: readme-examples.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ln -s "$build" "$work/build"
for d in examples bench python data; do ln -s "$src/$d" "$work/$d"; done
cd "$work"
export PYTHONPATH="$work/build/python" MPLBACKEND=Agg QT_QPA_PLATFORM=offscreen
# Blocks in order: the shell ones run in one shell each, the Python ones in the system Python
# (the one the Debian packages numpy, pandas and Dask are built for).
python3 - "$src/README.md" "$work" <<'PY'
import re, subprocess, sys
text = open(sys.argv[1], encoding="utf-8").read()
failed = 0
for n, (lang, body) in enumerate(re.findall(r"^```(sh|python)\n(.*?)^```", text, re.S | re.M), 1):
    if "scripts/test.sh" in body:
        continue  # the build-and-test commands: the run that calls this script is that block
    if lang == "sh":
        cmd = ["bash", "-euo", "pipefail", "-c", body]
    else:
        # as a script file, so that Dask's worker processes can import it as a module
        script = f"{sys.argv[2]}/readme_example_{n}.py"
        open(script, "w", encoding="utf-8").write(body)
        cmd = ["/usr/bin/python3", script]
    run = subprocess.run(cmd, cwd=sys.argv[2], capture_output=True, text=True, timeout=600)
    ok = run.returncode == 0
    print(f"block {n} ({lang}): {'ok' if ok else 'FAILED, exit %d' % run.returncode}")
    if not ok:
        failed += 1
        print(body, run.stdout[-2000:], run.stderr[-2000:], sep="\n---\n")
sys.exit(1 if failed else 0)
PY
