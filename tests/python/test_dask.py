"""A sweep on a Dask LocalCluster of two worker processes equals the one-process sweep."""
import os
import tempfile
import time
import unittest

from dask.distributed import Client, LocalCluster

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
        cls.client.get_task_stream()  # the scheduler records every task from here on

    def new_tasks(self, seen, count):
        """The sweep tasks the scheduler recorded that are not in seen, by key: their workers. Waits
        a little for count of them (the tasks are done, but their records may come a moment later)."""
        for _ in range(100):
            tasks = {t["key"]: t["worker"] for t in self.client.get_task_stream()
                     if t["key"].startswith("_records-") and t["key"] not in seen}
            if len(tasks) >= count:
                break
            time.sleep(0.1)
        seen.update(tasks)
        return tasks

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
            # a column of texts some of which read as numbers, read in parts: texts all the same
            ({"TxtType": ["12", "M-3", "7"], "TxtL2": "2:3:0.25", "model": "classic,consistent"}, 5, 2),
            # the chunk left to the sweep: one task per worker for a small grid
            ({"TxtL2": "1.5:3.5:0.1", "TxtUn": "12:24:6"}, None, 50),
        ]
        seen = set()
        for grid, chunk, block in cases:
            with self.subTest(grid=grid, chunk=chunk, block=block):
                one = tessavar.sweep(design, grid, workers=1)
                spread = tessavar.dask.sweep(self.client, design, grid, chunk=chunk, block=block)
                self.assertEqual(csv_of(spread), csv_of(one))
                self.assertEqual(spread.dtypes.tolist(), one.dtypes.tolist())
                expected = -(-len(one) // (chunk or tessavar.dask.default_chunk(len(one), 2)))
                tasks = self.new_tasks(seen, expected)
                self.assertEqual(len(tasks), expected)
                # Several tasks go to both workers (two short ones may both go to the first that is free).
                if len(tasks) > 2:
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

    def test_the_default_chunk_gives_every_thread_as_many_tasks(self):
        for size, threads, tasks in [(1, 2, 1), (1000, 2, 2), (32_000, 2, 2), (40_000, 2, 2), (64_000, 2, 4),
                                     (100_016, 2, 6), (10**6, 2, 8), (100_016, 3, 6), (10**6, 3, 12), (5, 8, 5)]:
            with self.subTest(size=size, threads=threads):
                chunk = tessavar.dask.default_chunk(size, threads)
                self.assertEqual(len(tessavar.dask._deal(size, chunk, min(50, chunk))), tasks)

    def test_parts_read_apart_join_as_one_read(self):
        def read(text):
            return tessavar.dask._read(text.encode("utf-8"), ["report"])

        header = "variant,TxtUn,n [r/min],report\n"
        parts = ["0,6,1200,\n2,8,,refused\n", "1,7,1300.5,\n"]
        joined = tessavar.dask._joined([read(header + p) for p in parts])
        whole = tessavar.table(header + "0,6,1200,\n1,7,1300.5,\n2,8,,refused\n")
        self.assertEqual(csv_of(joined), csv_of(whole))
        self.assertEqual(joined.dtypes.tolist(), whole.dtypes.tolist())
        # a column of numbers in one part and of texts in another cannot be joined as one read would
        self.assertIsNone(tessavar.dask._joined([read(header + "0,6,1200,\n"), read(header + "1,x,1300,\n")]))

    def test_a_bad_grid_is_refused_before_anything_is_submitted(self):
        for grid, chunk, text in [({"TxtUx": [1]}, 10, "TxtUx"), ({"TxtL2": [1]}, 0, "chunk")]:
            with self.subTest(text=text):
                with self.assertRaises(ValueError) as caught:
                    tessavar.dask.sweep(self.client, {}, grid, chunk=chunk)
                self.assertIn(text, str(caught.exception))


if __name__ == "__main__":
    unittest.main()
