// The docstrings of the Python module korvex. Their examples run as doctests in the module's
// test suite, so they stay true.
#pragma once

namespace pykorvex {

// The definition that the other docstrings build on. Both bounds round up to whole vertices: at
// gamma = 0.75 a member of a set of five needs 0.75 * 4 = 3 neighbours in it, and at mu = 0.5 the
// set needs 2.5, so 3, query vertices. A set of one needs no neighbour, so a lone query vertex
// meets both bounds, and the default min_size=1 lets it through. The raw literal keeps quotes and
// line breaks as typed and ends at the first closing parenthesis followed by doc and a quote,
// which the text must therefore not contain.
inline constexpr const char* module_doc = R"doc(Maximal quasi-cliques around query vertices.

A vertex set S of an undirected graph is a (mu, gamma)-quasi-clique when every
member has at least gamma * (|S| - 1) neighbours in S and at least mu * |S| of
its members are query vertices; it is maximal when no other such set contains
it. quasi_cliques finds every maximal one with at least min_size members that
contains a query vertex, exactly once, as the korvex command line does.

graph may be a networkx graph, a pandas edge table (its first two columns, or
those named by source= and target=), an
iterable of (u, v) pairs of any hashable labels (a third element, such as a
weight, is ignored), or the path of a graph file in any format the korvex
command line reads. Sets come back as lists of the caller's own labels.

Functions:
  quasi_cliques(graph, gamma, mu=None, queries=None, min_size=1, ...) -> list
  iter_quasi_cliques(...) -> iterator over the same sets, as they are found
  contained(sets) -> [(subset index, container index), ...]

The search is the command line's fast one unless engine="classic"; the sets
and their order are the command line's for the same search.
)doc";

// The examples form one doctest session: the first imports korvex and assigns edges, which later
// ones reuse, so those lines must stay first. Doctest compares printed text exactly, so the order
// of the sets and of their members is part of what is checked; warnings go to stderr and stay out
// of the comparison. Labels that Python holds equal are one vertex and come back as first seen:
// (1, 2) and (1.0, 3) share vertex 1. source or target given with anything but an edge table
// raises TypeError, and a directed networkx graph ValueError.
inline constexpr const char* quasi_cliques_doc =
    R"doc(quasi_cliques(graph, gamma, mu=None, queries=None, min_size=1, threads=None, max_results=None, time_limit=None, engine="fast", source=None, target=None)

Every maximal (mu, gamma)-quasi-clique of graph with at least min_size members
that contains a query vertex, each once, as a list of lists of labels (a
QuasiCliques list, whose complete and stop_reason say whether a limit stopped
the run): a query vertex first, then the other members, the sets in the order
the korvex command line writes them with the same engine.

graph: a networkx graph (undirected; nodes without edges count), a pandas
  edge table, an iterable of (u, v) pairs of hashable labels of any types, or
  the path of a graph file in any format the command line reads: a numbered
  graph file (the labels are then the vertex numbers), or an edge list of
  names (two or three columns, '#' and '%' comments, a header line, .gz
  compressed; the labels are the names, as str).
  Vertices are numbered in node order (networkx) or in order of first
  appearance, as the label converter ranlo numbers them.

gamma (0.5 to 1): every member must be adjacent to at least gamma * (|S| - 1)
  of the others. gamma = 1 asks for cliques. In the triangle 0-1-2 with the
  pendant vertex 3 at 2, the triangle is a clique:

  >>> import korvex
  >>> edges = [(0, 1), (0, 2), (1, 2), (2, 3)]
  >>> korvex.quasi_cliques(edges, gamma=1.0)
  [[3, 2], [0, 1, 2]]

  At gamma = 0.5 a member of a set of three needs one neighbour in it, so the
  paths 0-2-3 and 1-2-3 count too; a set of four would need two neighbours
  for vertex 3, which has one:

  >>> korvex.quasi_cliques(edges, gamma=0.5)
  [[3, 1, 2], [3, 0, 2], [0, 1, 2]]

mu (above 0, at most 1): at least mu * |S| members of a set must be query
  vertices, so with q query vertices a set has at most q / mu members.
  Around vertex 0 alone, mu = 0.5 allows only pairs (a UserWarning says
  when sets reach that cap, and which smaller mu finds them whole):

  >>> korvex.quasi_cliques(edges, gamma=0.5, mu=0.5, queries=[0])
  [[0, 2], [0, 1]]

  and mu = 1/3 allows sets of three:

  >>> korvex.quasi_cliques(edges, gamma=0.5, mu=1/3, queries=[0])
  [[0, 1, 2], [0, 2, 3]]

  mu is required when queries are given; with queries=None it binds no set
  and need not be given (the search then runs at mu 0.5, as the command
  line's --all does).

queries: the labels of the query vertices (a str is one label), searched in
  their order; None makes every vertex a query vertex.
  A label that is no vertex raises KeyError.

min_size: the least number of members of a set written (a positive whole
  number):

  >>> korvex.quasi_cliques(edges, gamma=1.0, min_size=3)
  [[0, 1, 2]]

  Labels may be of any hashable types, mixed:

  >>> korvex.quasi_cliques([("a", 1), (1, (2, "b")), ("a", (2, "b"))], gamma=1.0)
  [['a', 1, (2, 'b')]]

threads: how many threads search (None or 1: the sequential search, on one
  thread). More threads give the same sets in the same order, sooner on a
  large run; up to 4096.

  >>> korvex.quasi_cliques(edges, gamma=1.0, threads=4)
  [[3, 2], [0, 1, 2]]

max_results: stop after that many sets (None: no limit).
time_limit: stop after that many seconds (None: no limit); the sets found
  until then are returned, with complete False, stop_reason "max_results" or
  "time_limit", and a UserWarning.

  >>> found = korvex.quasi_cliques(edges, gamma=1.0, max_results=1)
  >>> found, found.complete, found.stop_reason
  ([[3, 2]], False, 'max_results')

engine: "fast" (the default) or "classic", the command line's --engine; the
  same sets, each in its own order:

  >>> korvex.quasi_cliques(edges, gamma=1.0, engine="classic")
  [[0, 1, 2], [2, 3]]

source, target: the columns of a pandas edge table that hold the ends of the
  edges (None: its first two columns); a missing value in them raises
  ValueError naming its row.

Raises ValueError with the command line's message for a parameter out of
range ("Gamma must be between 0.5 and 1", "Mu must be a positive real less
than or equal to 1"; any int out of range), TypeError naming an unknown
keyword argument, KeyError for an unknown query label, TypeError for a
graph of no known form, FileNotFoundError for a missing graph file, and
KeyboardInterrupt when Ctrl-C stops the search. The search runs with the GIL
released.
)doc";

// This docstring imports korvex again because doctest does not carry names from one docstring to
// the next. Its edges and gamma are those of the first example of quasi_cliques, so next must give
// the first set listed there, [3, 2]. The set [0, 1, 2] would come second; the empty list after
// close shows that it is dropped and that a closed iterator ends quietly instead of raising. The
// signature line is plain text that no compiler checks, so its defaults have to be kept equal to
// those of quasi_cliques by hand.
inline constexpr const char* iter_quasi_cliques_doc =
    R"doc(iter_quasi_cliques(graph, gamma, mu=None, queries=None, min_size=1, threads=None, max_results=None, time_limit=None, engine="fast", source=None, target=None)

The sets of quasi_cliques (same arguments, same order), yielded as the search
finds them. The search runs on a thread of its own, at most a bounded number
of sets ahead of the caller; it stops when the iteration ends, when the
iterator is closed (close(), a with block) or dropped, and on Ctrl-C, which
raises KeyboardInterrupt. Errors in the arguments are raised by the call.
Once it has ended, complete and stop_reason say how, as for quasi_cliques.

  >>> import korvex
  >>> sets = korvex.iter_quasi_cliques([(0, 1), (0, 2), (1, 2), (2, 3)], gamma=1.0)
  >>> next(sets)
  [3, 2]
  >>> sets.close()
  >>> list(sets)
  []
)doc";

// It has no example of its own; the session in iter_quasi_cliques_doc shows the iterator at work.
inline constexpr const char* iterator_doc =
    "The iterator of iter_quasi_cliques: the sets of a running search, in order.";

// The last lines of the iter_quasi_cliques_doc example show this: after close, list gives nothing
// although one set was still to come.
inline constexpr const char* close_doc =
    "Stops the search; the sets it had not yet handed over are dropped.";

// Only the lowest container is reported for each set, so a set gives at most one pair however many
// sets hold it. In the first example {2, 3}, at index 2, lies within the set at index 0, and {7,
// 8} lies in none, which gives (2, 0) alone. A set is never its own container: three equal sets
// would give (0, 1), (1, 0) and (2, 0). Members are compared as a set, so the order within ["a",
// "b"] and ["b", "a"] does not matter.
inline constexpr const char* contained_doc = R"doc(contained(sets)

tarnic's check on a list of sets (iterables of hashable labels): the pairs
(i, j) of every set i that is a subset of another set, j being the lowest
index of such a container, in increasing order of i. Two equal sets are each
reported as a subset of the other; the empty set is a subset of any other.
A list of maximal quasi-cliques gives [].

  >>> import korvex
  >>> korvex.contained([{3, 1, 2}, {7, 8}, {2, 3}])
  [(2, 0)]
  >>> korvex.contained([["a", "b"], ["b", "a"], ["c"]])
  [(0, 1), (1, 0)]
)doc";

}  // namespace pykorvex
