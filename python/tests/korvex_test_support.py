"""Helpers of the module's tests: runs of the korvex command line on the same graph, the shared
data folder, and whether the suite runs under the sanitizers."""

import os
import subprocess
import tempfile
import unittest

PROGRAM = os.environ.get("KORVEX_PROGRAM", "korvex")
DATA = os.environ.get("KORVEX_DATA", os.path.join(os.path.dirname(__file__), "../../../shared/data"))
EXAMPLES = os.environ.get("KORVEX_EXAMPLES", os.path.join(os.path.dirname(__file__), "../../examples"))
SANITIZED = os.environ.get("KORVEX_SANITIZED") == "1"


def on_classic(function):
    """function (quasi_cliques or iter_quasi_cliques) on the classic search, with mu 1.0 where
    query vertices are given without a mu: the sets and the order of the classic command line,
    which these tests compare with."""
    def call(*args, **kwargs):
        if len(args) < 3 and "mu" not in kwargs and kwargs.get("queries") is not None:
            kwargs["mu"] = 1.0
        return function(*args, engine="classic", **kwargs)
    call.__name__ = function.__name__
    return call


def numbered(edges):
    """The numbering of the labels of edges in order of first appearance (ranlo's numbering), as
    (labels, numbered edges)."""
    number = {}
    labels = []
    result = []
    for u, v, *_ in edges:
        for label in (u, v):
            if label not in number:
                number[label] = len(labels)
                labels.append(label)
        result.append((number[u], number[v]))
    return labels, result


def command_line_sets(num_vertices, edges, gamma, mu, queries, min_size=None):
    """The sets that the korvex command line writes for the numbered graph, in file order, each
    a list of vertex numbers."""
    with tempfile.TemporaryDirectory() as work:
        graph = os.path.join(work, "graph.txt")
        with open(graph, "w") as out:
            out.write(f"{num_vertices} {len(edges)}\n")
            out.writelines(f"{u} {v}\n" for u, v in edges)
        query_file = os.path.join(work, "queries.txt")
        with open(query_file, "w") as out:
            out.write(f"{len(queries)}\n")
            out.writelines(f"{q}\n" for q in queries)
        output = os.path.join(work, "out.txt")
        arguments = [PROGRAM, graph, repr(float(gamma)), repr(float(mu)), query_file, output]
        if min_size is not None:
            arguments.append(str(min_size))
        subprocess.run(arguments, check=True, stdout=subprocess.DEVNULL)
        with open(output) as lines:
            return [[int(v) for v in line.split()] for line in lines]


def data_file(*parts):
    """The path of a file of the shared data folder; skips the test when the folder is absent."""
    if not os.path.isdir(DATA):
        raise unittest.SkipTest(f"the shared data folder {DATA} is absent")
    return os.path.join(DATA, *parts)


def read_edges(path):
    """The (u, v) pairs of a labelled edge list (first two columns of each line)."""
    with open(path) as lines:
        return [tuple(line.split()[:2]) for line in lines if line.strip()]
