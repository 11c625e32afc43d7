"""The module runs the fast search by default with the named command line's defaults and
refusals, says whether a run was complete, refuses unknown keywords and out-of-range ints by
name, and warns when sets reach mu's size cap."""

import os
import subprocess
import tempfile
import unittest
import warnings

import korvex
from korvex_test_support import PROGRAM, EXAMPLES, data_file

TRIANGLE_WITH_PENDANT = [(0, 1), (0, 2), (1, 2), (2, 3)]
K6 = [(u, v) for u in range(6) for v in range(u + 1, 6)]


def named_command_line(path, arguments):
    """The sets that the named command line writes for the graph file, in order."""
    run = subprocess.run([PROGRAM, *arguments, "--quiet", "--format", "numbers", path],
                         check=True, capture_output=True, text=True)
    return [[int(v) for v in line.split()] for line in run.stdout.splitlines()]


class Defaults(unittest.TestCase):
    def test_sets_come_in_the_command_lines_order_for_each_engine(self):
        bundled = os.path.join(EXAMPLES, "yeast-collins2007", "edges_weighted.txt")
        proteins = ["YDL140C", "YFR004W", "YER022W"]
        with tempfile.TemporaryDirectory() as work:
            numbered = os.path.join(work, "graph.txt")
            with open(numbered, "w") as out:
                out.write("4 4\n0 1\n0 2\n1 2\n2 3\n")
            for engine in ("fast", "classic"):
                with self.subTest(engine=engine):
                    self.assertEqual(
                        korvex.quasi_cliques(numbered, 0.5, engine=engine),
                        named_command_line(numbered, ["--engine", engine, "-g", "0.5", "--all"]))
                    run = subprocess.run(
                        [PROGRAM, "--engine", engine, "-g", "0.9", "-m", "0.04", "--min-size", "5",
                         *[w for p in proteins for w in ("-q", p)], "--quiet", bundled],
                        check=True, capture_output=True, text=True)
                    expected = [line.split() for line in run.stdout.splitlines()]
                    self.assertGreater(len(expected), 10)
                    self.assertEqual(korvex.quasi_cliques(bundled, 0.9, 0.04, proteins, 5,
                                                          engine=engine), expected)
        self.assertEqual(korvex.quasi_cliques(TRIANGLE_WITH_PENDANT, 1.0),
                         korvex.quasi_cliques(TRIANGLE_WITH_PENDANT, 1.0, engine="fast"))

    def test_query_vertices_need_mu_and_every_vertex_does_not(self):
        with self.assertRaises(ValueError) as raised:
            korvex.quasi_cliques(TRIANGLE_WITH_PENDANT, 1.0, queries=[0])
        self.assertEqual(str(raised.exception),
                         "mu is required unless queries is None: the least share of query vertices "
                         "in a group, above 0 and at most 1")
        self.assertEqual(sorted(map(sorted, korvex.quasi_cliques(TRIANGLE_WITH_PENDANT, 1.0))),
                         [[0, 1, 2], [2, 3]])

    def test_unknown_keywords_and_bad_calls_raise_type_error_by_name(self):
        cases = [
            (dict(minsize=5), "got an unexpected keyword argument 'minsize'; did you mean "
                              "'min_size'?"),
            (dict(time_limt=1), "got an unexpected keyword argument 'time_limt'; did you mean "
                                "'time_limit'?"),
            (dict(engin="fast"), "got an unexpected keyword argument 'engin'; did you mean "
                                 "'engine'?"),
            (dict(colour=1), "got an unexpected keyword argument 'colour'"),
            (dict(graph=TRIANGLE_WITH_PENDANT), "got multiple values for argument 'graph'"),
        ]
        for function in (korvex.quasi_cliques, korvex.iter_quasi_cliques):
            for arguments, message in cases:
                with self.subTest(function=function.__name__, arguments=arguments):
                    with self.assertRaises(TypeError) as raised:
                        function(TRIANGLE_WITH_PENDANT, 1.0, **arguments)
                    self.assertEqual(str(raised.exception), function.__name__ + "() " + message)
            with self.assertRaisesRegex(TypeError, r"missing required argument: 'gamma'"):
                function(TRIANGLE_WITH_PENDANT)
        with self.assertRaisesRegex(ValueError, "engine must be \"fast\" or \"classic\""):
            korvex.quasi_cliques(TRIANGLE_WITH_PENDANT, 1.0, engine="quick")

    def test_every_out_of_range_int_raises_value_error(self):
        for name in ("min_size", "max_results", "threads"):
            for value in (2**64, 2**63, -2**70):
                with self.subTest(name=name, value=value):
                    with self.assertRaises(ValueError) as raised:
                        korvex.quasi_cliques(TRIANGLE_WITH_PENDANT, 1.0, **{name: value})
                    self.assertIn(name + " must be", str(raised.exception))

    def test_the_result_says_whether_the_run_was_complete(self):
        for engine in ("fast", "classic"):
            with self.subTest(engine=engine):
                with warnings.catch_warnings(record=True) as caught:
                    warnings.simplefilter("always")
                    whole = korvex.quasi_cliques(K6, 0.5, engine=engine)
                    first = korvex.quasi_cliques(K6, 0.5, max_results=1, engine=engine)
                self.assertIsInstance(whole, list)
                self.assertEqual((whole.complete, whole.stop_reason), (True, None))
                self.assertEqual((first, first.complete, first.stop_reason),
                                 (whole[:1], False, "max_results"))
                self.assertEqual([str(w.message) for w in caught],
                                 ["max_results=1 stopped the search: the sets are the first of "
                                  "the complete run, not all of them"])
                sets = korvex.iter_quasi_cliques(K6, 0.5, max_results=1, engine=engine)
                self.assertIsNone(sets.stop_reason)
                with warnings.catch_warnings():
                    warnings.simplefilter("ignore")
                    self.assertEqual(list(sets), whole[:1])
                self.assertEqual((sets.complete, sets.stop_reason), (False, "max_results"))

    def test_a_time_limit_on_the_fast_search_returns_an_incomplete_result(self):
        graph = data_file("planted-mid", "graph.txt")
        with warnings.catch_warnings(record=True) as caught:
            warnings.simplefilter("always")
            found = korvex.quasi_cliques(graph, 0.9, min_size=10, time_limit=0.2)
        self.assertEqual((found.complete, found.stop_reason), (False, "time_limit"))
        self.assertEqual(len(caught), 1)
        self.assertRegex(str(caught[0].message), r"^time_limit=0.2 stopped the search after \d+ "
                                                 r"sets: the result is not complete$")

    def test_sets_at_mus_size_cap_are_warned_of(self):
        with warnings.catch_warnings(record=True) as caught:
            warnings.simplefilter("always")
            capped = korvex.quasi_cliques(K6, 1.0, mu=0.25, queries=[0])
            whole = korvex.quasi_cliques(K6, 1.0, mu=0.0625, queries=[0])
        self.assertEqual((len(capped), whole), (10, [[0, 1, 2, 3, 4, 5]]))
        self.assertEqual([str(w.message) for w in caught],
                         ["10 of 10 groups have 4 members, the most mu 0.25 allows with one query "
                          "vertex: they are parts of larger groups; a smaller mu, such as 0.0625 "
                          "(up to 16), finds those groups whole"])
        self.assertIs(caught[0].category, UserWarning)

    def test_version_is_the_command_lines(self):
        run = subprocess.run([PROGRAM, "--version"], check=True, capture_output=True, text=True)
        self.assertEqual("korvex " + korvex.__version__ + "\n", run.stdout)


class DataFrames(unittest.TestCase):
    def setUp(self):
        try:
            import pandas
        except ImportError:
            self.skipTest("pandas is not installed")
        self.pandas = pandas

    def test_source_and_target_name_the_columns_and_missing_values_are_refused(self):
        table = self.pandas.DataFrame({"weight": [1, 2, 3], "a": ["x", "y", "x"],
                                       "b": ["y", "z", "z"]})
        self.assertEqual(sorted(map(sorted, korvex.quasi_cliques(table, 1.0, source="a",
                                                                 target="b"))),
                         [["x", "y", "z"]])
        holed = self.pandas.DataFrame({"a": ["x", "y", "x"], "b": ["y", None, "z"]})
        with self.assertRaises(ValueError) as raised:
            korvex.quasi_cliques(holed, 1.0)
        self.assertEqual(str(raised.exception), "Row 1 of the edge table has no value in column "
                                                "'b' (None): every edge needs both ends")
        with self.assertRaisesRegex(ValueError, "has no column 'c'"):
            korvex.quasi_cliques(table, 1.0, source="c", target="b")
        with self.assertRaisesRegex(TypeError, "source and target name the columns"):
            korvex.quasi_cliques(TRIANGLE_WITH_PENDANT, 1.0, source="a")


if __name__ == "__main__":
    unittest.main()
