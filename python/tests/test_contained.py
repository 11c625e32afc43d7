"""korvex.contained gives tarnic's report on a list of sets: checked against tarnic itself and
against a brute-force check, with labels of any types."""

import os
import random
import re
import subprocess
import tempfile
import unittest

import korvex

TARNIC = os.environ.get("KORVEX_TARNIC", "tarnic")


def brute_force(sets):
    frozen = [frozenset(s) for s in sets]
    pairs = []
    for i, s in enumerate(frozen):
        containers = [j for j, t in enumerate(frozen) if j != i and s <= t]
        if containers:
            pairs.append((i, containers[0]))
    return pairs


def tarnic_pairs(sets):
    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, "sets.txt")
        with open(path, "w") as out:
            out.writelines(" ".join(map(str, s)) + "\n" for s in sets)
        report = subprocess.run([TARNIC, path], check=True, capture_output=True, text=True).stdout
    return [(int(i) - 1, int(j) - 1)
            for i, j in re.findall(r"Mu, gamma-quasi-clique #(\d+) is a subset of #(\d+)", report)]


class Contained(unittest.TestCase):
    def test_random_families_equal_tarnic_and_brute_force(self):
        rng = random.Random(11)
        for instance in range(40):
            universe = rng.randint(1, 12)
            sets = [rng.sample(range(universe), rng.randint(1, universe))
                    for _ in range(rng.randint(1, 25))]
            expected = tarnic_pairs(sets)
            self.assertEqual(korvex.contained(sets), expected, f"instance {instance}: {sets}")
            self.assertEqual(expected, brute_force(sets))
            # The same family with labels of mixed types, as sets, tuples and generators.
            names = {v: rng.choice([f"p{v}", v + 0.25, (v,), frozenset([v])]) for v in range(universe)}
            mixed = [rng.choice([set, tuple, iter])(names[v] for v in s) for s in sets]
            self.assertEqual(korvex.contained(mixed), expected, f"instance {instance}")

    def test_edge_cases(self):
        cases = [
            ([], []),
            ([[1, 2]], []),
            ([[1, 2], [2, 1]], [(0, 1), (1, 0)]),  # equal sets contain each other
            ([[1, 1, 2], [1]], [(1, 0)]),         # a repeated member counts once
            ([[], [5]], [(0, 1)]),                # the empty set is in any other
            ([[]], []),
            ([["a"], ["b"], ["a", "b"], ["a"]], [(0, 2), (1, 2), (3, 0)]),
        ]
        for sets, expected in cases:
            with self.subTest(sets=sets):
                self.assertEqual(korvex.contained(sets), expected)

    def test_maximal_quasi_cliques_contain_none_of_each_other(self):
        folder = os.path.join(os.environ.get("KORVEX_EXAMPLES", "../../examples"), "yeast-collins2007")
        with open(os.path.join(folder, "edges_weighted.txt")) as lines:
            edges = [tuple(line.split()[:2]) for line in lines]
        with open(os.path.join(folder, "queries.txt")) as lines:
            proteins = [line.split()[0] for line in lines]
        sets = korvex.quasi_cliques(edges, 0.9, 0.04, proteins, min_size=5)
        self.assertGreater(len(sets), 50)
        self.assertEqual(korvex.contained(sets), [])
        part = sets[3][:2]
        lowest = min(j for j, s in enumerate(sets) if set(part) <= set(s))
        self.assertEqual(korvex.contained(sets + [part]), [(len(sets), lowest)])

    def test_bad_sets_raise_type_error(self):
        for sets in (5, [5], [[["unhashable"]]]):
            with self.subTest(sets=sets), self.assertRaises(TypeError):
                korvex.contained(sets)


if __name__ == "__main__":
    unittest.main()
