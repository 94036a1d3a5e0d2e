"""The Python package against the batch command: same sheet, summary, fields, chart and sweep."""
import io
import math
import os
import subprocess
import tempfile
import sys
import threading
import time
import unittest
import warnings

import pandas

import tessavar

SOURCE = os.environ["TESSAVAR_SOURCE_DIR"]
CALC = os.environ["TESSAVAR_CALC"]
EXAMPLES = os.path.join(SOURCE, "examples")
DATE = "01-02-2024"
SWEEP = {"TxtL2": "1.5:3.5:0.1", "TxtUn": "12:24:6"}  # 63 variants, some of them refused
SWEEP_FLAGS = ["--sweep", "TxtL2=1.5:3.5:0.1", "--sweep", "TxtUn=12:24:6", "--csv"]


def example(name):
    return os.path.join(EXAMPLES, name + ".design")


def calc(design, *flags):
    """stdout of tessavar-calc as text, and its exit code."""
    done = subprocess.run([CALC, design, "--date", DATE, *flags], capture_output=True, check=False)
    return done.stdout.decode("utf-8"), done.returncode


def dump_of(values):
    """Record fields by name as --dump lists them (the reached ones, %.9g reals)."""
    lines = []
    for name, value in values.items():
        if value is None:
            continue
        lines.append(f"{name}={'%.9g' % value if isinstance(value, float) else value}\n")
    return "".join(lines)


def record_dump(design, flags):
    """--dump of the batch command without the performance boxes' lines."""
    return "".join(l + "\n" for l in calc(design, *flags, "--dump")[0].splitlines() if not l.startswith("box."))


def check_lines(result):
    """The design rules as --check prints them."""
    g9 = lambda v: "" if v is None else "%.9g" % v
    return "".join(f"{c.id}\t{c.level}\t{g9(c.value)}\t{c.unit}\t{g9(c.yellow)}\t{g9(c.red)}\t{c.text}\n"
                   for c in result.checks)


def chart_csv(result):
    return pandas.DataFrame(result.chart).to_csv(index=False, float_format="%.9g")


class BuildTree(unittest.TestCase):
    def test_the_package_is_the_one_just_built(self):
        built = os.path.realpath(os.environ["TESSAVAR_PYTHON_DIR"])
        self.assertTrue(os.path.realpath(tessavar._core.__file__).startswith(built + os.sep),
                        tessavar._core.__file__)

    def test_the_one_line_prints_the_batch_commands_sheet(self):
        line = "import tessavar; print(tessavar.run('examples/ferrite-arc-pear.design').sheet)"
        for attempt in range(2):  # once more should the date change between the two runs
            printed = subprocess.run([sys.executable, "-c", line], cwd=SOURCE, capture_output=True,
                                     check=True).stdout
            sheet = subprocess.run([CALC, "examples/ferrite-arc-pear.design"], cwd=SOURCE,
                                   capture_output=True, check=True).stdout
            if printed == sheet + b"\n":
                break
        self.assertEqual(printed, sheet + b"\n")


class RunAgainstBatchCommand(unittest.TestCase):
    # (run's keyword arguments, the batch command's flags for the same run)
    CASES = [
        ({}, []),
        ({"recalc": True}, ["--recalc"]),
        ({"torques": [100, "300", 1000.0]}, ["--torque", "100", "--torque", "300", "--torque", "1000"]),
        ({"recalc": True, "torques": [300]}, ["--recalc", "--torque", "300"]),
        ({"model": "consistent", "torques": [300]}, ["--model", "consistent", "--torque", "300"]),
    ]

    def test_every_output_of_every_example(self):
        for design in sorted(d for d in os.listdir(EXAMPLES) if d.endswith(".design")):
            path = os.path.join(EXAMPLES, design)
            for kwargs, flags in self.CASES:
                with self.subTest(design=design, flags=flags):
                    with warnings.catch_warnings():  # 1000 g·cm is above some examples' Tst
                        warnings.simplefilter("ignore", RuntimeWarning)
                        r = tessavar.run(path, date=DATE, **kwargs)
                    self.assertTrue(r.completed)
                    self.assertEqual(r.sheet, calc(path, *flags)[0])
                    self.assertEqual(r.summary, calc(path, *flags, "--summary")[0])
                    # The values are the rated point's, the --dump of the run without torques;
                    # each chosen point's are the --dump after the torques up to it.
                    rated = [f for f in flags if f == "--recalc"]
                    if "--model" in flags:
                        rated += flags[flags.index("--model"):flags.index("--model") + 2]
                    self.assertEqual(dump_of(r.values), record_dump(path, rated))
                    torques = [flags[i + 1] for i, f in enumerate(flags) if f == "--torque"]
                    self.assertEqual([p.torque for p in r.points], torques)
                    for i, point in enumerate(r.points):
                        before = [a for t in torques[:i + 1] for a in ("--torque", t)]
                        expected = "shown" if float(torques[i]) <= r.values["Tst"] else "out of range"
                        self.assertEqual(point.outcome, expected)
                        self.assertEqual(dump_of(point.values), record_dump(path, rated + before))
                    self.assertEqual(chart_csv(r), calc(path, *flags, "--chart", "--csv")[0])
                    self.assertEqual(check_lines(r), calc(path, *flags, "--check")[0])

    def test_calibration_lines_of_a_design_file_apply_as_in_the_batch_command(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "calibrated.design")
            with open(example("ferrite-arc-pear"), encoding="utf-8") as f:
                text = f.read()
            with open(path, "w", encoding="utf-8") as f:
                f.write(text + "\ncal.phi=1.1\ncal.r=0.9\n")
            r = tessavar.run(path, date=DATE)
            self.assertEqual(r.sheet, calc(path)[0])
            self.assertNotEqual(r.sheet, tessavar.run(example("ferrite-arc-pear"), date=DATE).sheet)

    def test_values_are_every_field_with_its_type(self):
        r = tessavar.run(example("ferrite-arc-pear"), date=DATE)
        self.assertIn("Un", r.values)
        self.assertIsInstance(r.values["Un"], float)
        self.assertIsInstance(r.values["Ws"], int)
        self.assertEqual(r.values["slotShape"], "Pear")
        self.assertEqual(r.values["Un"], 12.0)
        self.assertEqual(r.chart["I [A]"].dtype.kind, "f")

    def test_one_value_is_its_entry_of_values(self):
        for design in (example("ferrite-arc-pear"), example("ring-magnet"), {"TxtUn": "0"}):
            with self.subTest(design=design):
                fresh = tessavar.run(design, date=DATE)  # asked before the values are made, and after
                values = tessavar.run(design, date=DATE).values
                self.assertEqual({name: fresh.value(name) for name in values}, values)
                self.assertEqual({name: type(fresh.value(name)) for name in values},
                                 {name: type(v) for name, v in values.items()})
                self.assertEqual({name: fresh.value(name) for name in values}, fresh.values)
                for name in ("nn", "", "N "):
                    with self.assertRaises(KeyError):
                        fresh.value(name)

    def test_a_dict_design_equals_its_file(self):
        path = example("ring-magnet")
        as_dict = tessavar.read_design(path)
        self.assertEqual(as_dict["magnetShape"], "Ring")
        self.assertEqual(as_dict["model"], "classic")
        consistent = dict(as_dict, model="consistent")  # the model line travels with the dict
        self.assertEqual(tessavar.run(consistent, date=DATE).sheet, calc(path, "--model", "consistent")[0])
        self.assertEqual(tessavar.run(as_dict, date=DATE).sheet, tessavar.run(path, date=DATE).sheet)
        # numbers for box texts: the shortest decimal, as a file would hold it
        numbers = dict(as_dict, TxtUn=float(as_dict["TxtUn"]), TxtZ=int(as_dict["TxtZ"]))
        self.assertEqual(tessavar.run(numbers, date=DATE).sheet, tessavar.run(path, date=DATE).sheet)


class PartsOnFirstUse(unittest.TestCase):
    PARTS = ("chart", "sheet", "summary", "values", "points", "checks", "reports")

    def test_any_order_and_any_thread_gives_the_same_parts_once(self):
        path = example("ring-magnet")
        ordered = tessavar.run(path, torques=[300], date=DATE)
        expected = {name: getattr(ordered, name) for name in self.PARTS}
        self.assertIs(ordered.chart, expected["chart"])  # kept, not made again
        self.assertIs(ordered.sheet, expected["sheet"])
        for order in (self.PARTS[::-1], ("sheet", "chart", "summary")):
            shuffled = tessavar.run(path, torques=[300], date=DATE)
            for name in order:
                with self.subTest(order=order, part=name):
                    self.assertEqual(pandas.DataFrame(getattr(shuffled, name)).to_csv() if name == "chart"
                                     else getattr(shuffled, name),
                                     pandas.DataFrame(expected[name]).to_csv() if name == "chart" else expected[name])
        # Several threads asking one result for its parts at once get one and the same object each.
        shared = tessavar.run(path, torques=[300], date=DATE)
        seen = {name: [] for name in self.PARTS}
        barrier = threading.Barrier(4)

        def ask():
            barrier.wait()
            for name in self.PARTS:
                seen[name].append(getattr(shared, name))

        threads = [threading.Thread(target=ask) for _ in range(4)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        for name in self.PARTS:
            with self.subTest(part=name):
                self.assertEqual(len(seen[name]), 4)
                self.assertEqual(len({id(part) for part in seen[name]}), 1)
        self.assertEqual(shared.sheet, expected["sheet"])
        self.assertEqual(shared.chart["n [r/min]"].tolist(), expected["chart"]["n [r/min]"].tolist())


class RefusedDesign(unittest.TestCase):
    def test_a_refused_design_is_a_result_with_its_report(self):
        r = tessavar.run({"TxtUn": "0"}, date=DATE)
        self.assertFalse(r.completed)
        self.assertEqual((r.sheet, r.summary), ("", ""))
        self.assertEqual(len(r.chart["n [r/min]"]), 0)
        self.assertEqual(r.reports, [tessavar.Report("Warning", 0, "TxtUn", "额定电压(V)输入错误或没有输入，请重新输入", True)])
        self.assertIsNone(r.values["n"])
        self.assertTrue(r.checks)
        self.assertEqual({c.level for c in r.checks}, {"n/a"})
        with tempfile.TemporaryDirectory() as folder:
            refused = os.path.join(folder, "refused.design")
            with open(refused, "w", encoding="utf-8") as f:
                f.write("TxtUn=0\n")
            self.assertEqual(check_lines(r), calc(refused, "--check")[0])
        self.assertIn("TxtUn", repr(tessavar.read_design({"TxtUn": 0})))


class DesignsGivenAgain(unittest.TestCase):
    """A loop of runs reads again only what changed: every run must still see what it is given."""

    def test_a_dict_changed_between_runs_runs_as_given(self):
        base = tessavar.read_design(example("ferrite-arc-pear"))

        def fresh(**changes):  # the same design in new objects, read the long way
            return tessavar.run(dict(tessavar.read_design(dict(base, **changes))), date=DATE).values

        tessavar.run(base, date=DATE)
        for changes in ({"TxtUn": 24}, {"TxtUn": "18", "TxtL2": 4.5}, {"TxtUn": 24.0}, {"magnetShape": "Ring"}):
            with self.subTest(changes=changes):
                self.assertEqual(tessavar.run(dict(base, **changes), date=DATE).values, fresh(**changes))
        same = dict(base)
        tessavar.run(same, date=DATE)
        same["TxtUn"] = "24"  # the same dict, changed in place
        self.assertEqual(tessavar.run(same, date=DATE).values["Un"], 24.0)
        del same["TxtUn"]
        same["TxtUn"] = "18"  # the same keys in another order
        self.assertEqual(tessavar.run(same, date=DATE).values["Un"], 18.0)
        # a bad value after a good run of the same dict is refused naming its key, the first bad one first
        for bad, key in (({"TxtUn": [12]}, "TxtUn"), ({"TxtUn": "1\n2"}, "TxtUn"), ({"magnetShape": "Square"}, "magnetShape")):
            with self.subTest(bad=bad):
                with self.assertRaisesRegex(ValueError, key):
                    tessavar.run(dict(base, **bad), date=DATE)
        with self.assertRaisesRegex(ValueError, r'design\["TxtUn"\]'):
            tessavar.run(dict(base, TxtUn=[12], TxtUx="1"), date=DATE)
        with self.assertRaisesRegex(ValueError, r'design\["TxtUx"\]'):
            tessavar.run({"TxtUx": "1", **dict(base, TxtUn=[12])}, date=DATE)

    def test_a_file_written_again_is_read_again(self):
        with tempfile.TemporaryDirectory() as folder:
            design, library = os.path.join(folder, "m.design"), os.path.join(folder, "own.ini")
            with open(example("ferrite-arc-pear"), encoding="utf-8") as f:
                text = f.read() + "magnetGrade=Y99\n"
            grade = ("[magnet]\nname,class,Br,ur,Hcj\nY99,Ferrite,{},1.1,2500\n"
                     "[steel]\nname,curve\ngeneral,7:0.03:1.852999997139 open:7:40.4\n")

            def write(path, content, replace=False):
                target = path + ".new" if replace else path
                with open(target, "w", encoding="utf-8") as f:
                    f.write(content)
                if replace:
                    os.replace(target, path)

            def seen():
                v = tessavar.run(design, date=DATE, materials=library).values
                return v["Un"], v["Br"]

            write(design, text)
            write(library, grade.format(4321))
            self.assertEqual(seen(), (12.0, 4321))
            # at once, in place, the same size
            write(design, text.replace("TxtUn=12", "TxtUn=24"))
            write(library, grade.format(4322))
            self.assertEqual(seen(), (24.0, 4322))
            # once the files have settled and were read as such (time stamps of a coarse clock)
            time.sleep(3)
            self.assertEqual(seen(), (24.0, 4322))
            self.assertEqual(seen(), (24.0, 4322))
            write(design, text.replace("TxtUn=12", "TxtUn=18"))
            write(library, grade.format(4323))
            self.assertEqual(seen(), (18.0, 4323))
            time.sleep(3)
            self.assertEqual(seen(), (18.0, 4323))
            write(design, text.replace("TxtUn=12", "TxtUn=16"), replace=True)
            write(library, grade.format(4324), replace=True)
            self.assertEqual(seen(), (16.0, 4324))
            os.remove(design)
            with self.assertRaisesRegex(ValueError, "no such file"):
                seen()


class BadInput(unittest.TestCase):
    def test_a_bad_design_raises_value_error_naming_the_key(self):
        cases = [
            ({"TxtUx": "12"}, "TxtUx"),
            ({"TxtUn": [12]}, "TxtUn"),
            ({"TxtUn": None}, "TxtUn"),
            ({"TxtUn": True}, "TxtUn"),
            ({"TxtUn": math.nan}, "TxtUn"),
            ({"TxtUn": "12\nTxtD1=9"}, "TxtUn"),
            ({"magnetShape": "Square"}, "magnetShape"),
            ({"slotShape": 1}, "slotShape"),
            ({"CmbCL": 510}, "CmbCL"),
            ({3: "12"}, "3"),
        ]
        for design, key in cases:
            with self.subTest(design=design):
                with self.assertRaises(ValueError) as caught:
                    tessavar.run(design)
                self.assertIn(key, str(caught.exception))

    def test_bad_files_grids_and_options(self):
        cases = [
            (lambda: tessavar.run(os.path.join(EXAMPLES, "none.design")), ValueError, "no such file"),
            (lambda: tessavar.run(EXAMPLES), ValueError, "is a folder"),
            (lambda: tessavar.run(12), TypeError, "int"),
            (lambda: tessavar.run({}, torques=[[1]]), ValueError, "torques[0]"),
            (lambda: tessavar.sweep({}, {"TxtUx": [1]}), ValueError, "TxtUx"),
            (lambda: tessavar.sweep({}, {"TxtL2": "3:1:0.1"}), ValueError, "TxtL2"),
            (lambda: tessavar.sweep({}, {"TxtL2": []}), ValueError, "TxtL2"),
            (lambda: tessavar.sweep({}, {"TxtL2": 2}), ValueError, "TxtL2"),
            (lambda: tessavar.sweep({}, {}), ValueError, "grid"),
            (lambda: tessavar.sweep({}, {"TxtL2": "0:999:0.001", "TxtUn": "1:10:1"}), ValueError, "1000000"),
            (lambda: tessavar.sweep({}, {"TxtL2": [2]}, workers=0), ValueError, "workers"),
            (lambda: tessavar.run({}, model="exact"), ValueError, "model"),
            (lambda: tessavar.run({}, model=1), ValueError, "model"),
            (lambda: tessavar.sweep({}, {"model": ["classic", "exact"]}), ValueError, "exact"),
            # a text or bytes where a sequence or a number belongs
            (lambda: tessavar.run({}, torques="650"), ValueError, "torques"),
            (lambda: tessavar.run({}, torques=b"650"), ValueError, "torques"),
            (lambda: tessavar.run({}, torques=650), ValueError, "torques"),
            (lambda: tessavar.run({}, torques=[b"650"]), ValueError, "torques[0]"),
            (lambda: tessavar.sweep({}, {"TxtL2": b"1:2:0.5"}), ValueError, "TxtL2"),
            (lambda: tessavar.sweep({}, {"TxtL2": [b"2"]}), ValueError, "TxtL2"),
            (lambda: tessavar.sweep({}, {"TxtL2": [2]}, workers="2"), ValueError, "workers"),
            (lambda: tessavar.run({}, rules={"tooth.b/yellow": "9000"}), ValueError, "tooth.b/yellow"),
            (lambda: tessavar.run({}, rules={"tooth.b/blue": 1}), ValueError, "tooth.b/blue"),
            (lambda: tessavar.run({}, rules=[1]), ValueError, "rules"),
            (lambda: tessavar.run({}, rules=os.path.join(EXAMPLES, "none.ini")), ValueError, "none.ini"),
            (lambda: tessavar.run({}, factors={"phi": "1.1"}), ValueError, "phi"),
            (lambda: tessavar.run({}, factors={"phi": True}), ValueError, "phi"),
            (lambda: tessavar.run({}, factors={"phi": math.inf}), ValueError, "phi"),
            (lambda: tessavar.run({}, factors={"zeta": 1}), ValueError, "zeta"),
            (lambda: tessavar.sweep({}, {"TxtL2": [2]}, factors={"r": b"1"}), ValueError, "r"),
            # text that UTF-8 cannot hold
            (lambda: tessavar.run({"TxtUn": "1\ud800"}), ValueError, "TxtUn"),
            (lambda: tessavar.run({"Txt\udfffUn": "1"}), ValueError, "design key"),
            (lambda: tessavar.run({}, torques=["1\ud800"]), ValueError, "torques[0]"),
            (lambda: tessavar.run({}, date="\ud800"), ValueError, "date"),
            (lambda: tessavar.sweep({}, {"TxtL2": "1:2:\ud800"}), ValueError, "TxtL2"),
            (lambda: tessavar.sweep({}, {"TxtL2": ["\ud800"]}), ValueError, "TxtL2"),
            (lambda: tessavar.run({}, rules={"\ud800": 1}), ValueError, "rules key"),
        ]
        for call, error, text in cases:
            with self.subTest(text=text):
                with self.assertRaises(error) as caught:
                    call()
                self.assertIn(text, str(caught.exception))


class ChosenTorques(unittest.TestCase):
    def test_points_that_computed_nothing_say_so_and_keep_the_rated_values(self):
        path = example("ferrite-arc-pear")
        rated = tessavar.run(path, date=DATE)
        tst = rated.values["Tst"]
        with warnings.catch_warnings(record=True) as caught:
            warnings.simplefilter("always")
            r = tessavar.run(path, torques=[300, tst * 2, "1e39", "abc"], date=DATE)
        self.assertEqual(r.values, rated.values)
        self.assertEqual([p.outcome for p in r.points], ["shown", "out of range", "unstorable", "out of range"])
        self.assertEqual(r.points[0].note, "")
        self.assertIn("0.000001", r.points[1].note)
        self.assertIn(r.points[1].torque, r.points[1].note)
        # a text that gives no storable number repeats the previous torque, as the classic does
        self.assertIn("1e39", r.points[2].note)
        self.assertEqual(r.points[2].values["T2"], r.points[1].values["T2"])
        self.assertEqual([str(w.message) for w in caught], [p.note for p in r.points if p.note])
        self.assertTrue(all(w.category is RuntimeWarning for w in caught))


class RulesAndFactors(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.rules = os.path.join(self.folder.name, "rules.ini")
        with open(self.rules, "w", encoding="utf-8") as f:
            f.write("[tooth.b]\nyellow=9000\nred=10000\n")
        self.factors = os.path.join(self.folder.name, "factors.txt")
        with open(self.factors, "w", encoding="utf-8") as f:
            f.write("cal.phi=1.1\ncal.r=0.9\n")

    def tearDown(self):
        self.folder.cleanup()

    def test_run_takes_files_or_dicts_as_the_batch_command_takes_files(self):
        path = example("ferrite-arc-pear")
        flags = ["--factors", self.factors]
        for rules, factors in [(self.rules, self.factors),
                               ({"tooth.b/yellow": 9000, "tooth.b/red": 10000.0}, {"phi": 1.1, "r": 0.9})]:
            with self.subTest(rules=rules, factors=factors):
                r = tessavar.run(path, date=DATE, rules=rules, factors=factors)
                self.assertEqual(r.sheet, calc(path, *flags)[0])
                self.assertEqual(check_lines(r), calc(path, *flags, "--rules", self.rules, "--check")[0])
        plain = tessavar.run(path, date=DATE)
        self.assertNotEqual(check_lines(plain), check_lines(tessavar.run(path, date=DATE, rules=self.rules)))
        self.assertNotEqual(plain.sheet, tessavar.run(path, date=DATE, factors={"phi": 1.1}).sheet)
        # factors given replace the design's own cal.* lines; all at their defaults: the classic run
        calibrated = os.path.join(self.folder.name, "calibrated.design")
        with open(path, encoding="utf-8") as f, open(calibrated, "w", encoding="utf-8") as g:
            g.write(f.read() + "\ncal.phi=1.2\n")
        self.assertEqual(tessavar.run(calibrated, date=DATE, factors={}).sheet, plain.sheet)

    def test_sweep_takes_them_as_well(self):
        design = example("flat-bottom-slot")
        expected = calc(design, *SWEEP_FLAGS, "--rules", self.rules, "--factors", self.factors)[0]
        self.assertEqual(tessavar.sweep_csv(design, SWEEP, 2, rules=self.rules, factors=self.factors), expected)
        self.assertEqual(tessavar.sweep_csv(design, SWEEP, 2, rules={"tooth.b/yellow": 9000, "tooth.b/red": 10000},
                                            factors={"phi": 1.1, "r": 0.9}), expected)
        self.assertNotEqual(tessavar.sweep_csv(design, SWEEP, 2), expected)


class Calibrate(unittest.TestCase):
    def test_the_fit_is_the_one_the_batch_command_prints(self):
        path = example("ferrite-arc-pear")
        r = tessavar.run(path, torques=[200, 400, 800, 1200], date=DATE)
        v = r.values
        rows = [(0, v["n0"], v["I0"]), (v["Tst"], 0, v["Ist"])]
        rows += [(p.values["T2"], p.values["n"] * 0.97, p.values["I"] * 1.02) for p in r.points]
        with tempfile.TemporaryDirectory() as folder:
            bench = os.path.join(folder, "bench.csv")
            with open(bench, "w", encoding="utf-8") as f:
                f.write("U [V],T [g·cm],n [r/min],I [A]\n")
                for T, n, I in rows:
                    f.write(f"{v['Un']!r},{T!r},{n!r},{I!r}\n")
            c = tessavar.calibrate(path, bench, date=DATE)
            self.assertTrue(c.fitted, c.refusal or c.reports)
            self.assertEqual(c.text, calc(path, "--calibrate", bench)[0])
            self.assertEqual(c.csv, calc(path, "--calibrate", bench, "--csv")[0])
            self.assertEqual(sorted(c.factors), ["ct", "p0", "phi", "r", "ujb"])
            self.assertEqual(sorted(c.standard_errors), ["ct", "p0", "phi", "r", "ujb"])
            self.assertIn(f"# rms={c.rms:.6g} %", c.text)
            self.assertEqual(c.warning, "")
            self.assertEqual(c.residuals[0].U, v["Un"])
            self.assertEqual(len(c.residuals), len(rows))
            self.assertEqual([x.kind for x in c.residuals[:2]], ["no-load", "stall"])
            self.assertIn("4 个测量点".replace("4", str(len(rows))), c.notice)
            # the factors found run as given
            fitted = tessavar.run(path, date=DATE, factors=c.factors)
            self.assertNotEqual(fitted.values["n"], v["n"])
            # a design that stops fits nothing; a missing bench file is an error
            stopped = tessavar.calibrate({"TxtUn": "0"}, bench, date=DATE)
            self.assertFalse(stopped.fitted)
            self.assertIsNone(stopped.factors)
            self.assertIn("TxtUn", stopped.reports)
            with self.assertRaises(ValueError) as caught:
                tessavar.calibrate(path, os.path.join(folder, "none.csv"))
            self.assertIn("bench", str(caught.exception))


class Sweep(unittest.TestCase):
    def test_the_frame_written_as_csv_is_the_batch_commands_csv(self):
        design = example("flat-bottom-slot")
        expected = calc(design, *SWEEP_FLAGS, "-j", "1")[0]
        numbers = {"TxtL2": SWEEP["TxtL2"], "TxtUn": [12, "18", 24.0]}
        # (grid, recalc, the batch command's CSV)
        cases = [(SWEEP, False, expected), (numbers, False, expected),
                 (SWEEP, True, calc(design, *SWEEP_FLAGS, "--recalc")[0])]
        for grid, recalc, csv in cases:
            for workers in (1, 2):
                with self.subTest(grid=grid, recalc=recalc, workers=workers):
                    self.assertEqual(tessavar.sweep_csv(design, grid, workers, recalc=recalc), csv)
                    frame = tessavar.sweep(design, grid, workers, recalc=recalc)
                    self.assertEqual(frame.to_csv(index=False, float_format="%.9g"), csv)
        frame = tessavar.sweep(design, SWEEP)
        refused = frame[frame["report"] != ""]
        self.assertTrue(len(refused) > 0 and refused["n [r/min]"].isna().all())
        self.assertEqual(frame["variant"].tolist(), list(range(63)))

    def test_the_model_varies_like_a_box_and_model_applies_to_every_variant(self):
        design = example("circular-slot-4pole")
        flags = ["--sweep", "TxtUn=12:24:12", "--sweep", "model=classic,consistent", "--csv", "-j", "1"]
        grid = {"TxtUn": "12:24:12", "model": ["classic", "consistent"]}
        self.assertEqual(tessavar.sweep_csv(design, grid, 1), calc(design, *flags)[0])
        self.assertEqual(tessavar.sweep_csv(design, {"TxtUn": "12:24:12"}, 1, model="consistent"),
                         calc(design, "--sweep", "TxtUn=12:24:12", "--csv", "-j", "1", "--model", "consistent")[0])

    def test_without_pandas_and_numpy_a_list_of_dicts(self):
        code = (
            "import sys, json; sys.modules['pandas'] = None; sys.modules['numpy'] = None\n"
            "import tessavar\n"
            f"rows = tessavar.sweep({example('flat-bottom-slot')!r}, {SWEEP!r}, 2)\n"
            f"chart = tessavar.run({example('flat-bottom-slot')!r}).chart\n"
            "print(json.dumps([rows, type(chart['I [A]']).__name__]))\n")
        done = subprocess.run([sys.executable, "-c", code], capture_output=True, check=True)
        rows, chart_type = __import__("json").loads(done.stdout)
        self.assertEqual(chart_type, "list")
        frame = tessavar.sweep(example("flat-bottom-slot"), SWEEP, 2)
        self.assertEqual(len(rows), len(frame))
        for row, (_, expected) in zip(rows, frame.iterrows()):
            for name, value in row.items():
                if name == "report":
                    self.assertEqual(value, expected[name])
                elif value is None:
                    self.assertTrue(math.isnan(expected[name]), name)
                else:
                    self.assertEqual(value, expected[name], name)


class InterpreterLock(unittest.TestCase):
    """With a switch interval longer than the test, a thread gives up the interpreter lock only
    when it waits. The main thread waits for a worker thread to start repeating an engine call;
    it can get the lock back before the repetitions end only if the engine calls let it go. A run
    of a design read before lets it go for some microseconds a call: enough repetitions give the
    main thread, woken by the worker's start, its chance to take it."""

    REPEAT = 1000

    def check_released(self, call):
        started = threading.Event()
        state = {"calls": 0}

        def work():
            started.set()
            for _ in range(self.REPEAT):
                call()
                state["calls"] += 1

        interval = sys.getswitchinterval()
        sys.setswitchinterval(100.0)
        try:
            worker = threading.Thread(target=work)
            worker.start()
            started.wait()
            calls_when_back = state["calls"]
            worker.join()
        finally:
            sys.setswitchinterval(interval)
        self.assertEqual(state["calls"], self.REPEAT)
        self.assertLess(calls_when_back, self.REPEAT)

    def test_designs_run_without_the_lock(self):
        design = example("flat-bottom-slot")
        calls = {
            "sweep": lambda: tessavar.sweep_csv(design, {"TxtL2": "1.5:3.5:0.1"}, 1),
            "run": lambda: tessavar.run(design),
        }
        for name, call in calls.items():
            with self.subTest(name):
                self.check_released(call)


class Optimize(unittest.TestCase):
    PROBLEM = {
        "vary": {"TxtL2": "3.5:5.5", "TxtHj1": (0.2, 0.4), "TxtWs": (30, 40, "integer")},
        "objective": {"maximise": "eta"},
        "constraints": {"rules": "no-red", "ignore": ["commutation.ratio", "rated.current"], "rated.speed": 5},
        "search": {"evaluations": 300, "seed": 5},
    }

    def test_the_same_search_as_the_command(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "p.ini")
            with open(path, "w", encoding="utf-8") as f:
                f.write(tessavar._problem_text(self.PROBLEM))
            done = subprocess.run([CALC, example("ferrite-arc-pear"), "--optimize", path, "-j", "1"],
                                  capture_output=True, check=False)
            from_file = tessavar.optimize(example("ferrite-arc-pear"), path, workers=2)
        from_dict = tessavar.optimize(example("ferrite-arc-pear"), self.PROBLEM, workers=1)
        self.assertEqual(done.returncode, 0)
        self.assertEqual(from_file.text.encode("utf-8"), done.stdout)
        self.assertEqual(from_dict.text, from_file.text)
        self.assertTrue(from_dict.feasible)
        objective = next(l for l in from_file.text.splitlines() if l.startswith("# objective eta = "))
        self.assertEqual(objective, "# objective eta = %.9g %%" % from_dict.objective)
        frame = from_dict.evaluations
        used = int(next(l for l in from_file.text.splitlines() if l.startswith("# evaluations ")).split()[2])
        self.assertEqual(len(frame), used)
        self.assertEqual(frame["objective"][frame["feasible"]].max(), from_dict.objective)
        # The chosen design runs again to the same efficiency.
        again = tessavar.run(from_dict.design)
        self.assertAlmostEqual(again.values["eta"] * 100, from_dict.objective, places=5)
        self.assertLessEqual(abs(from_dict.constraints["|rated.speed| <= 5 %"]), 5)

    def test_a_bad_problem_names_its_line(self):
        bad = dict(self.PROBLEM, vary={"TxtL2": "5:3"})
        with self.assertRaisesRegex(ValueError, r"^problem:2: TxtL2: the range 5:3 runs backwards"):
            tessavar.optimize(example("ferrite-arc-pear"), bad)

    def test_magnet_volume_and_mass_are_values_of_a_run(self):
        r = tessavar.run(example("ferrite-arc-pear"))
        self.assertAlmostEqual(r.values["magnetVolume"], 24.5044235, places=5)
        self.assertGreater(r.values["mass"], r.values["Gcu"] + r.values["Gt2"] + r.values["Gj2"])


if __name__ == "__main__":
    unittest.main()
