"""The Python package's materials library: the grades a design names and materials=."""
import os
import subprocess
import tempfile
import unittest

import tessavar

SOURCE = os.environ["TESSAVAR_SOURCE_DIR"]
CALC = os.environ["TESSAVAR_CALC"]
DESIGN = os.path.join(SOURCE, "examples", "ferrite-arc-pear.design")
DATE = "01-02-2024"


class MaterialsTest(unittest.TestCase):
    def test_listing_is_the_batch_commands(self):
        done = subprocess.run([CALC, "--list-materials"], capture_output=True, check=True)
        self.assertEqual(tessavar.list_materials(), done.stdout.decode("utf-8"))

    def test_grade_fills_br_and_gives_the_rule_its_hcj(self):
        design = tessavar.read_design(DESIGN)
        plain = tessavar.run(design, date=DATE)
        graded = tessavar.run({**design, "magnetGrade": "Y35"}, date=DATE)
        self.assertTrue(graded.completed)
        self.assertEqual(graded.values["Br"], 4050)
        self.assertNotEqual(graded.values["n"], plain.values["n"])
        # Same as the batch command with the same grade line.
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "graded.design")
            with open(DESIGN, encoding="utf-8") as src, open(path, "w", encoding="utf-8") as out:
                out.write(src.read() + "magnetGrade=Y35\n")
            done = subprocess.run([CALC, path, "--date", DATE, "--check"], capture_output=True, check=True)
        line = next(l for l in done.stdout.decode("utf-8").splitlines() if l.startswith("magnet.demag_cold_stall"))
        check = next(c for c in graded.checks if c.id == "magnet.demag_cold_stall")
        self.assertAlmostEqual(check.value, float(line.split("\t")[2]), places=6)

    def test_unknown_grade_and_bad_library_raise(self):
        design = tessavar.read_design(DESIGN)
        with self.assertRaisesRegex(ValueError, 'magnet grade "Y99" is not in the materials library'):
            tessavar.run({**design, "magnetGrade": "Y99"}, date=DATE)
        with tempfile.TemporaryDirectory() as folder:
            own = os.path.join(folder, "own.ini")
            with open(own, "w", encoding="utf-8") as f:
                f.write("[magnet]\nname,class,Br,ur,Hcj\nY99,Ferrite,4321,1.1,2500\n"
                        "[steel]\nname,curve\ngeneral,7:0.03:1.852999997139 open:7:40.4\n")
            result = tessavar.run({**design, "magnetGrade": "Y99"}, date=DATE, materials=own)
            self.assertEqual(result.values["Br"], 4321)
            with open(own, "a", encoding="utf-8") as f:
                f.write("general,open:1:0\n")
            with self.assertRaisesRegex(ValueError, "own.ini:7: steel \"general\" given twice"):
                tessavar.run(design, date=DATE, materials=own)


if __name__ == "__main__":
    unittest.main()
