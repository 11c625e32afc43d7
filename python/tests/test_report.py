"""korvex.to_networkx and korvex.report: the groups' induced subgraphs as an annotated networkx
graph, compared with networkx's own subgraphs; the page written from Python opened in headless
Chromium, where its own check finds every group and draws each as it is; and the refusals."""

import os
import sys
import tempfile
import unittest

import networkx as nx

import korvex

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "report", "tests"))
from report_test_support import SCREENSHOTS, console_errors, open_page, page_findings  # noqa: E402


class ToNetworkx(unittest.TestCase):
    def test_is_the_union_of_the_induced_subgraphs_with_their_groups(self):
        graph = nx.les_miserables_graph()
        queries = ["Valjean", "Javert", "Myriel"]
        groups = korvex.quasi_cliques(graph, gamma=0.8, mu=0.1, queries=queries, min_size=4)
        self.assertGreater(len(groups), 3)
        union = korvex.to_networkx(groups, graph, queries=queries)
        expected = nx.compose_all(graph.subgraph(group) for group in groups)
        self.assertEqual(set(union.nodes), set(expected.nodes))
        self.assertEqual({frozenset(e) for e in union.edges}, {frozenset(e) for e in expected.edges})
        for node, data in union.nodes(data=True):
            self.assertEqual(data["groups"], [i for i, g in enumerate(groups) if node in g])
            self.assertEqual(data["query"], node in queries)
            self.assertEqual(data["name"], node)
        for u, v, data in union.edges(data=True):
            self.assertEqual(data["groups"], [i for i, g in enumerate(groups) if u in g and v in g])

    def test_refusals(self):
        edges = [("a", "b"), ("b", "c")]
        with self.assertRaisesRegex(KeyError, "group 1 has a member that is not a vertex"):
            korvex.to_networkx([["a", "b"], ["z"]], edges)
        with self.assertRaisesRegex(ValueError, "group 0 lists a member twice"):
            korvex.to_networkx([["a", "a"]], edges)
        with self.assertRaises(TypeError):
            korvex.to_networkx(["ab"], edges)
        with self.assertRaisesRegex(OSError, "Unable to open report file"):
            korvex.report([["a", "b"]], edges, "/nonexistent-folder/groups.html")
        with self.assertRaisesRegex(ValueError, "limit must be a positive whole number"):
            korvex.report([["a", "b"]], edges, os.devnull, limit=0)


class Report(unittest.TestCase):
    @unittest.skipIf(os.environ.get("KORVEX_SANITIZED") == "1",
                     "Chromium does not run under the sanitizers' preloaded runtimes")
    def test_page_from_python_holds_and_draws_every_group(self):
        graph = nx.les_miserables_graph()
        queries = ["Valjean", "Javert"]
        groups = korvex.quasi_cliques(graph, gamma=0.8, mu=0.1, queries=queries, min_size=4)
        with tempfile.TemporaryDirectory() as work:
            page = os.path.join(work, "groups.html")
            self.assertEqual(korvex.report(groups, graph, page, queries=queries, mu=0.1,
                                           facts={"gamma": 0.8}), len(groups))
            dom, log = open_page(page, screenshot=os.path.join(SCREENSHOTS, "report-python.png"))
        found = page_findings(dom)
        self.assertEqual(found["errors"], [])
        self.assertEqual(console_errors(log), [])
        self.assertEqual((found["shown"], found["listed"], found["distinct"]),
                         (len(groups), len(groups), len(groups)))
        for drawn in found["groups"]:
            group = groups[drawn["number"] - 1]
            self.assertEqual(drawn["nodes"], len(group))
            self.assertEqual(drawn["edges"], graph.subgraph(group).number_of_edges())
        self.assertIn("gamma", dom)


if __name__ == "__main__":
    unittest.main()
