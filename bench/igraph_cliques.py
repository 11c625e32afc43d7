#!/usr/bin/python3
"""igraph's maximal-clique enumeration on a numbered graph file (first line: vertex and edge
counts; then one edge "u v" per line), for the gamma 1 rows of bench/fast.sh: prints the number of
maximal cliques with at least min vertices and the enumeration's wall time (reading excluded).
   bench/igraph_cliques.py graph.txt min"""
import sys
import time

import igraph


def main():
    path, least = sys.argv[1], int(sys.argv[2])
    with open(path) as f:
        n = int(f.readline().split()[0])
        edges = [tuple(map(int, line.split()[:2])) for line in f if line.strip()]
    g = igraph.Graph(n=n, edges=edges)
    g.simplify()
    start = time.perf_counter()
    cliques = g.maximal_cliques(min=least)
    print(len(cliques), f"{time.perf_counter() - start:.3f}")


if __name__ == "__main__":
    main()
