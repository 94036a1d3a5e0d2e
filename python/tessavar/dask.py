"""Sweeps on a Dask cluster (``dask.distributed``).

::

    from dask.distributed import Client, LocalCluster
    import tessavar.dask

    with LocalCluster(n_workers=2, threads_per_worker=1) as cluster, Client(cluster) as client:
        df = tessavar.dask.sweep(client, "m.design", {"TxtL2": "2:4:0.01", "TxtUn": "6:24:1"})

The grid is cut into tasks of about ``chunk`` variants each (by default a whole number of tasks per
worker thread, see :func:`default_chunk`). A task does not hold one run of consecutive variants: it
holds blocks of ``block`` consecutive variants dealt out over the whole grid in turn (task 0 takes
blocks 0, T, 2T, …), because variants of similar cost sit together in a grid (a region of refused
variants costs otherwise than one of completed designs) and consecutive chunks would leave one
worker with the slow region while the others wait. Each task runs its variants on a worker without
holding the worker's interpreter lock and gives back their CSV records with their block's position.
The design and the grid are sent to the cluster once. Each task's records are read as they come
back, as :func:`tessavar.sweep` reads its own CSV, and the parts are put together in grid order, so
the DataFrame is the one a one-process sweep gives. The workers need the same ``tessavar`` package
(from ``cmake --install`` or on their PYTHONPATH); the design is read on the client, so a design
file need not be on the workers' machines.
"""
from __future__ import annotations

import csv
import io
import time
from typing import Any, Optional

from dask.distributed import as_completed

import tessavar
from tessavar import _core

__all__ = ["sweep", "default_chunk"]

#: Tasks per worker thread when the chunk is left to the sweep, at most: enough that a worker slowed by
#: other work leaves some of its share to the others (its last task is a quarter of its share).
TASKS_PER_THREAD = 4

#: The fewest variants of a task when the chunk is left to the sweep (but for a grid too small to
#: give every thread one task of them). A task costs the cluster some milliseconds of its own (the
#: scheduler, the messages, the records' transfer: 8 ms measured by bench/dask_sweep.py on a loaded
#: 2-core machine) and a variant some 13 µs or more: 16000 variants are 200 ms or more of work, so
#: a task's own cost stays under 5 % of it.
MIN_CHUNK = 16000


def _records(design: dict[str, str], grid: dict[str, list[str]], blocks: list[tuple[int, int]], date: str,
             recalc: bool, model: str = "") -> list[tuple[int, bytes]]:
    parts = _core.sweep_records(design, grid, blocks, date, recalc, model=model or None)
    return [(start, part) for (start, _), part in zip(blocks, parts)]


def _read(text: bytes, texts: list[str]) -> Any:
    """A part of a sweep's CSV (the header and some records) read as :func:`tessavar.table` reads a
    whole one, the columns named in ``texts`` as texts."""
    import pandas
    return pandas.read_csv(io.StringIO(text.decode("utf-8")), keep_default_na=False, na_values=[""],
                           float_precision="round_trip", dtype=dict.fromkeys(texts, str), low_memory=False)


def _text_columns(axes: dict[str, list[str]]) -> Optional[list[str]]:
    """The columns a whole sweep's CSV is read with as texts: ``report``, and each swept box whose
    values read as texts (a column's type is decided over all its values, and every value of an
    axis is in the grid). None without pandas."""
    try:
        import pandas
    except ImportError:
        return None
    texts = ["report"]
    for name, values in axes.items():
        column = io.StringIO()
        csv.writer(column, lineterminator="\n").writerows([[name]] + [[v] for v in values])
        read = pandas.read_csv(io.StringIO(column.getvalue()), keep_default_na=False, na_values=[""],
                               float_precision="round_trip", low_memory=False)
        if read[name].dtype == object:
            texts.append(name)
    return texts


def _joined(frames: list[Any]) -> Any:
    """The tasks' frames as one in grid order, as reading the whole CSV gives it; None when a column
    was read otherwise by different tasks (numbers in one, texts in another)."""
    import pandas
    for column in frames[0].columns:
        kinds = {frame[column].dtype.kind for frame in frames}
        if len(kinds) > 1 and not kinds <= {"i", "f"}:  # integers and reals join as reals, as one read
            return None
    frame = pandas.concat(frames, ignore_index=True)
    frame = frame.take(frame["variant"].to_numpy().argsort(kind="stable")).reset_index(drop=True)
    frame["report"] = frame["report"].fillna("").astype(str)
    return frame


def _deal(size: int, chunk: int, block: int) -> list[list[tuple[int, int]]]:
    """The blocks of each task: ``size`` variants in blocks of ``block``, dealt to tasks in turn."""
    tasks = max(1, -(-size // chunk))
    starts = range(0, size, block)
    return [[(s, min(s + block, size)) for s in starts[t::tasks]] for t in range(tasks)]


def default_chunk(size: int, threads: int) -> int:
    """The chunk a sweep of ``size`` variants takes on ``threads`` worker threads when none is given:
    the grid cut into a whole number of tasks per thread (every thread gets as many tasks, of the
    same cost, so they finish together), TASKS_PER_THREAD at most and fewer when the tasks would
    hold less than MIN_CHUNK variants, one per thread at least."""
    threads = max(1, threads)
    per_thread = max(1, min(TASKS_PER_THREAD, size // (threads * MIN_CHUNK)))
    return max(1, -(-size // (threads * per_thread)))


def sweep(client: Any, design: tessavar.Design, grid: tessavar.Grid, chunk: Optional[int] = None, *,
          recalc: bool = False, block: int = 50, model: str | None = None) -> Any:
    """Runs a sweep on the cluster of a ``dask.distributed.Client``, in chunks of ``chunk`` variants.

    ``design`` and ``grid`` are as for :func:`tessavar.sweep`, and so is the result: a pandas
    DataFrame in grid order with the columns of ``tessavar-calc --sweep … --csv``. A bad design or
    grid raises ValueError here, before anything is submitted. Without ``chunk``, the grid is cut
    into TASKS_PER_THREAD tasks per worker thread of the cluster, of at least MIN_CHUNK variants
    (see :func:`default_chunk`): the tasks of one sweep cost about the same, so the workers finish
    together, and each task's own cost on the cluster stays under 5 % of its work. ``block``
    variants in a row are dealt out together. ``model`` is the calculation model of every variant,
    as for :func:`tessavar.sweep`.
    """
    if chunk is not None and chunk < 1:
        raise ValueError("chunk: at least 1 variant")
    if block < 1:
        raise ValueError("block: at least 1 variant")
    base = _core.read_design(design)
    # The texts of every axis as the sweep types them, so the workers need not read ranges again.
    axes = {name: texts for name, texts in _core.axes(dict(grid))}
    size = _core.grid_size(axes)
    if chunk is None:
        chunk = default_chunk(size, sum(client.nthreads().values()))
    date = time.strftime("%m-%d-%Y")
    # The design and the grid go to the cluster once, not with every task.
    shared_base, shared_axes = client.scatter([base, axes], hash=False)
    step = min(block, chunk)
    futures = [client.submit(_records, shared_base, shared_axes, blocks, date, bool(recalc), model or "", pure=False)
               for blocks in _deal(size, chunk, step)]
    header = _core.sweep_header(axes)
    texts = _text_columns(axes)
    records: list[bytes] = [b""] * (-(-size // step))  # each block's start is its place, block by block
    frames = []
    # Each task's records are read as they come, while the workers run the others: reading a sweep's
    # CSV in parts costs a third of reading it whole.
    for _, parts in as_completed(futures, with_results=True):
        for start, part in parts:
            records[start // step] = part
        if texts is not None:
            frames.append(_read(header + b"".join(part for _, part in parts), texts))
    if frames:
        joined = _joined(frames)
        if joined is not None:
            return joined
    # Without pandas, or with a column read otherwise by different tasks: the whole CSV read at once.
    text = (header + b"".join(records)).decode("utf-8")
    return tessavar.table(text)
