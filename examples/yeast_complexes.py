#!/usr/bin/python3
"""Protein complexes around named yeast proteins, from Python.

Finds the dense groups around the bundled example's query proteins (or the ORF names given on
the command line) in the yeast co-complex network of Collins et al. 2007, and compares each group
with the curated complexes of CYC2008: a group matches a complex when their overlap score
|G & C|^2 / (|G| |C|) is at least 0.25, the usual threshold of complex-prediction studies.

    PYTHONPATH=build/release/python examples/yeast_complexes.py [ORF ...]

Settings: GAMMA (0.9), MU (0.04: groups of up to 25 proteins around one query protein),
MIN_SIZE (5) in the environment; the reference complexes are read from ../shared/data.
"""

import os
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
top = os.path.dirname(here)
try:
    import korvex
except ImportError:
    # Not installed: the module of the build tree.
    sys.path.insert(0, os.path.join(os.environ.get("KORVEX_BUILD_DIR", os.path.join(top, "build/release")),
                                    "python"))
    import korvex

MATCH = 0.25


def read_network():
    path = os.path.join(here, "yeast-collins2007", "edges_weighted.txt")
    with open(path) as lines:
        # (protein, protein, weight): korvex ignores the third element.
        return [tuple(line.split()) for line in lines if line.strip()]


def read_queries(arguments):
    if arguments:
        return arguments, {}
    names = {}
    with open(os.path.join(here, "yeast-collins2007", "queries.txt")) as lines:
        for line in lines:
            entry, _, note = line.partition("#")
            if entry.strip():
                names[entry.strip()] = note.split()[0]
    return list(names), names


def read_complexes():
    data = os.environ.get("KORVEX_DATA", os.path.join(top, "..", "shared", "data"))
    path = os.path.join(data, "complexes-cyc2008", "complexes.txt")
    if not os.path.exists(path):
        sys.exit(f"The reference complexes {path} are absent (the shared data folder "
                 f"{data} is needed for the comparison)")
    with open(path) as lines:
        return [frozenset(line.split()) for line in lines if line.strip()]


def overlap(group, complex_):
    common = len(group & complex_)
    return common * common / (len(group) * len(complex_))


def main():
    gamma = float(os.environ.get("GAMMA", "0.9"))
    mu = float(os.environ.get("MU", "0.04"))
    min_size = int(os.environ.get("MIN_SIZE", "5"))
    edges = read_network()
    queries, genes = read_queries(sys.argv[1:])
    complexes = read_complexes()

    start = time.monotonic()
    try:
        groups = korvex.quasi_cliques(edges, gamma, mu, queries=queries, min_size=min_size)
    except (KeyError, ValueError) as error:
        sys.exit(f"korvex: {error.args[0]}")
    seconds = time.monotonic() - start
    print(f"korvex: {len(groups)} groups of at least {min_size} proteins at gamma {gamma}, "
          f"mu {mu}, around {len(queries)} proteins ({seconds:.2f} s)")
    print(f"{'group':>5}  {'seed':<16} {'size':>4}  best CYC2008 complex (overlap score)")
    matched = 0
    matched_complexes = set()
    for number, group in enumerate(groups, 1):
        members = frozenset(group)
        best = max(range(len(complexes)), key=lambda c: overlap(members, complexes[c]))
        score = overlap(members, complexes[best])
        if score >= MATCH:
            matched += 1
            matched_complexes.add(best)
        seed = group[0] + (f" {genes[group[0]]}" if group[0] in genes else "")
        print(f"{number:>5}  {seed:<16} {len(group):>4}  #{best + 1} of {len(complexes[best])} "
              f"proteins ({score:.2f}){'' if score >= MATCH else '  no match'}")
    print(f"{matched} of {len(groups)} groups match a known complex (overlap score >= {MATCH}); "
          f"{len(matched_complexes)} distinct complexes matched")
    # A check of korvex's own promise: no group is contained in another.
    print(f"groups contained in another: {len(korvex.contained(groups))}")


if __name__ == "__main__":
    main()
