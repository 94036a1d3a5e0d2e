"""Tessavar's design engine from Python.

The same engine and batch library as ``tessavar-calc``, in process::

    import tessavar
    r = tessavar.run("examples/ferrite-arc-pear.design")
    print(r.sheet)                       # the design sheet, as tessavar-calc prints it
    r.values["n"], r.values["eta"]       # record fields by name (r/min; efficiency as a fraction)

    df = tessavar.sweep("examples/flat-bottom-slot.design",
                        {"TxtL2": "1.5:3.5:0.1", "TxtUn": [12, 18, 24]})
    df.to_csv("sweep.csv", index=False, float_format="%.9g")   # = tessavar-calc --sweep … --csv

A design is a dict of box texts, named as in a design file (``TxtUn``, ``TxtD1``, ``CmbCL``,
``magnetShape`` …; numbers may be given as numbers; boxes not given keep the input window's initial
texts), or the path of a design file. ``tessavar.dask.sweep`` runs a sweep on a Dask cluster.

``Result.checks`` holds the design rules of the rated point with their default limits, the lines
``tessavar-calc --check`` prints.
"""
from __future__ import annotations

import csv
import io
import os
import time
from typing import Any, Iterable, Mapping, NamedTuple, Optional, Sequence, Union

from . import _core

__all__ = ["Check", "Report", "Result", "run", "sweep", "sweep_csv", "table", "read_design", "list_materials",
           "MAX_VARIANTS"]

#: The largest sweep, in variants (a larger grid is refused, as by tessavar-calc).
MAX_VARIANTS: int = _core.MAX_VARIANTS

Design = Union[Mapping[str, Any], str, "os.PathLike[str]"]
Grid = Mapping[str, Union[str, Iterable[Any]]]


class Report(NamedTuple):
    """A report of a check or a notice, as the design window shows it in a message box."""

    kind: str             #: "Warning" (an error box) or "Plain" (a notice)
    tab: Optional[int]    #: the input window's tab it brings to the front, if any
    focus: Optional[str]  #: the box it puts the cursor in, if any
    text: str             #: the message, in Chinese
    stops: bool           #: whether it stopped the run


class Check(NamedTuple):
    """One design rule at the rated point, a line of ``tessavar-calc --check``."""

    id: str                  #: the rule's id, e.g. "tooth.b"
    level: str               #: "green", "yellow", "red" or "n/a" (the value cannot be formed)
    value: Optional[float]   #: the checked figure, in unit; None when n/a
    unit: str                #: its unit ("-" for a ratio)
    yellow: float            #: the limit beyond which the level is yellow
    red: float               #: the limit beyond which the level is red
    text: str                #: what is checked, in Chinese


class Result:
    """One design run, as ``tessavar-calc`` runs it with the same options.

    Attributes:
        completed: False when a check stopped the run (then ``reports`` holds why, and ``sheet``,
            ``summary`` and the chart are empty).
        reports: every report of the run, in order.
        values: every field of the design record by name; ``None`` for a field the run did not
            reach (``--dump`` lists only the others). Reals are the engine's 32-bit values as
            Python floats (exactly), counts are ints, texts and options strs. Units are the
            engine's: lengths cm, flux density Gs, torque g·cm, efficiency as a fraction.
        sheet: the design sheet as tessavar-calc prints it (UTF-8 text, CR LF line ends).
        summary: the performance window's text, as ``--summary`` prints it.
        chart: the points of the working-characteristic chart under the headers of
            ``--chart --csv`` ("T2 [g·cm]", "eta [%]", "P2 [W]", "AJ [A/cm·A/mm²]", "n [r/min]",
            "I [A]"), one numpy array each (lists without numpy); ``pandas.DataFrame(r.chart)``.

        checks: the design rules with their default limits (:class:`Check`), the lines of
            ``--check``; every rule "n/a" when the run did not complete.
    """

    __slots__ = ("completed", "reports", "values", "sheet", "summary", "chart", "checks")

    def __init__(self, raw: Mapping[str, Any]) -> None:
        self.completed: bool = raw["completed"]
        self.reports: list[Report] = [
            Report(r["kind"], r["tab"], r["focus"], r["text"], r["stops"]) for r in raw["reports"]]
        self.values: dict[str, Any] = raw["values"]
        self.sheet: str = raw["sheet"]
        self.summary: str = raw["summary"]
        self.checks: list[Check] = [Check(*c) for c in raw["checks"]]
        try:
            import numpy
        except ImportError:
            self.chart: dict[str, Any] = dict(raw["chart"])
        else:
            self.chart = {name: numpy.asarray(points, dtype=float) for name, points in raw["chart"].items()}

    def __repr__(self) -> str:
        if self.completed:
            return f"<tessavar.Result completed n={self.values['n']:.6g} r/min eta={self.values['eta']:.4g}>"
        stop = next((r.text for r in self.reports if r.stops), "")
        return f"<tessavar.Result stopped: {stop}>"


def _today() -> str:
    return time.strftime("%m-%d-%Y")


def read_design(design: Design) -> dict[str, str]:
    """The design's box texts and options as a dict (every box, the grade and the three options).

    ``design`` is a design file's path or a dict as :func:`run` takes it; the dict comes back
    checked, with the initial texts of the boxes it does not name. A bad design raises ValueError.
    """
    return _core.read_design(design)


def _materials(materials: Optional[Union[str, "os.PathLike[str]"]]) -> str:
    if materials is None:
        return os.path.join(os.path.dirname(os.path.abspath(__file__)), "materials.ini")
    return os.fspath(materials)


def list_materials(materials: Optional[Union[str, "os.PathLike[str]"]] = None) -> str:
    """The library's materials as ``tessavar-calc --list-materials`` prints them (kind, name,
    key=value pairs, tab-separated; one line each). ``materials`` is a library file; the shipped
    one when not given. A bad library raises ValueError naming its line."""
    return _core.list_materials(_materials(materials))


def run(design: Design, torques: Sequence[Union[float, str]] = (), recalc: bool = False, *,
        date: Optional[str] = None, materials: Optional[Union[str, "os.PathLike[str]"]] = None) -> Result:
    """Runs one design as ``tessavar-calc DESIGN [--recalc] [--torque T]…`` does.

    Args:
        design: a dict of box texts or a design file's path.
        torques: chosen-torque requests (g·cm), in order, as ``--torque``.
        recalc: press "确认输入并计算性能(&J)" once after the design run, as ``--recalc``.
        date: the sheet's date, MM-DD-YYYY; today when not given.
        materials: the materials library file the lamination curve and the grades named by the
            design ("magnetGrade", "brushGrade") come from, as ``--materials``; the shipped one
            when not given.

    A design the checks refuse is not an error: the result has ``completed`` False and the report.
    A bad design (unknown box name, a value of the wrong type, a missing file) raises ValueError;
    a design that is neither a dict nor a path raises TypeError.
    """
    return Result(_core.run(design, tuple(torques), bool(recalc), date or _today(), _materials(materials)))


def sweep_csv(design: Design, grid: Grid, workers: Optional[int] = None, *, recalc: bool = False) -> str:
    """The sweep's CSV text, byte for byte as ``tessavar-calc DESIGN --sweep … --csv`` writes it.

    ``grid`` maps box names to their values: a "FROM:TO:STEP" text (read as ``--sweep NAME=…``)
    or a sequence of values (texts as they are, numbers as their shortest decimal). The first box
    varies slowest. ``workers`` threads run the variants (default: one per core).
    """
    threads = workers if workers is not None else (os.cpu_count() or 1)
    if threads < 1:
        raise ValueError("workers: at least 1")
    return _core.sweep_csv(design, dict(grid), threads, _today(), bool(recalc)).decode("utf-8")


def sweep(design: Design, grid: Grid, workers: Optional[int] = None, *, recalc: bool = False) -> Any:
    """Runs every variant of a grid, as ``tessavar-calc DESIGN --sweep … --csv``.

    Returns a pandas DataFrame with the columns of that CSV (``variant``, the swept boxes, the
    results "name [unit]", ``report``), one row per variant in grid order; a refused variant has
    empty (NaN) results and its report, a completed one an empty report or its notices.
    ``df.to_csv(f, index=False, float_format="%.9g")`` writes the command's CSV byte for byte
    when the swept values are numbers of up to 9 significant digits typed without trailing zeros
    (as "FROM:TO:STEP" and Python numbers give them). Without pandas, a list of dicts (numbers as
    int or float, an empty result None).

    The grid is as for :func:`sweep_csv`; ``workers`` threads run the variants, without holding
    the interpreter lock.
    """
    return table(sweep_csv(design, grid, workers, recalc=recalc))


def table(csv_text: str) -> Any:
    """A sweep CSV as :func:`sweep` returns it (a DataFrame, or a list of dicts without pandas)."""
    try:
        import pandas
    except ImportError:
        return _rows(csv_text)
    # Read whole (not in blocks), so that a column's type is decided once over all its rows.
    frame = pandas.read_csv(io.StringIO(csv_text), keep_default_na=False, na_values=[""],
                            float_precision="round_trip", dtype={"report": str}, low_memory=False)
    frame["report"] = frame["report"].fillna("").astype(str)
    return frame


def _number(text: str) -> Union[int, float, str, None]:
    if text == "":
        return None
    try:
        return int(text)
    except ValueError:
        pass
    try:
        return float(text)
    except ValueError:
        return text


def _rows(csv_text: str) -> list[dict[str, Any]]:
    reader = csv.reader(io.StringIO(csv_text, newline=""))
    header = next(reader)
    rows = []
    for record in reader:
        row: dict[str, Any] = {}
        for name, text in zip(header, record):
            row[name] = text if name == "report" else _number(text)
        rows.append(row)
    return rows
