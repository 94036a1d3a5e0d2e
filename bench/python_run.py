"""tessavar.run's cost per call beside the same run in C++, measured in one process run.

    PYTHONPATH=build/python /usr/bin/python3 bench/python_run.py [CALLS] [ROUNDS] [TESSAVAR_BENCH]

Runs examples/ferrite-arc-pear.design (the design of tessavar-bench's DesignRun) ROUNDS times
(default 9) CALLS times in a row (default 2000) each way, the ways taken turn about in every round
so that a load that comes and goes falls on all of them:

- ``tessavar.run(design)`` reading one value (``r.values["n"]``), the design a dict of box texts;
- the same reading it with ``r.value("n")`` (no dict of every value);
- the same with the design file's path;
- the same with the dict, reading nothing;
- the run of that design with the same options in C++ alone (RunDesign, timed inside the module).

Then it runs TESSAVAR_BENCH (default build/bin/tessavar-bench) for its DesignRun figure (the same
design to its sheet text, a median of 5) and prints every median per call and the ratios of
each way to both C++ figures. Times are wall-clock; on a loaded machine compare ratios of one run.
"""
import json
import os
import statistics
import subprocess
import sys
import time

import tessavar

HERE = os.path.dirname(os.path.abspath(__file__))
DESIGN = os.path.join(HERE, "..", "examples", "ferrite-arc-pear.design")
DATE = "01-02-2024"  # the sheet date DesignRun runs with


def per_call(make, calls):
    start = time.perf_counter()
    for _ in range(calls):
        make()
    return (time.perf_counter() - start) / calls


def design_run_benchmark(bench):
    """tessavar-bench's DesignRun, µs of CPU time per run (median of 5 repetitions)."""
    done = subprocess.run([bench, "--benchmark_filter=^DesignRun$", "--benchmark_format=json",
                           "--benchmark_repetitions=5", "--benchmark_report_aggregates_only=true"],
                          capture_output=True, check=True)
    for b in json.loads(done.stdout)["benchmarks"]:
        if b.get("aggregate_name") == "median":
            scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3}[b["time_unit"]]
            return b["cpu_time"] * scale
    raise RuntimeError("tessavar-bench gave no DesignRun median")


def main():
    calls = int(sys.argv[1]) if len(sys.argv) > 1 else 2000
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 9
    bench = sys.argv[3] if len(sys.argv) > 3 else os.path.join(HERE, "..", "build", "bin", "tessavar-bench")
    as_dict = tessavar.read_design(DESIGN)
    held = tessavar.run(as_dict, date=DATE)
    if not held.completed:
        raise SystemExit("the example did not complete")
    ways = {
        'tessavar.run(dict), r.values["n"]': lambda: tessavar.run(as_dict, date=DATE).values["n"],
        'tessavar.run(dict), r.value("n")': lambda: tessavar.run(as_dict, date=DATE).value("n"),
        'tessavar.run(path), r.values["n"]': lambda: tessavar.run(DESIGN, date=DATE).values["n"],
        "tessavar.run(dict), nothing read": lambda: tessavar.run(as_dict, date=DATE),
    }
    times = {name: [] for name in ways}
    cpp = []
    for name, make in ways.items():  # once before timing: files read, names made
        per_call(make, 10)
    for _ in range(rounds):
        for name, make in ways.items():
            times[name].append(per_call(make, calls))
        cpp.append(held._run.seconds_per_run(calls))
    design_run = design_run_benchmark(bench)

    us = {name: statistics.median(t) * 1e6 for name, t in times.items()}
    same = statistics.median(cpp) * 1e6
    print(f"ferrite-arc-pear.design, medians of {rounds} rounds of {calls} calls, per call:")
    for name, value in us.items():
        print(f"  {name:40} {value:7.2f} µs")
    print(f"  {'C++ RunDesign, same design and options':40} {same:7.2f} µs")
    print(f"  {'C++ tessavar-bench DesignRun (+ sheet)':40} {design_run:7.2f} µs  (CPU time, median of 5)")
    print("ratios to RunDesign with the same options / to DesignRun:")
    for name, value in us.items():
        print(f"  {name:40} {value / same:5.2f} / {value / design_run:4.2f}")


if __name__ == "__main__":
    main()
