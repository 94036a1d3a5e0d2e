"""A sweep on a Dask LocalCluster of two worker processes equals the one-process sweep."""
import os
import tempfile
import unittest

from dask.distributed import Client, LocalCluster, get_task_stream

import tessavar
import tessavar.dask

EXAMPLES = os.path.join(os.environ["TESSAVAR_SOURCE_DIR"], "examples")


def csv_of(frame):
    return frame.to_csv(index=False, float_format="%.9g").encode("utf-8")


class DaskSweep(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory()
        # Loopback only, no dashboard; the workers inherit PYTHONPATH and so the package built here.
        cls.cluster = LocalCluster(n_workers=2, threads_per_worker=1, processes=True, host="127.0.0.1",
                                   dashboard_address=None, local_directory=cls.scratch.name)
        cls.client = Client(cls.cluster)
        cls.client.wait_for_workers(2, timeout=120)

    @classmethod
    def tearDownClass(cls):
        cls.client.close()
        cls.cluster.close()
        cls.scratch.cleanup()

    def test_chunks_on_two_workers_equal_the_one_process_sweep(self):
        design = os.path.join(EXAMPLES, "flat-bottom-slot.design")
        cases = [
            # (grid, chunk, block): chunks that divide the grid, that do not, one chunk for all,
            # blocks dealt over the grid that leave a short last block
            ({"TxtL2": "1.5:3.5:0.1", "TxtUn": "12:24:6"}, 5, 50),
            ({"TxtL2": "1.5:3.5:0.1", "TxtUn": "12:24:6"}, 63, 50),
            ({"TxtL2": "1.5:3.5:0.1", "TxtUn": "12:24:6"}, 20, 3),
            ({"TxtUn": [6, "12", 24.5], "TxtL2": "2:3:0.25", "Txtbk": ["0.6", 0.8]}, 4, 1),
        ]
        seen = set()
        for grid, chunk, block in cases:
            with self.subTest(grid=grid, chunk=chunk, block=block):
                one = tessavar.sweep(design, grid, workers=1)
                with get_task_stream(self.client) as stream:
                    spread = tessavar.dask.sweep(self.client, design, grid, chunk=chunk, block=block)
                self.assertEqual(csv_of(spread), csv_of(one))
                self.assertEqual(spread.dtypes.tolist(), one.dtypes.tolist())
                # The stream may still list the tasks of earlier sweeps: only new keys count.
                tasks = {t["key"]: t["worker"] for t in stream.data
                         if t["key"].startswith("_records-") and t["key"] not in seen}
                seen.update(tasks)
                self.assertEqual(len(tasks), -(-len(one) // chunk))
                if len(tasks) > 1:
                    self.assertEqual(len(set(tasks.values())), 2)

    def test_blocks_are_dealt_over_the_grid_once_each(self):
        for size, chunk, block in [(63, 20, 3), (100, 30, 7), (5, 2000, 50), (1, 1, 1)]:
            with self.subTest(size=size, chunk=chunk, block=block):
                tasks = tessavar.dask._deal(size, chunk, block)
                self.assertEqual(len(tasks), -(-size // chunk))
                covered = sorted(i for blocks in tasks for start, stop in blocks for i in range(start, stop))
                self.assertEqual(covered, list(range(size)))
                # dealt in turn: each task's blocks lie spread over the grid, the tasks' sizes
                # differ by at most one block
                sizes = [sum(stop - start for start, stop in blocks) for blocks in tasks]
                self.assertLessEqual(max(sizes) - min(sizes), block)

    def test_a_bad_grid_is_refused_before_anything_is_submitted(self):
        for grid, chunk, text in [({"TxtUx": [1]}, 10, "TxtUx"), ({"TxtL2": [1]}, 0, "chunk")]:
            with self.subTest(text=text):
                with self.assertRaises(ValueError) as caught:
                    tessavar.dask.sweep(self.client, {}, grid, chunk=chunk)
                self.assertIn(text, str(caught.exception))


if __name__ == "__main__":
    unittest.main()
