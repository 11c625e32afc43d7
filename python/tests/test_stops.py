"""stops on threads: max_results, time_limit, KeyboardInterrupt and leaving an iterator end a
search on 1, 2, 3 and 8 threads at once, even inside a seed of millions of sets (the complete
17-partite graph with parts of 3: 3^17 maximal cliques, 3^16 of them in the first seed's
search), giving the start of the sequential search's sets."""

import os
import signal
import threading
import time
import unittest

import korvex
from korvex_test_support import SANITIZED

# parts {3i, 3i+1, 3i+2}, every pair of different parts adjacent
EDGES = [(u, v) for u in range(51) for v in range(u + 1, 51) if u // 3 != v // 3]
THREADS = (1, 2, 3, 8) if not SANITIZED else (1, 2)
# A stop that reaches the threads takes well under a second; one that waits for the seed,
# minutes. The bound leaves room for a loaded machine.
BOUND = 5 if not SANITIZED else 20
SEARCH = dict(gamma=1.0, min_size=3)


class StopsReachEveryThread(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.start = korvex.quasi_cliques(EDGES, max_results=20000, **SEARCH)

    def assert_start(self, sets, label):
        common = min(len(sets), len(self.start))
        self.assertTrue(sets[:common] == self.start[:common],
                        f"{label} threads: not the start of the sequential sets")

    def test_max_results(self):
        for threads in THREADS:
            began = time.monotonic()
            sets = korvex.quasi_cliques(EDGES, max_results=1000, threads=threads, **SEARCH)
            self.assertLess(time.monotonic() - began, BOUND, threads)
            self.assertTrue(sets == self.start[:1000], threads)

    def test_time_limit(self):
        for threads in THREADS:
            began = time.monotonic()
            sets = korvex.quasi_cliques(EDGES, time_limit=0.5, threads=threads, **SEARCH)
            self.assertLess(time.monotonic() - began, 0.5 + BOUND, threads)
            self.assert_start(sets, threads)

    def test_leaving_an_iterator(self):
        for threads in THREADS:
            found = korvex.iter_quasi_cliques(EDGES, threads=threads, **SEARCH)
            first = [next(found) for _ in range(10)]
            began = time.monotonic()
            found.close()
            del found
            self.assertLess(time.monotonic() - began, BOUND, threads)
            self.assert_start(first, threads)

    def test_keyboard_interrupt(self):
        for threads in THREADS:
            timer = threading.Timer(1.0, os.kill, (os.getpid(), signal.SIGINT))
            timer.start()
            began = time.monotonic()
            with self.assertRaises(KeyboardInterrupt):
                korvex.quasi_cliques(EDGES, threads=threads, **SEARCH)
            timer.join()
            self.assertLess(time.monotonic() - began, 1.0 + BOUND, threads)


if __name__ == "__main__":
    unittest.main()
