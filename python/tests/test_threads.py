"""threads: the parallel driver gives the sequential search's sets in its order, stops with the
caller (leaving no thread behind), honours max_results and time_limit, and refuses bad counts."""

import os
import random
import subprocess
import sys
import time
import unittest

import korvex
from korvex_test_support import EXAMPLES, SANITIZED, on_classic
from test_iteration import SILENT, communities


quasi_cliques = on_classic(korvex.quasi_cliques)
iter_quasi_cliques = on_classic(korvex.iter_quasi_cliques)


THREADS = (1, 2, 4)
# Every vertex a query vertex of loose communities: many seeds whose sets cut each other's
# searches (612 sets in a tenth of a second)...
MANY_SEEDS = (communities(10, 15, 0.6, 3, 7), 0.75, 4)
# ... and a run of seconds (63863 sets) whose seeds each end soon, so that the parallel run
# commits sets from its first milliseconds on (it hands a seed's sets over once the seed and
# every earlier one are done).
LONG = (communities(1000, 15, 0.6, 3, 7), 0.75, 4)
TIME_LIMIT = 0.5 if not SANITIZED else 5


def read_example():
    folder = os.path.join(EXAMPLES, "yeast-collins2007")
    with open(os.path.join(folder, "edges_weighted.txt")) as lines:
        edges = [tuple(line.split()[:2]) for line in lines if line.strip()]
    with open(os.path.join(folder, "queries.txt")) as lines:
        proteins = [line.split()[0] for line in lines if line.strip()]
    return edges, proteins


class SameSetsInTheSameOrder(unittest.TestCase):
    def assert_same_for_every_count(self, graph, *args, **kwargs):
        sequential = quasi_cliques(graph, *args, **kwargs)
        for threads in THREADS:
            with self.subTest(threads=threads, args=args, kwargs=kwargs):
                self.assertEqual(quasi_cliques(graph, *args, threads=threads, **kwargs),
                                 sequential)
                self.assertEqual(list(iter_quasi_cliques(graph, *args, threads=threads,
                                                                **kwargs)), sequential)
        return sequential

    def test_bundled_example(self):
        edges, proteins = read_example()
        self.assertGreater(len(self.assert_same_for_every_count(edges, 0.9, 0.04, proteins, 5)), 0)
        edges, gamma, min_size = MANY_SEEDS
        self.assertGreater(len(self.assert_same_for_every_count(edges, gamma, min_size=min_size)),
                           100)

    def test_random_graphs(self):
        rng = random.Random(1216)
        for instance in range(40 if not SANITIZED else 10):
            n = rng.randint(1, 30)
            # Repeated edges and self-loops, as the command line's reader keeps them.
            edges = [(rng.randrange(n), rng.randrange(n)) for _ in range(rng.randint(0, 4 * n))]
            gamma = rng.choice([0.5, 0.6, 2 / 3, 0.75, 0.9, 1.0])
            mu = rng.choice([0.1, 0.25, 1 / 3, 0.5, 1.0])
            min_size = rng.randint(1, 4)
            present = sorted({v for e in edges for v in e})
            if present and rng.random() < 0.6:  # repeated query vertices included
                queries = [rng.choice(present) for _ in range(rng.randint(0, len(present) + 3))]
            else:
                queries = None
            with self.subTest(instance=instance):
                self.assert_same_for_every_count(edges, gamma, mu, queries, min_size)

    def test_max_results_keeps_the_first_sets(self):
        edges, gamma, min_size = MANY_SEEDS
        everything = quasi_cliques(edges, gamma, min_size=min_size)
        for limit in (1, 7, len(everything) - 1):
            with self.subTest(limit=limit):
                self.assertEqual(quasi_cliques(edges, gamma, min_size=min_size, threads=4,
                                                      max_results=limit), everything[:limit])


class Stopping(unittest.TestCase):
    def test_an_early_stop_leaves_no_thread_behind(self):
        edges, gamma, min_size = LONG
        before = len(os.listdir("/proc/self/task"))
        for stop in ("break", "close", "drop"):
            with self.subTest(stop=stop):
                sets = iter_quasi_cliques(edges, gamma, min_size=min_size, threads=4)
                first = next(sets)
                self.assertGreaterEqual(len(first), min_size)
                if stop == "close":
                    sets.close()
                    self.assertEqual(list(sets), [])
                del sets
                self.assertEqual(len(os.listdir("/proc/self/task")), before)
        for _ in range(5 if not SANITIZED else 2):
            next(iter_quasi_cliques(edges, gamma, min_size=min_size, threads=4))
        self.assertEqual(len(os.listdir("/proc/self/task")), before)

    def test_time_limit_ends_a_long_parallel_search(self):
        # A search of seconds that commits sets early, and one that writes none for minutes (its
        # threads are stopped while still predicting or searching).
        # The limit is set from how long the first set takes here (a loaded machine may need
        # seconds), so that some sets are committed before it.
        edges, gamma, min_size = LONG
        started = time.monotonic()
        next(iter_quasi_cliques(edges, gamma, min_size=min_size, threads=4))
        limit = max(TIME_LIMIT, 3 * (time.monotonic() - started))
        limited = quasi_cliques(edges, gamma, min_size=min_size, threads=4,
                                       time_limit=limit)
        self.assertGreater(len(limited), 0)
        self.assertEqual(limited, quasi_cliques(edges, gamma, min_size=min_size,
                                                       max_results=len(limited)))
        edges, gamma, min_size = SILENT
        self.assertEqual(quasi_cliques(edges, gamma, min_size=min_size, threads=4,
                                              time_limit=TIME_LIMIT), [])

    def test_a_minimum_size_beyond_the_graph_is_an_empty_run(self):
        # 1 - 2 - 0: no set of more than three vertices, nor of more than 20 with two query
        # vertices and mu 0.1. A larger minimum size takes no memory by its value: a process of
        # its own runs the searches under a 2 GB address-space limit (left out under the
        # sanitizers, which reserve more) and reports its peak memory.
        child = f"""
import resource, korvex
if not {SANITIZED}:
    resource.setrlimit(resource.RLIMIT_AS, (2 << 30, resource.getrlimit(resource.RLIMIT_AS)[1]))
for threads in (1, 3):
    for mu, queries, min_size in ((0.1, [0, 1], 2**31 - 1), (0.1, [0, 1], 10**8), (0.1, [0], 12),
                                  (1.0, None, 10**8)):
        found = korvex.quasi_cliques([(1, 2), (0, 2)], 0.6, mu, queries, min_size, threads=threads)
        assert found == [], (threads, mu, queries, min_size, found)
print(resource.getrusage(resource.RUSAGE_SELF).ru_maxrss)
"""
        run = subprocess.run([sys.executable, "-c", child], capture_output=True, text=True)
        self.assertEqual(run.returncode, 0, run.stderr)
        if not SANITIZED:
            self.assertLess(int(run.stdout), 300 << 10)  # kilobytes

class Refused(unittest.TestCase):
    def test_invalid_counts_raise_value_error(self):
        cases = [
            (0, "threads must be a positive whole number, not 0"),
            (-3, "threads must be a positive whole number, not -3"),
            (2.0, "threads must be a positive whole number, not 2.0"),
            (True, "threads must be a positive whole number, not True"),
            ("4", "threads must be a positive whole number, not '4'"),
            (4097, "threads must be at most 4096, not 4097"),
        ]
        for threads, message in cases:
            for function in (quasi_cliques, iter_quasi_cliques):
                with self.subTest(threads=threads, function=function.__name__):
                    with self.assertRaises(ValueError) as raised:
                        function([(0, 1)], 1.0, threads=threads)
                    self.assertEqual(str(raised.exception), message)


if __name__ == "__main__":
    unittest.main()
