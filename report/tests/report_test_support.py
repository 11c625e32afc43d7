"""Helpers of the report's tests: runs of korvex with the report and the exports, the groups read
back from its TSV output, the inner edges of a group, and headless Chromium opening a page."""

import html
import json
import os
import re
import shutil
import subprocess
import tempfile

PROGRAM = os.environ.get("KORVEX_PROGRAM", "korvex")
EXAMPLES = os.environ.get("KORVEX_EXAMPLES", os.path.join(os.path.dirname(__file__), "../../examples"))
CHROMIUM = os.environ.get("KORVEX_CHROMIUM", "/usr/bin/chromium")
# Screenshots are kept beside CTest's log (Testing/Temporary of the build folder).
SCREENSHOTS = os.environ.get("KORVEX_SCREENSHOTS", tempfile.gettempdir())


def example_graph():
    return os.path.join(EXAMPLES, "yeast-collins2007", "edges_weighted.txt")


def example_queries(work):
    """The bundled example's query proteins, one per line, in a file of work."""
    path = os.path.join(work, "queries.txt")
    with open(os.path.join(EXAMPLES, "yeast-collins2007", "queries.txt")) as lines, \
            open(path, "w") as out:
        out.writelines(line.split()[0] + "\n" for line in lines if line.strip())
    return path


def run_korvex(*arguments):
    """Runs korvex with arguments; returns the completed process (output and errors as text)."""
    return subprocess.run([PROGRAM, *arguments], capture_output=True, text=True, check=False)


def read_edges(path):
    """The set of edges {u, v} (frozensets, no self-loops) of an edge list of names."""
    edges = set()
    with open(path, encoding="utf-8", errors="surrogateescape") as lines:
        for line in lines:
            words = line.split()
            if len(words) >= 2 and not line.startswith(("#", "%")) and words[0] != words[1]:
                edges.add(frozenset(words[:2]))
    return edges


def read_tsv_groups(path):
    """The groups of a --format tsv output: a list of dicts with number, size, query, members."""
    groups = []
    with open(path, encoding="utf-8") as lines:
        header = next(lines).rstrip("\n").split("\t")
        assert header == ["group", "size", "density", "query", "members"], header
        for line in lines:
            number, size, _, query, members = line.rstrip("\n").split("\t")
            groups.append({"number": int(number), "size": int(size), "query": query.split(),
                           "members": members.split()})
    return groups


def inner_edges(members, edges):
    """The edges of the graph (a set of frozensets) inside members."""
    return [(u, v) for i, u in enumerate(members) for v in members[i + 1:]
            if frozenset((u, v)) in edges]


def chromium_arguments(work):
    if not os.path.exists(CHROMIUM):
        raise AssertionError(f"{CHROMIUM} is missing: install the Debian package chromium "
                             "(scripts/install-packages.sh)")
    return [CHROMIUM, "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
            "--disable-extensions", f"--user-data-dir={os.path.join(work, 'profile')}",
            "--window-size=1400,1000", "--virtual-time-budget=20000",
            "--enable-logging=stderr", "--v=0"]


def open_page(page, fragment="check", screenshot=None):
    """Opens page in headless Chromium at #fragment; returns (its DOM after the scripts ran, the
    browser's log). With screenshot, also saves a picture of the page at #select=1 there."""
    work = tempfile.mkdtemp(prefix="korvex-chromium-")
    try:
        url = "file://" + os.path.abspath(page) + "#" + fragment
        dump = subprocess.run(chromium_arguments(work) + ["--dump-dom", url], capture_output=True,
                              text=True, timeout=120, check=False)
        if screenshot is not None:
            picture = subprocess.run(
                chromium_arguments(work) + [f"--screenshot={screenshot}",
                                            "file://" + os.path.abspath(page) + "#select=1"],
                capture_output=True, text=True, timeout=120, check=False)
            assert os.path.getsize(screenshot) > 0, picture.stderr
            print(f"screenshot: {screenshot}")
        return dump.stdout, dump.stderr
    finally:
        shutil.rmtree(work, ignore_errors=True)


def page_findings(dom):
    """What the page's self-check wrote into its korvex-check element."""
    found = re.search(r'<pre id="korvex-check"[^>]*>(.*?)</pre>', dom, re.S)
    assert found is not None and found.group(1), "the page wrote no findings:\n" + dom[-2000:]
    return json.loads(html.unescape(found.group(1)))


def console_errors(log):
    """The script errors and console errors in Chromium's log."""
    return [line for line in log.splitlines()
            if "CONSOLE" in line and ("Uncaught" in line or "rror" in line)]


def listed_member_cells(dom):
    """The text of the members cells of the table rows in the DOM."""
    return [html.unescape(cell) for cell in re.findall(r'<td class="members">(.*?)</td>', dom, re.S)]
