"""The graph exports read back with networkx: --format graphml (networkx.read_graphml) and
--format cytoscape-json (networkx.cytoscape_graph) hold the union of the groups' induced
subgraphs with each vertex's name, query flag and groups and each edge's groups; --edges holds a
line per inner edge of every group; on threads and under MPI the same files as on one."""

import json
import os
import subprocess
import tempfile
import unittest

import networkx as nx

from report_test_support import (PROGRAM, example_graph, example_queries, inner_edges,
                                 read_edges, read_tsv_groups, run_korvex)

MPIRUN = os.environ.get("KORVEX_MPIRUN")
MPIRUN_LOCAL = os.environ.get("KORVEX_MPIRUN_LOCAL")


def expected_graph(groups, edges, queries):
    """The union of the groups' induced subgraphs as networkx builds it from the groups."""
    graph = nx.Graph()
    for group in groups:
        for member in group["members"]:
            graph.add_node(member)
            graph.nodes[member].setdefault("groups", []).append(group["number"])
            graph.nodes[member]["query"] = member in queries
        for u, v in inner_edges(group["members"], edges):
            graph.add_edge(u, v)
            graph.edges[u, v].setdefault("groups", []).append(group["number"])
    return graph


class Exports(unittest.TestCase):
    def setUp(self):
        self.work = self.enterContext(tempfile.TemporaryDirectory(prefix="korvex-export-test-"))

    def path(self, name):
        return os.path.join(self.work, name)

    def read(self, name):
        with open(self.path(name), encoding="utf-8") as text:
            return text.read()

    def korvex(self, *arguments, launcher=()):
        run = subprocess.run([*launcher, PROGRAM, *arguments], capture_output=True, text=True,
                             check=False)
        self.assertEqual(run.returncode, 0, run.stderr)
        return run

    def check_exports(self, graph_file, arguments, queries, label):
        """Runs korvex on graph_file in every export and compares them with its TSV groups."""
        self.korvex(*arguments, "--format", "tsv", "-o", self.path("g.tsv"), "--edges",
                    self.path("g.edges"), graph_file)
        groups = read_tsv_groups(self.path("g.tsv"))
        edges = read_edges(graph_file)
        expected = expected_graph(groups, edges, queries)
        self.korvex(*arguments, "--format", "graphml", "-o", self.path("g.graphml"), graph_file)
        self.korvex(*arguments, "--format", "cytoscape-json", "-o", self.path("g.json"),
                    graph_file)
        graphml = nx.read_graphml(self.path("g.graphml"))
        with open(self.path("g.json"), encoding="utf-8") as text:
            cytoscape = nx.cytoscape_graph(json.load(text))
        for name, graph, groups_of in (
                ("graphml", graphml, lambda d: [int(k) for k in d["groups"].split(",")]),
                ("cytoscape-json", cytoscape, lambda d: d["groups"])):
            self.assertEqual(set(graph.nodes), set(expected.nodes), f"{label}: {name}")
            self.assertEqual({frozenset(e) for e in graph.edges},
                             {frozenset(e) for e in expected.edges}, f"{label}: {name}")
            for node, data in graph.nodes(data=True):
                self.assertEqual(data["name"], node, f"{label}: {name}")
                self.assertEqual(bool(data["query"]), expected.nodes[node]["query"], node)
                self.assertEqual(groups_of(data), expected.nodes[node]["groups"], node)
            for u, v, data in graph.edges(data=True):
                self.assertEqual(groups_of(data), expected.edges[u, v]["groups"], (u, v))
        with open(self.path("g.edges"), encoding="utf-8") as lines:
            self.assertEqual(next(lines), "group\tu\tv\n")
            listed = [line.rstrip("\n").split("\t") for line in lines]
        self.assertEqual(listed, [[str(g["number"]), u, v] for g in groups
                                  for u, v in inner_edges(g["members"], edges)], label)
        return groups

    def test_bundled_example(self):
        queries_file = example_queries(self.work)
        with open(queries_file) as lines:
            queries = {line.strip() for line in lines}
        arguments = ["-g", "0.9", "-m", "0.04", "--min-size", "5", "--query-file", queries_file]
        groups = self.check_exports(example_graph(), arguments, queries, "example")
        self.assertEqual(len(groups), 81)
        self.check_exports(example_graph(), arguments + ["--engine", "classic", "--threads", "3"],
                           queries, "example, classic search on threads")

    def test_names_that_need_escaping_and_a_numbered_graph(self):
        names = ['a"b', "it's", "<b>", "</script>", "x&y", "Grüße", "名前", "--"]
        path = self.path("names.txt")
        with open(path, "w", encoding="utf-8") as out:
            for part in (names[:4], names[4:]):
                out.writelines(f"{u}\t{v}\n" for i, u in enumerate(part) for v in part[i + 1:])
            out.write(f"{names[0]}\t{names[4]}\n")
        self.check_exports(path, ["--all", "-g", "1", "--input-format", "edges", "--header", "no"],
                           set(names), "names")
        numbered = self.path("numbered.txt")
        with open(numbered, "w") as out:
            out.write("5 6\n0 1\n1 2\n2 0\n2 3\n3 4\n4 2\n")
        with open(self.path("numbered-edges.txt"), "w") as out:
            out.write("0 1\n1 2\n2 0\n2 3\n3 4\n4 2\n")
        self.korvex("-g", "1", "-m", "0.3", "-q", "2", "--format", "graphml", "-o",
                    self.path("n.graphml"), numbered)
        graph = nx.read_graphml(self.path("n.graphml"))
        self.assertEqual(set(graph.nodes), {"0", "1", "2", "3", "4"})
        self.assertEqual(graph.nodes["2"]["groups"], "1,2")
        self.assertTrue(graph.nodes["2"]["query"])
        self.assertFalse(graph.nodes["0"]["query"])

    def test_refusals_before_the_search_leave_earlier_files_as_they_were(self):
        earlier = self.path("earlier.txt")
        with open(earlier, "w") as out:
            out.write("kept\n")
        common = ["-g", "0.9", "-m", "0.04", "--query", "YGR274C", example_graph()]
        cases = [
            (["--report", self.path("missing-folder/r.html")],
             f'Unable to open report file "{self.path("missing-folder/r.html")}" for writing: '
             "No such file or directory\n"),
            (["--report", self.work],
             f'Unable to open report file "{self.work}" for writing: Is a directory\n'),
            (["--edges", self.path("missing-folder/e.tsv")],
             f'Unable to open edge lines file "{self.path("missing-folder/e.tsv")}" for writing: '
             "No such file or directory\n"),
            (["--report", earlier],
             f'Report file "{earlier}" is the same file as the output file "{earlier}"'),
            (["--edges", example_graph()], "Edge lines file"),
        ]
        for extra, message in cases:
            run = run_korvex("-o", earlier, *extra, *common)
            self.assertEqual(run.returncode, 1, extra)
            self.assertIn(message, run.stderr, extra)
            self.assertEqual(self.read("earlier.txt"), "kept\n", extra)

    @unittest.skipUnless(MPIRUN, "korvex is built without MPI")
    def test_under_mpi_process_zero_writes_the_same_files(self):
        queries_file = example_queries(self.work)
        arguments = ["-g", "0.9", "-m", "0.04", "--min-size", "5", "--query-file", queries_file,
                     "--threads", "2"]
        outputs = {}
        for name, launcher in (("one", ()), ("mpi", (MPIRUN_LOCAL, MPIRUN, "2"))):
            self.korvex(*arguments, "--format", "graphml", "-o", self.path(name + ".graphml"),
                        "--report", self.path(name + ".html"), "--edges",
                        self.path(name + ".edges"), example_graph(), launcher=launcher)
            outputs[name] = [self.read(name + ".graphml"), self.read(name + ".edges"),
                             self.read(name + ".html").split('"seconds","')[0]]
        self.assertEqual(outputs["mpi"], outputs["one"])


if __name__ == "__main__":
    unittest.main()
