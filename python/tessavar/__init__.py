"""Tessavar's design engine from Python.

The same engine and batch library as ``tessavar-calc``, in process::

    import tessavar
    r = tessavar.run("examples/ferrite-arc-pear.design", torques=[300, 600])
    print(r.sheet)                       # the design sheet, as tessavar-calc prints it
    r.values["n"], r.values["eta"]       # the rated point's fields by name (r/min; efficiency as a fraction)
    r.points[0].values["n"]              # the speed at 300 g·cm, as --torque 300 gives it

    df = tessavar.sweep("examples/flat-bottom-slot.design",
                        {"TxtL2": "1.5:3.5:0.1", "TxtUn": [12, 18, 24]})
    df.to_csv("sweep.csv", index=False, float_format="%.9g")   # = tessavar-calc --sweep … --csv

A design is a dict of box texts, named as in a design file (``TxtUn``, ``TxtD1``, ``CmbCL``,
``magnetShape`` …; numbers may be given as numbers; boxes not given keep the input window's initial
texts), or the path of a design file. ``tessavar.dask.sweep`` runs a sweep on a Dask cluster.

``Result.checks`` holds the design rules of the rated point, the lines ``tessavar-calc --check``
prints (``rules=`` takes other limits). ``factors=`` runs with calibration factors, and
``tessavar.calibrate(design, bench_csv)`` fits them to bench measurements as ``--calibrate`` does.
"""
from __future__ import annotations

import csv
import io
import os
import time
import warnings
from typing import Any, Iterable, Mapping, NamedTuple, Optional, Sequence, Union

from . import _core

__all__ = ["Calibration", "Check", "Point", "Report", "Residual", "Result", "run", "sweep", "sweep_csv", "table",
           "read_design", "calibrate", "MAX_VARIANTS", "optimize", "Optimum", "list_materials"]

#: The largest sweep, in variants (a larger grid is refused, as by tessavar-calc).
MAX_VARIANTS: int = _core.MAX_VARIANTS

Design = Union[Mapping[str, Any], str, "os.PathLike[str]"]
Grid = Mapping[str, Union[str, Iterable[Any]]]
#: Design-rule limits: a limits file (as ``tessavar-calc --rules`` reads it) or a dict by the keys
#: of that file, "section/key" ("tooth.b/yellow", "slot.fill/low", "magnet/ferrite_hcj" …).
Rules = Union[str, "os.PathLike[str]", Mapping[str, float], None]
#: Calibration factors: a factors file (``cal.NAME=value`` lines, as ``--factors`` reads it) or a
#: dict of ``phi``, ``ct``, ``r``, ``ujb``, ``p0`` (the others at their defaults).
Factors = Union[str, "os.PathLike[str]", Mapping[str, float], None]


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
    red: Optional[float]     #: the limit beyond which the level is red; None for a rule never red
    text: str                #: what is checked, in Chinese


class Point(NamedTuple):
    """One chosen-torque request of a run, in the order given."""

    torque: str              #: the request as typed (numbers as their shortest decimal)
    outcome: str             #: "shown", "no speed" (a report says why), "out of range" (outside
                             #: 0.000001 … Tst g·cm: nothing computed) or "unstorable" (no storable
                             #: number: the previous torque was used again)
    note: str                #: for "out of range" and "unstorable", what happened; else empty
    values: dict[str, Any]   #: the record after the request, by name as :attr:`Result.values`


class Result:
    """One design run, as ``tessavar-calc`` runs it with the same options.

    Attributes:
        completed: False when a check stopped the run (then ``reports`` holds why, and ``sheet``,
            ``summary`` and the chart are empty).
        reports: every report of the run, in order.
        values: every field of the design record at the rated point (after the recalculation,
            before any chosen torque) by name; ``None`` for a field the run did not reach
            (``--dump`` lists only the others). Reals are the engine's 32-bit values as Python
            floats (exactly), counts are ints, texts and options strs. Units are the engine's:
            lengths cm, flux density Gs, torque g·cm, efficiency as a fraction.
            ``value(name)`` gives one of them without making the dict.
        points: one :class:`Point` per chosen torque, in order; each point's values are the
            record after it (the numbers ``--torque`` shows, and ``--dump`` after that torque).
        sheet: the design sheet as tessavar-calc prints it (UTF-8 text, CR LF line ends).
        summary: the performance window's text, as ``--summary`` prints it.
        chart: the points of the working-characteristic chart under the headers of
            ``--chart --csv`` ("T2 [g·cm]", "eta [%]", "P2 [W]", "AJ [A/cm·A/mm²]", "n [r/min]",
            "I [A]"), one numpy array each (lists without numpy); ``pandas.DataFrame(r.chart)``.
        checks: the design rules at the rated point (:class:`Check`), the lines of ``--check``
            with the run's limits; every rule "n/a" when the run did not complete.

    Each part is made when first asked for and kept: the sheet and summary, and the chart, each
    cost the run again with them composed (the chart's torque sweep is run only for ``chart``).
    """

    __slots__ = ("completed", "_run", "_parts")

    def __init__(self, run: Any) -> None:
        self.completed: bool = run.completed
        self._run = run
        self._parts: dict[str, Any] = {}

    def _part(self, name: str, make: Any) -> Any:
        part = self._parts.get(name)
        if part is None:
            # Threads asking for a part at once may each make it (the sheet and the chart are run once
            # for all of them); the first one kept is the one every thread gets.
            part = self._parts.setdefault(name, make())
        return part

    @property
    def reports(self) -> list[Report]:
        return self._part("reports", lambda: [
            Report(r["kind"], r["tab"], r["focus"], r["text"], r["stops"]) for r in self._run.reports()])

    @property
    def values(self) -> dict[str, Any]:
        return self._part("values", self._run.values)

    def value(self, name: str) -> Any:
        """``values[name]`` without making the others: a loop of runs that reads a few values of each
        spends less on them. KeyError for a name ``values`` does not hold."""
        values = self._parts.get("values")
        return self._run.value(name) if values is None else values[name]

    @property
    def points(self) -> list[Point]:
        return self._part("points", lambda: [
            Point(p["torque"], p["outcome"], p["note"], p["values"]) for p in self._run.points()])

    @property
    def sheet(self) -> str:
        return self._part("sheet", self._run.sheet)

    @property
    def summary(self) -> str:
        return self._part("summary", self._run.summary)

    @property
    def chart(self) -> dict[str, Any]:
        return self._part("chart", self._run.chart)

    @property
    def checks(self) -> list[Check]:
        return self._part("checks", lambda: [Check(*c) for c in self._run.checks()])

    def __repr__(self) -> str:
        if self.completed:
            return f"<tessavar.Result completed n={self.values['n']:.6g} r/min eta={self.values['eta']:.4g}>"
        stop = next((r.text for r in self.reports if r.stops), "")
        return f"<tessavar.Result stopped: {stop}>"


def _today() -> str:
    return time.strftime("%m-%d-%Y")


def read_design(design: Design) -> dict[str, str]:
    """The design's box texts and options as a dict (every box, the grade, the three options and
    ``model``, the calculation model: "classic" or "consistent").

    ``design`` is a design file's path or a dict as :func:`run` takes it; the dict comes back
    checked, with the initial texts of the boxes it does not name. A bad design raises ValueError.
    """
    return _core.read_design(design)


#: The materials library shipped with the package (read once in a program's life, as its modules are).
_SHIPPED_MATERIALS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "materials.ini")


def _materials(materials: Optional[Union[str, "os.PathLike[str]"]]) -> str:
    return _SHIPPED_MATERIALS if materials is None else os.fspath(materials)


def list_materials(materials: Optional[Union[str, "os.PathLike[str]"]] = None) -> str:
    """The library's materials as ``tessavar-calc --list-materials`` prints them (kind, name,
    key=value pairs, tab-separated; one line each). ``materials`` is a library file; the shipped
    one when not given. A bad library raises ValueError naming its line."""
    return _core.list_materials(_materials(materials))


_NO_TORQUES: Sequence[Union[float, str]] = ()


def run(design: Design, torques: Sequence[Union[float, str]] = _NO_TORQUES, recalc: bool = False, *,
        date: Optional[str] = None, rules: Rules = None, factors: Factors = None,
        model: Optional[str] = None, materials: Optional[Union[str, "os.PathLike[str]"]] = None) -> Result:
    """Runs one design as ``tessavar-calc DESIGN [--recalc] [--torque T]… [--rules F] [--factors F] [--model M]``.

    Args:
        design: a dict of box texts or a design file's path.
        torques: chosen-torque requests (g·cm), in order, as ``--torque``: a list of numbers or
            texts (a text alone is refused: ``[650]``, not ``"650"``).
        recalc: press "确认输入并计算性能(&J)" once after the design run, as ``--recalc``.
        date: the sheet's date, MM-DD-YYYY; today when not given.
        rules: the design rules' limits for ``checks`` (default: the built-in ones).
        factors: calibration factors in place of the design's ``cal.*`` lines.
        materials: the materials library file the lamination curve and the grades the design
            names ("magnetGrade", "brushGrade") come from, as ``--materials``; the shipped one
            when not given.
        model: "classic" or "consistent" in place of the design's ``model=`` line, as ``--model``.

    A design the checks refuse is not an error: the result has ``completed`` False and the report.
    A chosen torque outside 0.000001 … Tst, or one that gives no storable number, gives a
    :class:`RuntimeWarning` with the point's note. A bad design, torque, rules or factors (unknown
    name, a value of the wrong type, bad text, a missing file) raises ValueError naming it; a design
    that is neither a dict nor a path raises TypeError.
    """
    held = _core.run(design, torques, bool(recalc), date or _today(), rules, factors, model, _materials(materials),
                     materials is None)
    if torques is not _NO_TORQUES:  # only chosen torques give notes
        for note in held.notes():
            warnings.warn(note, RuntimeWarning, stacklevel=2)
    return Result(held)


def sweep_csv(design: Design, grid: Grid, workers: Optional[int] = None, *, recalc: bool = False,
              rules: Rules = None, factors: Factors = None, model: Optional[str] = None) -> str:
    """The sweep's CSV text, byte for byte as ``tessavar-calc DESIGN --sweep … --csv`` writes it.

    ``grid`` maps box names to their values: a "FROM:TO:STEP" text (read as ``--sweep NAME=…``)
    or a sequence of values (texts as they are, numbers as their shortest decimal). The first box
    varies slowest. ``workers`` threads run the variants (default: one per core). ``rules`` and
    ``factors`` are as for :func:`run` (the rules columns, ``--factors``), and so is ``model``.
    The key ``"model"`` varies the calculation model like a box (``"classic,consistent"`` or a list
    of the names; a ``model`` column).
    """
    threads = workers if workers is not None else (os.cpu_count() or 1)
    if isinstance(threads, (bool, str, bytes, bytearray, float)):
        raise ValueError(f"workers: expected a whole number, not {type(threads).__name__}")
    if threads < 1:
        raise ValueError("workers: at least 1")
    if not isinstance(grid, Mapping):
        raise ValueError(f"grid: expected a dict of box names and values, not {type(grid).__name__}")
    return _core.sweep_csv(design, dict(grid), threads, _today(), bool(recalc), rules, factors,
                           model).decode("utf-8")


def sweep(design: Design, grid: Grid, workers: Optional[int] = None, *, recalc: bool = False,
          rules: Rules = None, factors: Factors = None, model: Optional[str] = None) -> Any:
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
    return table(sweep_csv(design, grid, workers, recalc=recalc, rules=rules, factors=factors, model=model))


class Residual(NamedTuple):
    """One measured point against the calibrated model, a ``#`` line of ``--calibrate``."""

    kind: str           #: "no-load", "stall" or "load"
    T: float            #: measured torque, g·cm
    n: float            #: measured speed, r/min
    I: float            #: measured current, A
    model_first: float  #: the model's speed (no-load, load) or torque (stall)
    model_I: float      #: the model's current, A
    error_first: float  #: (model - measured) / measured of the speed or torque
    error_I: float      #: the same of the current
    U: float            #: the point's voltage, V


class Calibration:
    """The calibration of a design on bench measurements, as ``tessavar-calc --calibrate``.

    Attributes:
        fitted: whether factors were found (False: the design run stopped, see ``reports``, or the
            points were refused, see ``refusal``).
        factors: the fitted factors by name (``phi``, ``ct``, ``r``, ``ujb``, ``p0``; no ``ct`` in the
            consistent model), ready for ``run(..., factors=...)``; None when not fitted.
        standard_errors: each fitted factor's standard error, by name.
        residuals: one :class:`Residual` per measured point.
        rms: the ``# rms`` of ``--calibrate`` in %; warning: its ``# warning:`` text, empty when the
            model fits the points; iterations: of the fit;
        at_bound: the factors that ended on a bound of the fit.
        text: what ``--calibrate`` prints (a factors file with the residuals as ``#`` lines);
        csv: what ``--calibrate --csv`` prints.
        notice: the line on the points read; reports: the design run's report lines.
    """

    __slots__ = ("fitted", "factors", "standard_errors", "residuals", "rms", "warning", "iterations", "at_bound",
                 "text", "csv", "notice", "reports", "refusal")

    def __init__(self, raw: Mapping[str, Any]) -> None:
        self.fitted: bool = raw["fitted"]
        self.factors: Optional[dict[str, float]] = raw["factors"]
        self.residuals: list[Residual] = [Residual(*r) for r in raw["residuals"]]
        self.standard_errors: dict[str, float] = dict(raw.get("standard_errors", {}))
        self.rms: Optional[float] = raw.get("rms")
        self.warning: str = raw.get("warning", "")
        self.iterations: Optional[int] = raw.get("iterations")
        self.at_bound: list[str] = list(raw.get("at_bound", []))
        self.text: str = raw["text"]
        self.csv: str = raw["csv"]
        self.notice: str = raw["notice"]
        self.reports: str = raw["reports"]
        self.refusal: str = raw["refusal"]

    def __repr__(self) -> str:
        if self.fitted:
            return f"<tessavar.Calibration {self.factors} rms={self.rms:.4g} %>"
        return f"<tessavar.Calibration not fitted: {self.refusal or self.reports.strip()}>"


def calibrate(design: Design, bench: Union[str, "os.PathLike[str]"], *, recalc: bool = False,
              date: Optional[str] = None, model: Optional[str] = None) -> Calibration:
    """Fits the calibration factors of a design to bench measurements, as
    ``tessavar-calc DESIGN --calibrate BENCH.csv [--recalc]`` does.

    ``bench`` is a measurement CSV (``U [V],T [g·cm],n [r/min],I [A]``, one row per point, at one
    voltage or several). A bad
    design or an unreadable measurement file raises ValueError; a design whose run stops, or
    points the fit refuses, give a result with ``fitted`` False. ``model`` is as for :func:`run`.
    """
    return Calibration(_core.calibrate(design, bench, bool(recalc), date or _today(), model))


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


Problem = Union[str, "os.PathLike[str]", Mapping[str, Mapping[str, Any]]]


class Optimum:
    """The outcome of :func:`optimize`, what ``tessavar-calc DESIGN --optimize PROBLEM`` prints.

    Attributes:
        feasible: whether a design kept every constraint (the command's exit 0; else 4).
        design: the chosen design as a dict of box texts (as :func:`read_design` gives it): the
            best feasible one, or the one that broke the constraints least.
        objective: its objective (eta in %, mass in kg, magnet_volume in cm³); None when refused.
        constraints: each constraint's value for that design, by what it asks ("tooth.b not red",
            "|rated.speed| <= 5 %" …); None where the value cannot be formed.
        evaluations: every evaluation in the search's order, a pandas DataFrame (a list of dicts
            without pandas): ``phase`` (0 the global phase, k the k-th local refinement), the
            varied boxes' values (numbers), ``objective``, ``feasible``, ``violation`` and one column per
            constraint.
        text: the command's output, byte for byte when the design is a design file's path.
    """

    __slots__ = ("feasible", "design", "objective", "constraints", "evaluations", "text")

    def __init__(self, raw: Mapping[str, Any]) -> None:
        self.feasible: bool = raw["feasible"]
        self.design: dict[str, str] = raw["design"]
        self.text: str = raw["text"]
        names = list(raw["constraints"])
        rows = []
        for e in raw["evaluations"]:
            row: dict[str, Any] = {"phase": e["phase"]}
            row.update((box, _number(text)) for box, text in zip(raw["boxes"], e["texts"]))
            row.update(objective=e["objective"], feasible=e["feasible"], violation=e["violation"])
            row.update(zip(names, e["values"]))
            rows.append(row)
        chosen = raw["chosen"]
        self.objective: Optional[float] = None if chosen is None else rows[chosen]["objective"]
        self.constraints: dict[str, Optional[float]] = (
            {} if chosen is None else dict(zip(names, raw["evaluations"][chosen]["values"])))
        try:
            import pandas
        except ImportError:
            self.evaluations: Any = rows
        else:
            self.evaluations = pandas.DataFrame(rows)

    def __repr__(self) -> str:
        state = "feasible" if self.feasible else "none feasible"
        return f"<tessavar.Optimum {state} objective={self.objective!r}>"


def _problem_text(problem: Mapping[str, Mapping[str, Any]]) -> str:
    """A problem dict as the problem file's INI text."""
    def value_text(value: Any) -> str:
        if isinstance(value, str):
            return value
        if isinstance(value, (tuple, list)):
            if len(value) in (2, 3) and all(isinstance(v, (int, float)) for v in value[:2]) \
                    and (len(value) == 2 or value[2] == "integer"):
                return f"{value[0]!r}:{value[1]!r}" + (" integer" if len(value) == 3 else "")
            return ", ".join(str(v) for v in value)
        return repr(value)
    lines = []
    for section, entries in problem.items():
        lines.append(f"[{section}]")
        for key, value in entries.items():
            text = value_text(value)
            if "\n" in text or "\r" in text:
                raise ValueError(f"problem[{section!r}][{key!r}]: a value cannot hold a line end")
            lines.append(f"{key} = {text}")
    return "\n".join(lines) + "\n"


def optimize(design: Design, problem: Problem, workers: Optional[int] = None) -> Optimum:
    """Searches the boxes a problem varies for the best design, as ``tessavar-calc --optimize``.

    Args:
        design: a dict of box texts or a design file's path.
        problem: a problem file's path, or a dict of its sections, e.g.
            ``{"vary": {"TxtL2": "3.5:5.5", "TxtWs": (30, 60, "integer")},
            "objective": {"maximise": "eta"}, "constraints": {"rules": "no-red", "rated.speed": 5},
            "search": {"evaluations": 3000, "seed": 7}}`` (a range as "LOW:HIGH" or a pair,
            ``ignore`` as a text or a list of rule ids).
        workers: threads (default one per core); the result does not depend on them.

    The same seed gives the same result as the command. A bad problem raises ValueError naming the
    line (of the file, or of the INI text the dict stands for).
    """
    threads = workers if workers is not None else (os.cpu_count() or 1)
    if threads < 1:
        raise ValueError("workers: at least 1")
    if isinstance(problem, Mapping):
        text, name = _problem_text(problem), "problem"
    else:
        name = os.fspath(problem)
        with open(name, "rb") as f:
            text = f.read(_core.MAX_PROBLEM_BYTES + 1)  # bytes: the parser checks the UTF-8
        if len(text) > _core.MAX_PROBLEM_BYTES:
            raise ValueError(f"{name}: too large for a problem file (more than 1 MiB)")
    design_text = None
    if isinstance(design, (str, os.PathLike)):
        with open(os.fspath(design), "rb") as f:
            design_text = f.read()
    return Optimum(_core.optimize(design, text, name, design_text, threads, _today()))
