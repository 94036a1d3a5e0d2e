"""Throughput of a sweep on a Dask LocalCluster against the same sweep in one process.

    PYTHONPATH=build/python /usr/bin/python3 bench/dask_sweep.py [VARIANTS] [WORKERS] [CHUNK]

Sweeps TxtL2 (and TxtUn) of examples/flat-bottom-slot.design over VARIANTS variants (default
100000) on WORKERS worker processes of one thread each (default 2), in chunks of CHUNK variants
(default 2000), then runs it once more with tessavar.sweep on as many threads, and prints both
wall times and whether the two CSVs are the same bytes. The cluster's start is not counted.
"""
import os
import sys
import tempfile
import time

from dask.distributed import Client, LocalCluster

import tessavar
import tessavar.dask



def main():
    variants = int(sys.argv[1]) if len(sys.argv) > 1 else 100_000
    workers = int(sys.argv[2]) if len(sys.argv) > 2 else 2
    chunk = int(sys.argv[3]) if len(sys.argv) > 3 else 2000
    design = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "examples", "flat-bottom-slot.design")
    # 19 supply voltages by as many lengths as make up the count
    lengths = -(-variants // 19)
    grid = {"TxtUn": [str(v) for v in range(6, 25)], "TxtL2": [f"{2 + i * 0.0001:.4f}" for i in range(lengths)]}
    size = 19 * lengths

    with tempfile.TemporaryDirectory() as scratch, \
            LocalCluster(n_workers=workers, threads_per_worker=1, processes=True, host="127.0.0.1",
                         dashboard_address=None, local_directory=scratch) as cluster, \
            Client(cluster) as client:
        client.wait_for_workers(workers)
        start = time.perf_counter()
        spread = tessavar.dask.sweep(client, design, grid, chunk=chunk)
        spread_s = time.perf_counter() - start

    start = time.perf_counter()
    one = tessavar.sweep(design, grid, workers=workers)
    one_s = time.perf_counter() - start
    same = spread.to_csv(index=False, float_format="%.9g") == one.to_csv(index=False, float_format="%.9g")
    print(f"{size} variants, {len(spread)} rows, {int((spread['report'] == '').sum())} without a report")
    print(f"dask, {workers} worker processes, chunks of {chunk}: {spread_s:.1f} s, {size / spread_s:.0f} variants/s")
    print(f"tessavar.sweep, {workers} threads: {one_s:.1f} s, {size / one_s:.0f} variants/s")
    print("same CSV bytes:", same)


# The cluster's worker processes start by importing this file anew: only the first process runs it.
if __name__ == "__main__":
    main()
