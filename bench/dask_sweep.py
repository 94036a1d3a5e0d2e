"""Throughput of a sweep on a Dask LocalCluster against the batch command and a one-process sweep.

    PYTHONPATH=build/python /usr/bin/python3 bench/dask_sweep.py [VARIANTS] [WORKERS] [CHUNK] [ROUNDS]

Sweeps TxtUn (19 voltages) and TxtL2 of examples/flat-bottom-slot.design over VARIANTS variants
(default 100000), ROUNDS times (default 3) each way, the ways taken turn about:

- tessavar.dask.sweep on WORKERS worker processes of one thread each (default 2), in chunks of CHUNK
  variants (default: the sweep's own choice, tessavar.dask.default_chunk), to a DataFrame;
- build/bin/tessavar-calc DESIGN --sweep … --csv -j WORKERS on the same grid, to a file;
- tessavar.sweep on WORKERS threads in this process, to a DataFrame.

It prints the medians, the ratio of the Dask sweep's throughput to the batch command's, the cost of
one task of its own on the cluster (an empty task, the design and grid already there) against the
work of one task of the sweep, how far apart the workers finished, and whether the CSVs of the three
are the same bytes. The cluster's start is not counted.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

from dask.distributed import Client, LocalCluster, get_task_stream

import tessavar
import tessavar.dask
from tessavar import _core

HERE = os.path.dirname(os.path.abspath(__file__))
DESIGN = os.path.join(HERE, "..", "examples", "flat-bottom-slot.design")
CALC = os.path.join(HERE, "..", "build", "bin", "tessavar-calc")


def compute_spans(stream):
    """(worker, start, stop) of every task of the sweep that a task stream recorded."""
    spans = []
    for task in stream:
        if not task["key"].startswith("_records-"):
            continue
        for span in task["startstops"]:
            if span["action"] == "compute":
                spans.append((task["worker"], span["start"], span["stop"]))
    return spans


def main():
    variants = int(sys.argv[1]) if len(sys.argv) > 1 else 100_000
    workers = int(sys.argv[2]) if len(sys.argv) > 2 else 2
    chunk = int(sys.argv[3]) if len(sys.argv) > 3 and sys.argv[3] != "auto" else None
    rounds = int(sys.argv[4]) if len(sys.argv) > 4 else 3
    # 19 supply voltages by as many lengths as make up the count; ranges as the batch command takes them
    lengths = -(-variants // 19)
    grid = {"TxtUn": "6:24:1", "TxtL2": f"2:{2 + (lengths - 1) * 0.0001:.4f}:0.0001"}
    size = _core.grid_size({name: texts for name, texts in _core.axes(grid)})
    command = [CALC, DESIGN, "--sweep", f"TxtUn={grid['TxtUn']}", "--sweep", f"TxtL2={grid['TxtL2']}",
               "--csv", "-j", str(workers)]

    times = {"dask": [], "batch": [], "sweep": []}
    with tempfile.TemporaryDirectory() as scratch, \
            LocalCluster(n_workers=workers, threads_per_worker=1, processes=True, host="127.0.0.1",
                         dashboard_address=None, local_directory=scratch) as cluster, \
            Client(cluster) as client:
        client.wait_for_workers(workers)
        used = chunk or tessavar.dask.default_chunk(size, sum(client.nthreads().values()))
        tessavar.dask.sweep(client, DESIGN, {"TxtUn": "6:7:1"})  # the workers import the package
        batch_csv = os.path.join(scratch, "batch.csv")
        for _ in range(rounds):
            with get_task_stream(client) as stream:
                start = time.perf_counter()
                spread = tessavar.dask.sweep(client, DESIGN, grid, chunk=chunk)
                times["dask"].append(time.perf_counter() - start)
            start = time.perf_counter()
            with open(batch_csv, "wb") as out:
                subprocess.run(command, stdout=out, check=True)
            times["batch"].append(time.perf_counter() - start)
            start = time.perf_counter()
            one = tessavar.sweep(DESIGN, grid, workers=workers)
            times["sweep"].append(time.perf_counter() - start)
        spans = compute_spans(stream.data)  # of the last round

        # The cost of a task of its own: empty tasks with the design and grid already on the workers.
        base = _core.read_design(DESIGN)
        axes = {name: texts for name, texts in _core.axes(grid)}
        shared = client.scatter([base, axes], hash=False, broadcast=True)
        empty = 20 * workers
        start = time.perf_counter()
        client.gather([client.submit(tessavar.dask._records, shared[0], shared[1], [], "01-01-2024", False,
                                     pure=False) for _ in range(empty)])
        task_cost = (time.perf_counter() - start) * workers / empty
        with open(batch_csv, "rb") as f:
            batch_bytes = f.read()

    spread_bytes = spread.to_csv(index=False, float_format="%.9g").encode("utf-8")
    one_bytes = one.to_csv(index=False, float_format="%.9g").encode("utf-8")
    median = {name: statistics.median(t) for name, t in times.items()}
    print(f"{size} variants, {len(spread)} rows, {int((spread['report'] == '').sum())} without a report; "
          f"medians of {rounds}")
    print(f"dask, {workers} worker processes, chunks of {used}: {median['dask']:.2f} s, "
          f"{size / median['dask']:.0f} variants/s")
    print(f"tessavar-calc --sweep --csv -j {workers}: {median['batch']:.2f} s, {size / median['batch']:.0f} variants/s")
    print(f"tessavar.sweep, {workers} threads: {median['sweep']:.2f} s, {size / median['sweep']:.0f} variants/s")
    print(f"dask throughput / batch command's: {median['batch'] / median['dask']:.2f}")
    if spans:
        work = statistics.mean(stop - begin for _, begin, stop in spans)
        print(f"{len(spans)} tasks of {work * 1e3:.0f} ms of work each; a task's own cost "
              f"{task_cost * 1e3:.1f} ms, {100 * task_cost / work:.1f} % of its work")
        last = {}
        for worker, _, stop in spans:
            last[worker] = max(stop, last.get(worker, stop))
        first = min(begin for _, begin, _ in spans)
        counts = {w: sum(1 for s in spans if s[0] == w) for w in last}
        busy = {w: sum(stop - begin for v, begin, stop in spans if v == w) for w in last}
        print("tasks per worker:", sorted(counts.values()), "busy s:", sorted(round(b, 2) for b in busy.values()))
        apart = max(last.values()) - min(last.values())
        print(f"workers finished {apart * 1e3:.0f} ms apart, {100 * apart / (max(last.values()) - first):.1f} % "
              f"of the computing time")
    print("same CSV bytes: dask = tessavar.sweep:", spread_bytes == one_bytes,
          "; dask = batch command:", spread_bytes == batch_bytes)


# The cluster's worker processes start by importing this file anew: only the first process runs it.
if __name__ == "__main__":
    main()
