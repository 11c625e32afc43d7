"""The generator: sets as the search finds them, a search that stops when the caller stops
iterating, max_results and time_limit, and Ctrl-C, which stops a long search promptly with
KeyboardInterrupt."""

import os
import random
import signal
import subprocess
import sys
import textwrap
import threading
import time
import unittest

import korvex
from korvex_test_support import SANITIZED, on_classic


quasi_cliques = on_classic(korvex.quasi_cliques)
iter_quasi_cliques = on_classic(korvex.iter_quasi_cliques)


TRIANGLE_WITH_PENDANT = [(0, 1), (0, 2), (1, 2), (2, 3)]


def random_graph(n, p, seed):
    rng = random.Random(seed)
    return [(u, v) for u in range(n) for v in range(u + 1, n) if rng.random() < p]


def communities(groups, size, p_in, noise, seed):
    """groups loose communities of size vertices, with noise x n random edges between them."""
    rng = random.Random(seed)
    edges = []
    for g in range(groups):
        base = g * size
        edges += [(base + i, base + j) for i in range(size) for j in range(i + 1, size)
                  if rng.random() < p_in]
    n = groups * size
    return edges + [(rng.randrange(n), rng.randrange(n)) for _ in range(noise * n)]


# A search of minutes that writes sets from its first milliseconds on (every vertex a query)...
PRODUCTIVE = (communities(10, 30, 0.5, 3, 7), 0.5, 4)
# ... and one of minutes that writes nothing for a long time.
SILENT = (random_graph(40, 0.5, 5), 0.5, 30)


class Iteration(unittest.TestCase):
    def test_the_generator_yields_the_lists_sets_in_order(self):
        sets = iter_quasi_cliques(TRIANGLE_WITH_PENDANT, 0.5)
        self.assertIs(iter(sets), sets)
        # The order of the named command line's --engine classic --all, which runs at mu 0.5.
        self.assertEqual(list(sets), [[0, 3, 2], [0, 1, 2], [1, 3, 2]])
        self.assertEqual(list(sets), [])  # an ended iteration stays ended

    def test_stopping_the_iteration_stops_a_long_search(self):
        edges, gamma, min_size = PRODUCTIVE
        for stop in ("break", "close", "with", "drop"):
            with self.subTest(stop=stop):
                sets = iter_quasi_cliques(edges, gamma, min_size=min_size)
                if stop == "with":
                    with sets:
                        first = next(sets)
                else:
                    for first in sets:
                        break
                    if stop == "close":
                        sets.close()
                self.assertGreaterEqual(len(first), min_size)
                if stop in ("close", "with"):
                    self.assertEqual(list(sets), [])
                del sets  # the search stops with the last reference
        # A hundred searches stopped in turn: each stop ends its thread, none is left running.
        before = len(os.listdir("/proc/self/task"))
        for _ in range(100):
            next(iter_quasi_cliques(edges, gamma, min_size=min_size))
        self.assertEqual(len(os.listdir("/proc/self/task")), before)

    def test_max_results_and_time_limit(self):
        edges, gamma, min_size = PRODUCTIVE
        first = quasi_cliques(edges, gamma, min_size=min_size, max_results=7)
        self.assertEqual(len(first), 7)
        self.assertEqual(list(iter_quasi_cliques(edges, gamma, min_size=min_size,
                                                        max_results=7)), first)
        small = quasi_cliques(TRIANGLE_WITH_PENDANT, 0.5, max_results=100)
        self.assertEqual(small, quasi_cliques(TRIANGLE_WITH_PENDANT, 0.5))
        # A time limit ends a search of minutes with the sets found until then, in order.
        limited = quasi_cliques(edges, gamma, min_size=min_size, time_limit=0.5)
        self.assertGreater(len(limited), 0)
        self.assertEqual(limited, quasi_cliques(edges, gamma, min_size=min_size,
                                                       max_results=len(limited)))

    def test_the_search_runs_with_the_gil_released(self):
        edges, gamma, min_size = SILENT
        ticks = []
        stop = threading.Event()

        def tick():
            while not stop.is_set():
                ticks.append(1)
                time.sleep(0.01)

        ticker = threading.Thread(target=tick)
        ticker.start()
        try:
            quasi_cliques(edges, gamma, min_size=min_size, time_limit=1.0)
        finally:
            stop.set()
            ticker.join()
        self.assertGreater(len(ticks), 20)


# Runs in a child interpreter: a long search, stopped by SIGINT from a timer of its own or from
# the parent; prints how it ended.
CHILD = textwrap.dedent("""
    import os, signal, sys, threading, time
    import korvex
    sys.path.insert(0, {tests!r})
    from test_iteration import PRODUCTIVE, SILENT, quasi_cliques, iter_quasi_cliques
    edges, gamma, min_size = {graph}
    if {self_signal}:
        threading.Timer(0.5, os.kill, (os.getpid(), signal.SIGINT)).start()
    print("started", flush=True)
    start = time.monotonic()
    try:
        if {iterate}:
            for s in iter_quasi_cliques(edges, gamma, min_size=min_size):
                pass
        else:
            quasi_cliques(edges, gamma, min_size=min_size)
    except KeyboardInterrupt:
        print("interrupted", flush=True)
        sys.exit(0)
    print("finished", flush=True)
""")


class Interrupt(unittest.TestCase):
    def run_child(self, graph, iterate, self_signal):
        code = CHILD.format(tests=os.path.dirname(os.path.abspath(__file__)), graph=graph,
                            iterate=iterate, self_signal=self_signal)
        child = subprocess.Popen([sys.executable, "-c", code], stdout=subprocess.PIPE, text=True)
        try:
            self.assertEqual(child.stdout.readline(), "started\n")
            if not self_signal:
                time.sleep(0.5)
                child.send_signal(signal.SIGINT)
            # The searches take minutes; stopped, the child ends at once. The generous bound
            # only keeps a search that ignores the signal from hanging the suite.
            out, _ = child.communicate(timeout=60)
        finally:
            child.kill()
            child.wait()
        return child.returncode, out

    def test_sigint_stops_a_long_search_with_keyboard_interrupt(self):
        for graph in ("SILENT", "PRODUCTIVE"):
            for iterate in (False, True):
                for self_signal in (True, False):
                    with self.subTest(graph=graph, iterate=iterate, self_signal=self_signal):
                        status, out = self.run_child(graph, iterate, self_signal)
                        self.assertEqual((status, out), (0, "interrupted\n"))


if __name__ == "__main__":
    unittest.main()
