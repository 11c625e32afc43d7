// to_networkx and report: the groups (lists of the caller's labels) over the caller's graph,
// converted as quasi_cliques converts it, through the report library of the command line.
#include "python/report_functions.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <pybind11/stl.h>

#include "common/failure.hpp"
#include "python/graph_input.hpp"
#include "report/html_report.hpp"

namespace pykorvex {
namespace {

// The signature line is written by hand because PYBIND11_MODULE turns pybind11's generated
// signatures off before it calls add_report_functions. A parameter or default changed there must
// be changed here too.
constexpr const char* to_networkx_doc =
    R"doc(to_networkx(groups, graph, queries=None) -> networkx.Graph

The union of the groups' induced subgraphs of graph, annotated: each node (a
label of graph) with "name" (its label as str), "query" (True for a vertex of
queries) and "groups" (the indices into groups of the groups holding it), each
edge with "groups" (the indices of the groups it lies in). graph is converted
as quasi_cliques converts it; queries are labels, None for none.

>>> import korvex
>>> edges = [("a", "b"), ("b", "c"), ("c", "a"), ("c", "d")]
>>> groups = korvex.quasi_cliques(edges, gamma=1, mu=0.3, queries=["a"])
>>> g = korvex.to_networkx(groups, edges, queries=["a"])
>>> sorted(g.nodes), g.nodes["a"]["query"], g.nodes["b"]["groups"]
(['a', 'b', 'c'], True, [0])
>>> sorted(g.edges["a", "c"]["groups"])
[0]
)doc";

// The 20000 in this signature repeats report::default_report_limit as text, so the two must be
// kept equal by hand.
constexpr const char* report_doc =
    R"doc(report(groups, graph, path, queries=None, mu=None, limit=20000, title="korvex groups", facts=None)

Writes the HTML report of the command line's --report to path: one page that
opens offline and holds the table of the groups (numbered from 1: #1 is
groups[0]), the drawing of the selected group and the overlap of the groups.
queries marks the query members; with mu too, the page counts the groups that
have the most members mu allows for their query members. At most limit groups
are kept (the page says so past it). facts, a dict, is shown at the top (the
run's parameters, say). Returns the number of groups the page holds; raises
OSError when path cannot be written.

>>> import korvex, os, tempfile
>>> edges = [("a", "b"), ("b", "c"), ("c", "a"), ("c", "d")]
>>> groups = korvex.quasi_cliques(edges, gamma=1, mu=0.3, queries=["a"])
>>> path = os.path.join(tempfile.mkdtemp(), "groups.html")
>>> korvex.report(groups, edges, path, queries=["a"], facts={"gamma": 1})
1
)doc";

// The caller's groups as vertex numbers of graph; refuses a member that is no vertex of graph
// (KeyError) and a member listed twice in one group (ValueError).
report::GroupStore convert_groups(const LabelledGraph& graph, const py::handle& groups,
                                  std::int64_t limit) {
  report::GroupStore store;
  store.limit = limit;
  // One byte per vertex, shared by all groups: it is all zero whenever a new group begins.
  std::vector<std::uint8_t> seen(static_cast<std::size_t>(graph.graph.num_vertices), 0);
  std::int64_t index = 0;
  for (const py::handle group : groups) {
    // A str has __iter__ too, so it is refused by type: a caller who passes the single group ["a",
    // "b"] as groups would otherwise get two groups of one label each. None is refused here as
    // well, before convert_queries could read it as every vertex.
    if (py::isinstance<py::str>(group) || !py::hasattr(group, "__iter__")) {
      throw py::type_error("groups must be an iterable of groups of labels, not of " +
                           py::repr(py::type::handle_of(group)).cast<std::string>());
    }
    std::vector<vertex_t> members;
    try {
      members = convert_queries(graph, group);
    } catch (const py::error_already_set& failure) {
      // Only a KeyError is reworded to name the group. Any other Python error, such as one raised
      // by the group's own iterator, goes on unchanged.
      if (!failure.matches(PyExc_KeyError)) {
        throw;
      }
      throw py::key_error("group " + std::to_string(index) +
                          " has a member that is not a vertex of the graph: " +
                          py::str(failure.value()).cast<std::string>());
    }
    for (const vertex_t v : members) {
      // Members numbered 4, 7, 4 mark 4 and 7, and the third finds seen[4] already set. The marks
      // left behind by the throw do not matter, as seen dies with the call.
      if (seen[static_cast<std::size_t>(v)] != 0) {
        throw py::value_error("group " + std::to_string(index) + " lists a member twice");
      }
      seen[static_cast<std::size_t>(v)] = 1;
    }
    // Clearing only this group's members keeps the cost in line with the group's size rather than
    // the graph's, and lets the next group share vertices with this one.
    for (const vertex_t v : members) {
      seen[static_cast<std::size_t>(v)] = 0;
    }
    report::add_group(store, members);
    ++index;
  }
  return store;
}

// One mark per vertex number, 1 for a query vertex. None has to be handled here, giving no marks:
// convert_queries would take it as every vertex.
std::vector<std::uint8_t> query_marks(const LabelledGraph& graph, const py::handle& queries) {
  std::vector<std::uint8_t> marks(static_cast<std::size_t>(graph.graph.num_vertices), 0);
  if (!queries.is_none()) {
    for (const vertex_t v : convert_queries(graph, queries)) {
      marks[static_cast<std::size_t>(v)] = 1;
    }
  }
  return marks;
}

// The number itself serves as label for a numbered graph, whose labels vector is empty and must
// not be indexed. Otherwise the caller's own object is returned with a new reference.
py::object label_of(const LabelledGraph& graph, vertex_t v) {
  return graph.numbered
             ? py::int_(v)
             : py::reinterpret_borrow<py::object>(graph.labels[static_cast<std::size_t>(v)]);
}

// The label as str, as UTF-8 bytes (a surrogate of an undecodable byte back to that byte).
void append_label(const LabelledGraph& graph, vertex_t v, std::string& text) {
  const py::object encoded = py::str(label_of(graph, v)).attr("encode")("utf-8", "surrogateescape");
  text += encoded.cast<std::string>();
}

// The list is created at its full length with unset slots, so each one must be filled before
// Python sees it.
py::list indices(std::span<const std::int32_t> groups) {
  py::list result(groups.size());
  for (std::size_t i = 0; i < groups.size(); ++i) {
    result[i] = py::int_(groups[i]);
  }
  return result;
}

// The graph is converted afresh and the groups are matched to it by label, so nothing depends on
// the numbering an earlier search used. With source and target None, a pandas table is read by its
// first two columns.
py::object to_networkx(const py::object& groups, const py::object& graph,
                       const py::object& queries) {
  const LabelledGraph labelled = convert_graph(graph, py::none(), py::none());
  const report::GroupStore store = convert_groups(labelled, groups, -1);
  const std::vector<std::uint8_t> marks = query_marks(labelled, queries);
  const report::GroupGraph union_graph = report::build_group_graph(*labelled.graph.G, store);
  py::object result = py::module_::import("networkx").attr("Graph")();
  const py::object add_node = result.attr("add_node");
  const py::object add_edge = result.attr("add_edge");
  // Indexed by position in the union graph, not by vertex number, because edge_ends refers to
  // vertices by position.
  std::vector<py::object> labels(union_graph.vertex.size());
  for (std::size_t a = 0; a < union_graph.vertex.size(); ++a) {
    // Position a stands for vertex v of the caller's graph: marks and label_of go by v, labels and
    // vertex_groups by a.
    const vertex_t v = union_graph.vertex[a];
    labels[a] = label_of(labelled, v);
    add_node(labels[a], py::arg("name") = py::str(labels[a]),
             py::arg("query") = marks[static_cast<std::size_t>(v)] != 0,
             py::arg("groups") = indices(union_graph.vertex_groups[a]));
  }
  const report::EdgeGroups edge_groups = report::edge_groups(union_graph);
  for (std::size_t e = 0; e < union_graph.edges(); ++e) {
    // edge_ends is flat, two entries per edge: edge 3 has its ends at 6 and 7. Both labels were
    // added as nodes above, so add_edge creates no node without attributes.
    add_edge(labels[static_cast<std::size_t>(union_graph.edge_ends[2 * e])],
             labels[static_cast<std::size_t>(union_graph.edge_ends[2 * e + 1])],
             py::arg("groups") = indices(edge_groups.of(e)));
  }
  return result;
}

std::size_t write_report(const py::object& groups, const py::object& graph, const py::object& path,
                         const py::object& queries, const py::object& mu, const py::object& limit,
                         const py::object& title, const py::object& facts) {
  // The limit is checked before the graph is converted, so a bad value is refused without that
  // work.
  const auto kept = limit.cast<std::int64_t>();
  if (kept < 1) {
    throw py::value_error("limit must be a positive whole number, not " +
                          py::repr(limit).cast<std::string>());
  }
  const LabelledGraph labelled = convert_graph(graph, py::none(), py::none());
  const report::GroupStore store = convert_groups(labelled, groups, kept);
  const std::vector<std::uint8_t> marks = query_marks(labelled, queries);
  report::ReportInput input;
  // input points to the graph and the store, and the names callback refers to labelled, so these
  // locals must outlive the write_report call below.
  input.G = labelled.graph.G.get();
  input.groups = &store;
  input.names = [&labelled](graph::graph_enum_t v, std::string& text) {
    append_label(labelled, v, text);
  };
  input.is_query = marks;
  input.title = title.cast<std::string>();
  input.facts.emplace_back("graph", std::to_string(labelled.graph.num_vertices) + " vertices, " +
                                        std::to_string(labelled.graph.G->num_edges) + " edges");
  input.facts.emplace_back("groups", std::to_string(store.total));
  // The caller's facts follow the two above in the dict's order, keys and values as str: {"gamma":
  // 1} adds "gamma" with "1".
  if (!facts.is_none()) {
    for (const auto item : py::dict(facts)) {
      input.facts.emplace_back(py::str(item.first).cast<std::string>(),
                               py::str(item.second).cast<std::string>());
    }
  }
  // mu without queries is left unread, since there are no query members to count by.
  if (!mu.is_none() && !queries.is_none()) {
    input.size_cap_mu = mu.cast<double>();
  }
  const auto file = py::str(py::module_::import("os").attr("fspath")(path)).cast<std::string>();
  try {
    common::OutputFile out;
    if (!out.open(file, common::OutputFile::Opening::overwritten)) {
      common::fail_system(1, "Unable to open report file \"" + file + "\" for writing");
    }
    report::write_report(out, input);
    // Closed inside the try, so that a Failure thrown here also becomes an OSError.
    out.close();
  } catch (const common::OutOfMemory&) {
    throw;  // MemoryError, by the module's translator
  } catch (const common::Failure& failure) {
    std::string message = failure.message();
    while (!message.empty() && message.back() == '\n') {
      message.pop_back();
    }
    // Left to the module's translator, this Failure would reach Python as RuntimeError.
    // error_already_set picks up the OSError set here, so the two lines must stay together.
    PyErr_SetString(PyExc_OSError, message.c_str());
    throw py::error_already_set();
  }
  return store.size();
}

}  // namespace

void add_report_functions(py::module_& module) {
  module.def("to_networkx", &to_networkx, py::arg("groups"), py::arg("graph"),
             py::arg("queries") = py::none(), to_networkx_doc);
  module.def("report", &write_report, py::arg("groups"), py::arg("graph"), py::arg("path"),
             py::arg("queries") = py::none(), py::arg("mu") = py::none(),
             py::arg("limit") = report::default_report_limit, py::arg("title") = "korvex groups",
             py::arg("facts") = py::none(), report_doc);
}

}  // namespace pykorvex
