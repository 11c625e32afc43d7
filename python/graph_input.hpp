// The graphs a Python caller hands the module (a networkx graph, a pandas edge table, an iterable
// of (u, v) pairs of any hashable labels, or the path of a graph file), turned into a graph
// numbered for the search, with the table from numbers back to the caller's labels.
#pragma once

#include <cstddef>
#include <vector>

#include <pybind11/pybind11.h>

#include "python/search_session.hpp"

namespace pykorvex {

namespace py = pybind11;

// A caller's graph prepared for searching. labels[v] is the caller's object for vertex v, and
// numbers maps each label back to v; for a graph file, whose vertices are numbered already
// (numbered is true), both are empty and the numbers are the labels.
struct LabelledGraph {
  SearchGraph graph;
  bool numbered = false;
  std::vector<py::object> labels;
  py::dict numbers;
};

// Converts graph (see the file comment). Vertices are numbered in the order of the graph's nodes
// for a networkx graph (isolated ones included) and in order of first appearance otherwise,
// which is the numbering of the label converter, so that the sets and their order are the
// command line's on the converted file. Raises TypeError for something that is none of these,
// ValueError for a directed graph, a malformed pair or a graph file that cannot be read.
// A pandas table gives the columns named source and target, or its first two where they are
// None; a missing value in them raises ValueError naming its row. source and target given for
// another kind of graph raise TypeError.
[[nodiscard]] LabelledGraph convert_graph(const py::handle& graph, const py::handle& source,
                                          const py::handle& target);

// The vertex numbers of queries (an iterable of labels; a str is one label) in their order, or
// every vertex in number order when queries is None. Raises KeyError naming a label that is no
// vertex of the graph.
[[nodiscard]] std::vector<vertex_t> convert_queries(const LabelledGraph& graph,
                                                    const py::handle& queries);

// The list of the caller's labels of set.
[[nodiscard]] py::list labelled_set(const LabelledGraph& graph, std::span<const vertex_t> set);

}  // namespace pykorvex
