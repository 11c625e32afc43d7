"""Bad arguments raise the command line's messages as ValueError, unknown query labels KeyError,
and graphs of no known form TypeError; nothing is searched then."""

import gzip
import os
import subprocess
import sys
import tempfile
import unittest

import networkx

import korvex
from korvex_test_support import SANITIZED, on_classic

EDGES = [("a", "b"), ("b", "c"), ("a", "c")]


quasi_cliques = on_classic(korvex.quasi_cliques)
iter_quasi_cliques = on_classic(korvex.iter_quasi_cliques)



class Errors(unittest.TestCase):
    def test_parameters_out_of_range_raise_value_error_with_the_command_line_message(self):
        gamma = "Gamma must be between 0.5 and 1"
        mu = "Mu must be a positive real less than or equal to 1"
        cases = [
            (dict(gamma=0.49), gamma), (dict(gamma=1.01), gamma), (dict(gamma=float("nan")), gamma),
            (dict(gamma=1, mu=0), mu), (dict(gamma=1, mu=-0.5), mu), (dict(gamma=1, mu=1.5), mu),
            (dict(gamma=1, min_size=0), "min_size must be a positive whole number, not 0"),
            (dict(gamma=1, min_size=2.5), "min_size must be a positive whole number, not 2.5"),
            (dict(gamma=1, max_results=0), "max_results must be a positive whole number, not 0"),
            (dict(gamma=1, max_results=-1), "max_results must be a positive whole number, not -1"),
            (dict(gamma=1, time_limit=0), "time_limit must be a positive number of seconds, not 0"),
            (dict(gamma=1, time_limit=-2.5),
             "time_limit must be a positive number of seconds, not -2.5"),
            (dict(gamma=1, threads=0), "threads must be a positive whole number, not 0"),
            (dict(gamma=1, threads="2"), "threads must be a positive whole number, not '2'"),
        ]
        for arguments, message in cases:
            for function in (quasi_cliques, iter_quasi_cliques):
                with self.subTest(arguments=arguments, function=function.__name__):
                    with self.assertRaises(ValueError) as raised:
                        function(EDGES, **arguments)
                    self.assertEqual(str(raised.exception), message)

    def test_gamma_is_checked_before_mu_as_on_the_command_line(self):
        with self.assertRaisesRegex(ValueError, "^Gamma"):
            quasi_cliques(EDGES, 0.2, 7)

    def test_unknown_query_raises_key_error_naming_it(self):
        proteins = [("YDL140C", "YFR004W"), ("YFR004W", "YER022W"), ("YER022W", "YDL140C"), (1, 2)]
        cases = [
            (["YDL140C", "zz"], "Query vertex 'zz' is not a vertex of the graph"),
            ([("a",)], "Query vertex ('a',) is not a vertex of the graph"),
            ("YFR004", "Query vertex 'YFR004' is not a vertex of the graph; the closest names are "
                       "'YFR004W'"),
            (["YDL14OC"], "Query vertex 'YDL14OC' is not a vertex of the graph; the closest names "
                          "are 'YDL140C'"),
            ([1.5], "Query vertex 1.5 is not a vertex of the graph"),
        ]
        for queries, message in cases:
            with self.subTest(queries=queries):
                with self.assertRaises(KeyError) as raised:
                    iter_quasi_cliques(proteins, 1.0, queries=queries)
                self.assertEqual(raised.exception.args, (message,))
        with tempfile.TemporaryDirectory() as work:
            path = os.path.join(work, "g.txt")
            with open(path, "w") as out:
                out.write("3 1\n0 1\n")
            for query in (3, -1, "0", 1.0, 2**64):
                with self.subTest(query=query), self.assertRaises(KeyError):
                    quasi_cliques(path, 1.0, queries=[query])

    def test_graphs_of_no_known_form(self):
        with self.assertRaisesRegex(TypeError, "graph must be a networkx graph"):
            quasi_cliques(42, 1.0)
        with self.assertRaisesRegex(ValueError, r"^Edge 1 of the graph is \('b',\), not a \(u, v\) pair"):
            quasi_cliques([("a", "b"), ("b",)], 1.0)
        with self.assertRaisesRegex(ValueError, "Edge 0 of the graph is 'ab'"):
            quasi_cliques(["ab"], 1.0)
        with self.assertRaises(TypeError):  # an unhashable label
            quasi_cliques([(["a"], "b")], 1.0)
        with self.assertRaisesRegex(ValueError, "directed"):
            quasi_cliques(networkx.DiGraph(EDGES), 1.0)
        with self.assertRaisesRegex(TypeError, "gamma must be a number"):
            quasi_cliques(EDGES, "0.9")

    def test_graph_files_that_cannot_be_read(self):
        with self.assertRaises(FileNotFoundError):
            quasi_cliques("/nonexistent/graph.txt", 1.0)
        with tempfile.TemporaryDirectory() as work:
            path = os.path.join(work, "g.txt")
            with open(path, "w") as out:
                out.write("a b\nc d e f\n")
            with self.assertRaises(ValueError) as raised:
                quasi_cliques(path, 1.0)
            self.assertEqual(str(raised.exception), f'Line 2 of edge list "{path}" holds 4 columns: '
                             'an edge is two vertex names and an optional weight (--columns A,B or '
                             'A,B,W chooses the columns of a wider table)')
            with self.assertRaisesRegex(ValueError, "Is a directory"):
                quasi_cliques(work, 1.0)
            # Gzip data is read whole or refused: cut, or followed by bytes that are no member.
            whole = gzip.compress("".join(f"v{i} v{i + 1}\n" for i in range(3000)).encode())
            for data, reason in ((whole[:len(whole) // 2], "compressed data ends early"),
                                 (whole + b"junk", "trailing bytes after the compressed data")):
                path = os.path.join(work, "g.txt.gz")
                with open(path, "wb") as out:
                    out.write(data)
                with self.subTest(reason=reason), self.assertRaises(ValueError) as raised:
                    quasi_cliques(path, 1.0)
                self.assertEqual(str(raised.exception), f'Error reading "{path}": {reason}')
            with open(path, "wb") as out:
                out.write(whole + whole)
            self.assertEqual(len(quasi_cliques(path, 1.0)), 3000)
            # A compressed numbered file's header is checked against the memory limit before
            # anything is allocated (a process of its own under a 4 GB address-space limit; not
            # under the sanitizers, which reserve more).
            if not SANITIZED:
                with open(path, "wb") as out:
                    out.write(gzip.compress(b"999999999 0\n"))
                child = ("import resource, korvex\n"
                         "resource.setrlimit(resource.RLIMIT_AS, (4 << 30, resource.RLIM_INFINITY))\n"
                         "try:\n"
                         f"    korvex.quasi_cliques({path!r}, 1.0)\n"
                         "except ValueError as error:\n"
                         "    print(error)\n")
                run = subprocess.run([sys.executable, "-c", child], capture_output=True, text=True)
                self.assertEqual(run.stdout, f'Graph file "{path}" is too large: 999999999 vertices '
                                 'and 0 edges need 25000000079 bytes to be read, more than the '
                                 '4294967296 bytes this process may use\n', run.stderr)

    def test_skipped_records_are_python_warnings_not_printed_text(self):
        # A numbered file's records that name no vertex are skipped; each is one UserWarning with
        # the command line's text, and nothing reaches the process's standard error. (The bad
        # record lies past the first megabyte, which is all that the format's detection reads.)
        records = 300000
        with tempfile.TemporaryDirectory() as work:
            path = os.path.join(work, "g.txt")
            with open(path, "w") as out:
                out.write(f"3 {records + 2}\n" + "0 1\n" * records + "0 7\n1 2\n")
            child = ("import warnings, korvex\n"
                     "with warnings.catch_warnings(record=True) as caught:\n"
                     "    warnings.simplefilter('always')\n"
                     f"    sets = korvex.quasi_cliques({path!r}, 1.0, engine='classic')\n"
                     "print(sorted(sorted(s) for s in sets))\n"
                     "print([(w.category.__name__, str(w.message)) for w in caught])\n")
            run = subprocess.run([sys.executable, "-c", child], capture_output=True, text=True)
            self.assertEqual(run.stderr, "")
            self.assertEqual(run.stdout, "[[0, 1], [1, 2]]\n[('UserWarning', 'Edge "
                             f"{records + 1} has bad vertex 7')]\n")


if __name__ == "__main__":
    unittest.main()
