"""Sweeps on a Dask cluster (``dask.distributed``).

::

    from dask.distributed import Client, LocalCluster
    import tessavar.dask

    with LocalCluster(n_workers=2, threads_per_worker=1) as cluster, Client(cluster) as client:
        df = tessavar.dask.sweep(client, "m.design", {"TxtL2": "2:4:0.01", "TxtUn": "6:24:1"})

The grid is cut into chunks of consecutive variants; each chunk is one task that runs its
variants on a worker, one after another, without holding the worker's interpreter lock, and
gives back their CSV records. The records are put together in grid order and read as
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


def _records(design: dict[str, str], grid: dict[str, list[str]], start: int, stop: int, date: str,
             recalc: bool) -> bytes:
    return _core.sweep_records(design, grid, start, stop, date, recalc)


def sweep(client: Any, design: tessavar.Design, grid: tessavar.Grid, chunk: int = 2000, *,
          recalc: bool = False) -> Any:
    """Runs a sweep on the cluster of a ``dask.distributed.Client``, in chunks of ``chunk`` variants.

    ``design`` and ``grid`` are as for :func:`tessavar.sweep`, and so is the result: a pandas
    DataFrame in grid order with the columns of ``tessavar-calc --sweep … --csv``. A bad design or
    grid raises ValueError here, before anything is submitted. A chunk of about 2000 variants is a
    second or so of work on one core: large enough that the scheduler's cost per task is small.
    """
    if chunk < 1:
        raise ValueError("chunk: at least 1 variant")
    base = _core.read_design(design)
    # The texts of every axis as the sweep types them, so the workers need not read ranges again.
    axes = {name: texts for name, texts in _core.axes(dict(grid))}
    size = _core.grid_size(axes)
    date = time.strftime("%m-%d-%Y")
    futures = [
        client.submit(_records, base, axes, start, min(start + chunk, size), date, bool(recalc),
                      pure=False)
        for start in range(0, size, chunk)
    ]
    records = client.gather(futures)
    text = (_core.sweep_header(axes) + b"".join(records)).decode("utf-8")
    return tessavar.table(text)
