"""The module's sets equal the command line's, in its order: on the bundled example, on random
graphs and on real graphs; and at gamma 1 they are networkx's maximal cliques."""

import gzip
import os
import random
import subprocess
import tempfile
import unittest

import networkx

try:
    import pandas  # Debian python3-pandas; the table form is tested where it is installed
except ImportError:
    pandas = None

import korvex
from korvex_test_support import (EXAMPLES, PROGRAM, SANITIZED, command_line_sets, data_file,
                                 numbered, read_edges, on_classic)


quasi_cliques = on_classic(korvex.quasi_cliques)
iter_quasi_cliques = on_classic(korvex.iter_quasi_cliques)



class CommandLineEquality(unittest.TestCase):
    def test_bundled_example_equals_the_command_line_through_ranlo(self):
        folder = os.path.join(EXAMPLES, "yeast-collins2007")
        with open(os.path.join(folder, "edges_weighted.txt")) as lines:
            weighted = [tuple(line.split()) for line in lines if line.strip()]
        with open(os.path.join(folder, "queries.txt")) as lines:
            proteins = [line.split()[0] for line in lines if line.strip()]
        labels, edges = numbered(weighted)
        expected = command_line_sets(len(labels), edges, 0.9, 0.04,
                                     [labels.index(p) for p in proteins], 5)
        self.assertGreater(len(expected), 0)
        found = quasi_cliques(weighted, 0.9, 0.04, queries=proteins, min_size=5)
        self.assertEqual(found, [[labels[v] for v in s] for s in expected])
        # The same network as a pandas table and as a networkx graph built from it.
        if pandas is not None:
            table = pandas.DataFrame(weighted, columns=["a", "b", "weight"])
            self.assertEqual(quasi_cliques(table, 0.9, 0.04, proteins, 5), found)
        # A networkx graph is numbered in node order and read in its own edge order.
        graph = networkx.Graph(e[:2] for e in weighted)
        nodes = list(graph.nodes)
        number = {label: v for v, label in enumerate(nodes)}
        expected = command_line_sets(len(nodes), [(number[u], number[v]) for u, v in graph.edges],
                                     0.9, 0.04, [number[p] for p in proteins], 5)
        self.assertEqual(quasi_cliques(graph, 0.9, 0.04, proteins, 5),
                         [[nodes[v] for v in s] for s in expected])

    def test_random_graphs_equal_the_command_line(self):
        rng = random.Random(16)
        for instance in range(60 if not SANITIZED else 15):
            n = rng.randint(1, 14)
            edges = [(rng.randrange(n), rng.randrange(n)) for _ in range(rng.randint(0, 3 * n))]
            # Labels of mixed types, numbered by first appearance like the command line's input.
            names = [rng.choice([v, f"v{v}", (v, "t"), float(v) + 0.5]) for v in range(n)]
            labelled = [(names[u], names[v]) for u, v in edges]
            labels, numbers = numbered(labelled)
            gamma = rng.choice([0.5, 0.6, 2 / 3, 0.75, 0.9, 1.0])
            mu = rng.choice([0.1, 0.25, 1 / 3, 0.5, 1.0])
            min_size = rng.randint(1, 4)
            if labels and rng.random() < 0.7:
                queries = [rng.randrange(len(labels)) for _ in range(rng.randint(0, len(labels) + 2))]
            else:
                queries = list(range(len(labels)))
            expected = command_line_sets(len(labels), numbers, gamma, mu, queries, min_size)
            found = quasi_cliques(labelled, gamma, mu, [labels[q] for q in queries],
                                         min_size)
            self.assertEqual(found, [[labels[v] for v in s] for s in expected],
                             f"instance {instance}: {labelled} gamma {gamma} mu {mu} "
                             f"queries {queries} min {min_size}")
            self.assertEqual(list(iter_quasi_cliques(labelled, gamma, mu,
                                                            [labels[q] for q in queries],
                                                            min_size)), found)

    def test_edge_list_files_equal_the_named_command_line(self):
        folder = os.path.join(EXAMPLES, "yeast-collins2007")
        path = os.path.join(folder, "edges_weighted.txt")
        with open(os.path.join(folder, "queries.txt")) as lines:
            proteins = [line.split()[0] for line in lines if line.strip()]
        with tempfile.TemporaryDirectory() as work:
            output = os.path.join(work, "groups.txt")
            # The module runs the classic search, so its lines are those of --engine classic.
            arguments = [PROGRAM, "--engine", "classic", "--gamma", "0.9", "--mu", "0.04",
                         "--min-size", "5", "--quiet", "--output", output]
            for protein in proteins:
                arguments += ["--query", protein]
            subprocess.run(arguments + [path], check=True)
            with open(output) as lines:
                expected = [line.split() for line in lines]
            self.assertEqual(quasi_cliques(path, 0.9, 0.04, proteins, 5), expected)
            # The same list gzip-compressed, in the SNAP style (comments, tabs, two columns).
            snap = os.path.join(work, "edges.txt.gz")
            with open(path) as lines, gzip.open(snap, "wt") as out:
                out.write("# yeast co-complex network\n# FromNodeId\tToNodeId\n")
                out.writelines("\t".join(line.split()[:2]) + "\n" for line in lines)
            self.assertEqual(quasi_cliques(snap, 0.9, 0.04, proteins, 5), expected)
            with self.assertRaisesRegex(KeyError, "the closest names are 'YDL140C'"):
                quasi_cliques(snap, 0.9, 0.04, ["YDL140"])

    def test_graph_file_path_gives_vertex_numbers(self):
        with tempfile.TemporaryDirectory() as work:
            path = os.path.join(work, "graph.txt")
            with open(path, "w") as out:
                out.write("5 4\n0 1\n0 2\n1 2\n2 3\n")  # vertex 4 is isolated
            expected = command_line_sets(5, [(0, 1), (0, 2), (1, 2), (2, 3)], 0.5, 0.5, [0, 4])
            self.assertEqual(quasi_cliques(path, 0.5, 0.5, [0, 4]), expected)
            self.assertEqual(quasi_cliques(os.fsencode(path), 1.0),
                             [[0, 1, 2], [2, 3], [4]])

    def test_networkx_nodes_without_edges_are_vertices(self):
        graph = networkx.Graph([("x", "y")])
        graph.add_node("alone")
        self.assertEqual(quasi_cliques(graph, 1.0), [["x", "y"], ["alone"]])
        multi = networkx.MultiGraph([(1, 2), (1, 2), (2, 2)])
        self.assertEqual(quasi_cliques(multi, 1.0), [[1, 2]])

    def test_labels_equal_as_dictionary_keys_are_one_vertex(self):
        # 1, 1.0 and True are one key in Python, and so one vertex, as in networkx.
        found = quasi_cliques([(1, "a"), (1.0, "b"), (True, "c")], 1.0)
        self.assertEqual(sorted(found, key=str), [[1, "a"], [1, "b"], [1, "c"]])


class RealGraphs(unittest.TestCase):
    def setUp(self):
        if SANITIZED:
            self.skipTest("the real graphs run in the Release build only")

    def assert_cliques_equal_networkx(self, folder):
        edges = read_edges(data_file(folder, "edges.txt"))
        graph = networkx.Graph(edges)
        cliques = {frozenset(c) for c in networkx.find_cliques(graph)}
        found = quasi_cliques(graph, 1.0)
        self.assertEqual(len(found), len(cliques), folder)
        self.assertEqual({frozenset(s) for s in found}, cliques, folder)

    def test_gamma_one_gives_the_maximal_cliques_of_networkx(self):
        for folder in ("snap-ca-GrQc", "snap-as20000102", "yeast-gavin2006"):
            with self.subTest(folder=folder):
                self.assert_cliques_equal_networkx(folder)

    def test_graph_file_equals_the_command_line_bytes(self):
        path = data_file("snap-ca-GrQc", "graph.txt")
        with tempfile.TemporaryDirectory() as work:
            queries = os.path.join(work, "q.txt")
            with open(queries, "w") as out:
                out.write("5241\n" + "".join(f"{v}\n" for v in range(5241)))
            output = os.path.join(work, "out.txt")
            subprocess.run([PROGRAM, path, "0.9", "0.5", queries, output, "10"], check=True,
                           stdout=subprocess.DEVNULL)
            with open(output) as lines:
                expected = lines.read()
        found = quasi_cliques(path, 0.9, 0.5, min_size=10)
        self.assertEqual("".join(" ".join(map(str, s)) + "\n" for s in found), expected)


if __name__ == "__main__":
    unittest.main()
