// Conversion of the caller's graphs and queries into vertex numbers, and of found sets back into
// the caller's labels.
#include "python/graph_input.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/failure.hpp"
#include "readers/input_graph.hpp"

namespace pykorvex {
namespace {

// The numbering of labels in order of first appearance. Labels are compared as Python compares
// dictionary keys (so 1, 1.0 and True are one vertex, as in networkx).
class Numbering {
 public:
  // Keeps a reference, so the graph must outlive the numbering; the converters hold both as
  // locals.
  explicit Numbering(LabelledGraph& graph) : graph_(graph) {}

  // Returns the label's number, giving it the next free one on first sight. The object seen first
  // stays the label: after 1, the label True gets the same number and comes back as 1.
  vertex_t number(const py::handle& label) {
    // The result is a borrowed reference. Null means either an absent label or a failed lookup, so
    // the error state has to be checked before the label is taken as new.
    PyObject* found = PyDict_GetItemWithError(graph_.numbers.ptr(), label.ptr());
    if (found != nullptr) {
      return static_cast<vertex_t>(PyLong_AsLong(found));
    }
    if (PyErr_Occurred() != nullptr) {
      throw py::error_already_set();  // an unhashable label
    }
    // Checked only for a new label, so a full table still finds known ones. The highest number
    // given is 2147483646, and the count itself still fits in 32 signed bits.
    if (graph_.labels.size() == static_cast<std::size_t>(INT32_MAX)) {
      throw py::value_error("The graph has more than 2147483647 vertices");
    }
    const auto v = static_cast<vertex_t>(graph_.labels.size());
    const py::int_ value(v);
    if (PyDict_SetItem(graph_.numbers.ptr(), label.ptr(), value.ptr()) != 0) {
      throw py::error_already_set();
    }
    // The position in labels equals the number just stored, which is what lets labels[v] undo
    // numbers.
    graph_.labels.push_back(py::reinterpret_borrow<py::object>(label));
    return v;
  }

 private:
  LabelledGraph& graph_;
};

// A str or bytes is itself iterable, so this test has to come before the attempt to read pairs.
bool is_path(const py::handle& graph) {
  return py::isinstance<py::str>(graph) || py::isinstance<py::bytes>(graph) ||
         py::hasattr(graph, "__fspath__");
}

// Goes by attributes, so networkx need not be imported.
bool is_networkx_graph(const py::handle& graph) {
  return py::hasattr(graph, "adj") && py::hasattr(graph, "nodes") &&
         py::hasattr(graph, "is_directed");
}

bool is_data_frame(const py::handle& graph) {
  return py::hasattr(graph, "iloc") && py::hasattr(graph, "columns");
}

// The two ends of item number k of an edge iterable: a pair (u, v), or a triple (u, v, data)
// whose third element is ignored, as networkx's edges(data=True) and weighted lists give them.
std::pair<py::object, py::object> edge_ends(const py::handle& item, std::size_t k) {
  // Only tuples and lists count as pairs: a str such as "ab" is refused instead of being read as
  // an edge from a to b.
  if (py::isinstance<py::tuple>(item) || py::isinstance<py::list>(item)) {
    const auto sequence = py::reinterpret_borrow<py::sequence>(item);
    const std::size_t size = sequence.size();
    if (size == 2 || size == 3) {
      return {sequence[0], sequence[1]};
    }
  }
  const auto shown = py::repr(item).cast<std::string>();
  throw py::value_error("Edge " + std::to_string(k) + " of the graph is " + shown.substr(0, 60) +
                        (shown.size() > 60 ? "..." : "") + ", not a (u, v) pair");
}

// Edges converted between two looks for signals, so that Ctrl-C stops a long conversion.
constexpr std::size_t signal_check_edges = std::size_t{1} << 16;

void add_edge(Numbering& numbering, std::vector<vertex_t>& ends, const py::handle& u,
              const py::handle& v) {
  // Two statements fix the order, u before v; as arguments of one call they could be numbered in
  // either order.
  const vertex_t a = numbering.number(u);
  const vertex_t b = numbering.number(v);
  ends.push_back(a);
  ends.push_back(b);
  // Two ends are added per edge, so the size meets a multiple of 131072 once every 65536 edges.
  if (ends.size() % (2 * signal_check_edges) == 0 && PyErr_CheckSignals() != 0) {
    throw py::error_already_set();  // KeyboardInterrupt
  }
}

// Prepares the numbered graph, with the GIL released while it is written.
void finish(LabelledGraph& result, const std::vector<vertex_t>& ends) {
  const auto num_vertices = static_cast<vertex_t>(result.labels.size());
  try {
    const py::gil_scoped_release release;
    result.graph = prepare_graph(num_vertices, ends);
  } catch (const common::OutOfMemory&) {
    throw;  // MemoryError, by the module's translator
  } catch (const common::Failure& failure) {
    throw py::value_error(
        failure.message().substr(0, failure.message().find_last_not_of('\n') + 1));
  }
}

LabelledGraph convert_networkx(const py::handle& graph) {
  if (graph.attr("is_directed")().cast<bool>()) {
    throw py::value_error(
        "The graph is directed; quasi-cliques are found in undirected graphs (pass "
        "graph.to_undirected())");
  }
  LabelledGraph result;
  Numbering numbering(result);
  // Nodes go first, so isolated ones get a number and the edges below find their ends already
  // numbered.
  for (const py::handle node : graph.attr("nodes")) {
    numbering.number(node);
  }
  std::vector<vertex_t> ends;
  std::size_t k = 0;
  for (const py::handle edge : graph.attr("edges")()) {
    const auto [u, v] = edge_ends(edge, k++);
    add_edge(numbering, ends, u, v);
  }
  finish(result, ends);
  return result;
}

// The column of table that holds one end of every edge: the one named name, or the one at
// position when no name is given. A missing value (None, NaN, NA) is refused with its row:
// it would otherwise become a vertex.
py::list edge_column(const py::handle& table, const py::handle& name, int position) {
  py::object column;
  if (name.is_none()) {
    column =
        table.attr("iloc")[py::make_tuple(py::slice(py::none(), py::none(), py::none()), position)];
  } else {
    if (!table.attr("columns").attr("__contains__")(name).cast<bool>()) {
      throw py::value_error(py::str("The edge table has no column {!r}; its columns are {}")
                                .format(name, py::repr(table.attr("columns").attr("tolist")()))
                                .cast<std::string>());
    }
    column = table.attr("__getitem__")(name);
  }
  const py::object missing = column.attr("isna")();
  if (missing.attr("any")().cast<bool>()) {
    const py::object row = missing.attr("idxmax")();
    throw py::value_error(
        py::str("Row {!r} of the edge table has no value in column {!r} ({!r}): every edge needs "
                "both ends")
            .format(row, column.attr("name"), column.attr("__getitem__")(row))
            .cast<std::string>());
  }
  return column.attr("tolist")();
}

LabelledGraph convert_data_frame(const py::handle& table, const py::handle& source,
                                 const py::handle& target) {
  if (py::len(table.attr("columns")) < 2 && (source.is_none() || target.is_none())) {
    throw py::value_error("The edge table needs two columns, the ends of each edge");
  }
  const py::list first = edge_column(table, source, 0);
  const py::list second = edge_column(table, target, 1);
  LabelledGraph result;
  Numbering numbering(result);
  std::vector<vertex_t> ends;
  ends.reserve(2 * first.size());
  for (std::size_t k = 0; k < first.size(); ++k) {
    add_edge(numbering, ends, first[k], second[k]);
  }
  finish(result, ends);
  return result;
}

LabelledGraph convert_pairs(const py::handle& pairs) {
  py::iterator items;
  // Only the request for an iterator is guarded; an error raised later, while the items are
  // produced, reaches the caller unchanged.
  try {
    items = py::iter(pairs);
  } catch (const py::error_already_set&) {
    throw py::type_error(
        "graph must be a networkx graph, a pandas edge table, an iterable of (u, v) pairs or "
        "the path of a graph file, not " +
        py::repr(py::type::handle_of(pairs)).cast<std::string>());
  }
  LabelledGraph result;
  Numbering numbering(result);
  std::vector<vertex_t> ends;
  std::size_t k = 0;
  for (const py::handle item : items) {
    const auto [u, v] = edge_ends(item, k++);
    add_edge(numbering, ends, u, v);
  }
  finish(result, ends);
  return result;
}

// The records of a numbered graph file that were skipped for naming no vertex, kept while the
// file is read without the GIL and then raised as Python warnings (UserWarning), one per record,
// with the text the command line prints; past the first max_kept, one warning counts the rest.
class SkippedRecords {
 public:
  static constexpr std::size_t max_kept = 100;

  void add(std::string_view text) {
    if (kept_.size() < max_kept) {
      kept_.emplace_back(text.substr(0, text.find_last_not_of('\n') + 1));
    } else {
      ++more_;
    }
  }

  // Raises the warnings; a warning turned into an error by the warnings filter propagates.
  void warn() const {
    for (const std::string& text : kept_) {
      warn_once(text);
    }
    if (more_ > 0) {
      warn_once(std::to_string(more_) + " more records naming no vertex were skipped");
    }
  }

 private:
  static void warn_once(const std::string& text) {
    if (PyErr_WarnEx(PyExc_UserWarning, text.c_str(), 1) != 0) {
      throw py::error_already_set();
    }
  }

  std::vector<std::string> kept_;
  std::int64_t more_ = 0;
};

LabelledGraph convert_path(const py::handle& graph) {
  const py::module_ os = py::module_::import("os");
  const auto path = os.attr("fsdecode")(graph).cast<std::string>();
  if (!os.attr("path").attr("exists")(path).cast<bool>()) {
    const py::module_ errno_module = py::module_::import("errno");
    PyErr_SetObject(PyExc_FileNotFoundError,
                    py::make_tuple(errno_module.attr("ENOENT"),
                                   os.attr("strerror")(errno_module.attr("ENOENT")), path)
                        .ptr());
    throw py::error_already_set();
  }
  readers::InputGraph input;
  SkippedRecords skipped;
  try {
    const py::gil_scoped_release release;
    readers::ReadOptions options;
    options.warnings = [&skipped](std::string_view text) { skipped.add(text); };
    input = readers::read_input(path, options);
  } catch (const common::OutOfMemory&) {
    throw;  // MemoryError, by the module's translator
  } catch (const common::Failure& failure) {
    throw py::value_error(
        failure.message().substr(0, failure.message().find_last_not_of('\n') + 1));
  }
  skipped.warn();
  LabelledGraph result;
  result.graph.num_vertices = static_cast<vertex_t>(input.G->num_vertices);
  result.graph.G = std::move(input.G);
  result.numbered = !input.named;
  if (input.named) {
    // The names of an edge list, as str (bytes that are no UTF-8 kept as surrogates).
    Numbering numbering(result);
    for (vertex_t v = 0; v < result.graph.num_vertices; ++v) {
      const std::string_view name = input.names.name(v);
      PyObject* label =
          PyUnicode_DecodeFSDefaultAndSize(name.data(), static_cast<Py_ssize_t>(name.size()));
      if (label == nullptr) {
        throw py::error_already_set();
      }
      numbering.number(py::reinterpret_steal<py::object>(label));
    }
  }
  return result;
}

// The most labels among which the closest names to an unknown query are looked for.
constexpr std::size_t max_names_compared = 100000;

// The message of an unknown query label; for a str, with the closest str labels of the graph
// that could be meant (a misspelling), when there are any.
py::str query_label_error(const LabelledGraph& graph, const py::handle& label) {
  py::str message = py::str("Query vertex {!r} is not a vertex of the graph").format(label);
  if (!py::isinstance<py::str>(label) || graph.labels.size() > max_names_compared) {
    return message;
  }
  // The matching works on strings, so labels of other types are left out.
  py::list names;
  for (const py::object& name : graph.labels) {
    if (py::isinstance<py::str>(name)) {
      names.append(name);
    }
  }
  const py::list close = py::module_::import("difflib").attr("get_close_matches")(label, names, 5);
  if (close.empty()) {
    return message;
  }
  py::list shown;
  for (const py::handle name : close) {
    shown.append(py::repr(name));
  }
  return py::str("{}; the closest names are {}").format(message, py::str(", ").attr("join")(shown));
}

}  // namespace

LabelledGraph convert_graph(const py::handle& graph, const py::handle& source,
                            const py::handle& target) {
  if (is_data_frame(graph)) {
    return convert_data_frame(graph, source, target);
  }
  if (!source.is_none() || !target.is_none()) {
    throw py::type_error("source and target name the columns of a pandas edge table, not of " +
                         py::repr(py::type::handle_of(graph)).cast<std::string>());
  }
  if (is_path(graph)) {
    return convert_path(graph);
  }
  if (is_networkx_graph(graph)) {
    return convert_networkx(graph);
  }
  return convert_pairs(graph);
}

std::vector<vertex_t> convert_queries(const LabelledGraph& graph, const py::handle& queries) {
  std::vector<vertex_t> numbers;
  if (queries.is_none()) {
    numbers.resize(static_cast<std::size_t>(graph.graph.num_vertices));
    for (std::size_t v = 0; v < numbers.size(); ++v) {
      numbers[v] = static_cast<vertex_t>(v);
    }
    return numbers;
  }
  const py::tuple one = py::make_tuple(queries);
  const py::handle listed =
      py::isinstance<py::str>(queries) || py::isinstance<py::bytes>(queries) ? one : queries;
  for (const py::handle label : listed) {
    if (graph.numbered) {
      // A graph file: the labels are the vertex numbers.
      if (py::isinstance<py::int_>(label) && !py::isinstance<py::bool_>(label)) {
        // An int beyond 64 bits is no vertex number either (KeyError below, not a cast error).
        int overflow = 0;
        const long long v = PyLong_AsLongLongAndOverflow(label.ptr(), &overflow);
        if (overflow == 0 && v >= 0 && v < graph.graph.num_vertices) {
          numbers.push_back(static_cast<vertex_t>(v));
          continue;
        }
      }
    } else if (PyObject* found = PyDict_GetItemWithError(graph.numbers.ptr(), label.ptr())) {
      numbers.push_back(static_cast<vertex_t>(PyLong_AsLong(found)));
      continue;
    } else if (PyErr_Occurred() != nullptr) {
      throw py::error_already_set();
    }
    PyErr_SetObject(PyExc_KeyError, query_label_error(graph, label).ptr());
    throw py::error_already_set();
  }
  return numbers;
}

// Reads only numbered and labels, which stay in place after the graph itself has been moved into
// the search. The order of set is kept, and the list holds the caller's own objects, not copies.
py::list labelled_set(const LabelledGraph& graph, std::span<const vertex_t> set) {
  py::list result(set.size());
  for (std::size_t i = 0; i < set.size(); ++i) {
    const auto v = static_cast<std::size_t>(set[i]);
    if (graph.numbered) {
      result[i] = py::int_(set[i]);
    } else {
      result[i] = graph.labels[v];
    }
  }
  return result;
}

}  // namespace pykorvex
