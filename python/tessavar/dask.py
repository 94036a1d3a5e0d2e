"""Sweeps on a Dask cluster (``dask.distributed``).

::

    from dask.distributed import Client, LocalCluster
    import tessavar.dask

    with LocalCluster(n_workers=2, threads_per_worker=1) as cluster, Client(cluster) as client:
        df = tessavar.dask.sweep(client, "m.design", {"TxtL2": "2:4:0.01", "TxtUn": "6:24:1"})

The grid is cut into tasks of about ``chunk`` variants each. A task does not hold one run of
consecutive variants: it holds blocks of ``block`` consecutive variants dealt out over the whole
grid in turn (task 0 takes blocks 0, T, 2T, …), because variants of similar cost sit together in a
grid (a region of refused variants is several times slower than one of completed designs) and
consecutive chunks would leave one worker with the slow region while the others wait. Each task
runs its variants on a worker without holding the worker's interpreter lock and gives back their
CSV records with their block's position. The records are put together in grid order and read as
:func:`tessavar.sweep` reads its own, so the DataFrame is the one a one-process sweep gives. The
workers need the same ``tessavar`` package (from ``cmake --install`` or on their PYTHONPATH); the
design is read on the client, so a design file need not be on the workers' machines.
"""
from __future__ import annotations

import time
from typing import Any

import tessavar
from tessavar import _core

__all__ = ["sweep"]


def _records(design: dict[str, str], grid: dict[str, list[str]], blocks: list[tuple[int, int]], date: str,
             recalc: bool, model: str = "") -> list[tuple[int, bytes]]:
    return [(start, _core.sweep_records(design, grid, start, stop, date, recalc, model=model or None))
            for start, stop in blocks]


def _deal(size: int, chunk: int, block: int) -> list[list[tuple[int, int]]]:
    """The blocks of each task: ``size`` variants in blocks of ``block``, dealt to tasks in turn."""
    tasks = max(1, -(-size // chunk))
    starts = range(0, size, block)
    return [[(s, min(s + block, size)) for s in starts[t::tasks]] for t in range(tasks)]


def sweep(client: Any, design: tessavar.Design, grid: tessavar.Grid, chunk: int = 2000, *,
          recalc: bool = False, block: int = 50, model: str | None = None) -> Any:
    """Runs a sweep on the cluster of a ``dask.distributed.Client``, in chunks of ``chunk`` variants.

    ``design`` and ``grid`` are as for :func:`tessavar.sweep`, and so is the result: a pandas
    DataFrame in grid order with the columns of ``tessavar-calc --sweep … --csv``. A bad design or
    grid raises ValueError here, before anything is submitted. A chunk of about 2000 variants is a
    second or so of work on one core: large enough that the scheduler's cost per task (about
    4 ms) stays under 5 %. ``block`` variants in a row are one call into the engine (a block of
    50 costs a few microseconds of call overhead against some 4 ms of work). ``model`` is the
    calculation model of every variant, as for :func:`tessavar.sweep`.
    """
    if chunk < 1:
        raise ValueError("chunk: at least 1 variant")
    if block < 1:
        raise ValueError("block: at least 1 variant")
    base = _core.read_design(design)
    # The texts of every axis as the sweep types them, so the workers need not read ranges again.
    axes = {name: texts for name, texts in _core.axes(dict(grid))}
    size = _core.grid_size(axes)
    date = time.strftime("%m-%d-%Y")
    futures = [
        client.submit(_records, base, axes, blocks, date, bool(recalc), model or "", pure=False)
        for blocks in _deal(size, chunk, min(block, chunk))
    ]
    records = sorted(part for parts in client.gather(futures) for part in parts)
    text = (_core.sweep_header(axes) + b"".join(r for _, r in records)).decode("utf-8")
    return tessavar.table(text)
