"""The HTML report in a real browser: headless Chromium opens reports of the bundled example, of
2,000 groups, of no group and of names with quotes, '<', '&' and non-ASCII letters; the page's own
check (address #check) pages through the table, selects groups and counts what it draws, and these
tests compare what it found with the groups korvex wrote and the graph's edges."""

import os
import tempfile
import unittest

from report_test_support import (SCREENSHOTS, console_errors, example_graph, example_queries,
                                 inner_edges, listed_member_cells, open_page, page_findings,
                                 read_edges, read_tsv_groups, run_korvex)


class ReportPages(unittest.TestCase):
    def setUp(self):
        self.work = self.enterContext(tempfile.TemporaryDirectory(prefix="korvex-report-test-"))

    def path(self, name):
        return os.path.join(self.work, name)

    def run_with_report(self, graph, *arguments, limit=None, name="groups"):
        """Runs korvex on graph with a TSV output and a report; returns (groups, report path)."""
        extra = ["--report-limit", str(limit)] if limit is not None else []
        run = run_korvex(*arguments, "--format", "tsv", "--output", self.path(name + ".tsv"),
                         "--report", self.path(name + ".html"), *extra, graph)
        self.assertEqual(run.returncode, 0, run.stderr)
        return read_tsv_groups(self.path(name + ".tsv")), self.path(name + ".html")

    def check_page(self, name, page, groups, edges, shown=None):
        """Opens page, and compares the page's findings with groups (and edges of the graph)."""
        dom, log = open_page(page, screenshot=os.path.join(SCREENSHOTS, f"report-{name}.png"))
        found = page_findings(dom)
        self.assertEqual(found["errors"], [], name)
        self.assertEqual(console_errors(log), [], name)
        shown = len(groups) if shown is None else shown
        self.assertEqual(found["total"], len(groups), name)
        self.assertEqual(found["shown"], shown, name)
        self.assertEqual(found["listed"], shown, f"{name}: rows over all pages")
        self.assertEqual(found["distinct"], shown, f"{name}: distinct groups over all pages")
        by_number = {group["number"]: group for group in groups}
        for drawn in found["groups"]:
            group = by_number[drawn["number"]]
            size = group["size"]
            inner = len(inner_edges(group["members"], edges))
            self.assertEqual(drawn["nodes"], size, f"{name}: group {drawn['number']}")
            self.assertEqual(drawn["edges"], inner, f"{name}: group {drawn['number']}")
            self.assertEqual(drawn["missing"], size * (size - 1) // 2 - inner, name)
        if shown > 0:
            self.assertTrue(found["sortedBySizeDown"] and found["largestFirst"], name)
            needle = found["filter"].lower()
            expected = [g["number"] for g in groups[:shown]
                        if any(needle in member.lower() for member in g["members"])]
            self.assertEqual(found["filtered"], expected, f"{name}: filter {found['filter']}")
            self.assertEqual(found["overviewNodes"], min(len(expected), 100), name)
        return found, dom

    def test_bundled_example(self):
        graph = example_graph()
        groups, page = self.run_with_report(graph, "-g", "0.9", "-m", "0.04", "--min-size", "5",
                                            "--query-file", example_queries(self.work))
        self.assertEqual(len(groups), 81)
        found, _ = self.check_page("example", page, groups, read_edges(graph))
        self.assertEqual(len(found["groups"]), 60)
        self.assertGreaterEqual(found["firstDrawMs"], 0)

    def chain_of_cliques(self, cliques):
        """cliques cliques of 4 vertices, each sharing a vertex with the next: every one a
        maximal clique, and the only ones of 3 or more vertices."""
        path = self.path("chain.txt")
        with open(path, "w") as out:
            for c in range(cliques):
                members = [f"v{3 * c + i}" for i in range(4)]
                out.writelines(f"{u} {v}\n" for i, u in enumerate(members) for v in members[i + 1:])
        return path

    def test_two_thousand_groups_and_the_limit(self):
        graph = self.chain_of_cliques(2000)
        groups, page = self.run_with_report(graph, "--all", "-g", "1", "--min-size", "3")
        self.assertEqual(len(groups), 2000)
        self.check_page("2000", page, groups, read_edges(graph))
        # Past the limit the page holds the first groups and says so.
        classic, limited = self.run_with_report(graph, "--all", "-g", "1", "--min-size", "3",
                                                "--engine", "classic", "--threads", "3",
                                                limit=150, name="limited")
        _, dom = self.check_page("limited", limited, classic, read_edges(graph), shown=150)
        self.assertIn("This report holds the first 150 of 2,000 groups (report limit 150).", dom)
        self.assertLess(os.path.getsize(limited), os.path.getsize(page))

    def test_no_group(self):
        graph = example_graph()
        groups, page = self.run_with_report(graph, "-g", "0.9", "-m", "0.04", "--min-size",
                                            "500", "--query", "YGR274C")
        self.assertEqual(groups, [])
        found, dom = self.check_page("empty", page, groups, set())
        self.assertEqual(found["groups"], [])
        self.assertIn("no groups", dom)

    def test_names_with_quotes_brackets_ampersands_and_letters_beyond_ascii(self):
        names = ['a"b', "it's", "<b>bold</b>", "</script>", "x&y", "Grüße", "名前", "<!--",
                 "back\\slash", "${x}"]
        path = self.path("names.txt")
        with open(path, "w", encoding="utf-8") as out:
            # A clique of the first five, one of the last five, joined by one edge.
            for part in (names[:5], names[5:]):
                out.writelines(f"{u}\t{v}\n" for i, u in enumerate(part) for v in part[i + 1:])
            out.write(f"{names[0]}\t{names[5]}\n")
        groups, page = self.run_with_report(path, "--all", "-g", "1", "--min-size", "2",
                                            "--input-format", "edges", "--header", "no")
        self.assertEqual(sorted(sorted(g["members"]) for g in groups),
                         sorted([sorted(names[:5]), sorted(names[5:]), sorted([names[0], names[5]])]))
        found, dom = self.check_page("names", page, groups, read_edges(path))
        # The table shows the names as they are: the last group's first member filtered.
        cells = listed_member_cells(dom)
        self.assertTrue(cells, dom[-2000:])
        needle = found["filter"].lower()
        for cell in cells:
            self.assertTrue(any(needle in name.lower() for name in cell.split()), cell)
            for name in cell.split():
                self.assertIn(name, names)


if __name__ == "__main__":
    unittest.main()
