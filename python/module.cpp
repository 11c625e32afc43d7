// The Python module korvex: maximal quasi-cliques of networkx graphs, edge lists of any hashable
// labels and graph files, as a list or as a generator, with the GIL released while the search
// runs and Ctrl-C stopping it; and tarnic's containment check on a list of sets.
#include <algorithm>
#include <array>
#include <chrono>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <pybind11/eval.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "cli/mu_cap.hpp"
#include "common/edit_distance.hpp"
#include "common/failure.hpp"
#include "python/docstrings.hpp"
#include "python/graph_input.hpp"
#include "python/report_functions.hpp"
#include "python/set_containment.hpp"
#include "run/run_search.hpp"

namespace pykorvex {
namespace {

// Vertex numbers buffered at most between the search and the Python thread.
constexpr std::size_t channel_capacity = std::size_t{1} << 16;
// How long the Python thread waits for sets before it looks for signals again.
constexpr std::chrono::milliseconds signal_interval(50);
// The most searching threads a run may ask for: far beyond any machine's cores, but refused
// before the process tries to start that many threads.
constexpr std::int64_t max_threads = 4096;

// value as a float, or TypeError naming the parameter.
double real_parameter(const py::handle& value, const char* name) {
  if (!py::isinstance<py::float_>(value) && !py::isinstance<py::int_>(value) &&
      !py::hasattr(value, "__float__")) {
    throw py::type_error(std::string(name) + " must be a number, not " +
                         py::repr(py::type::handle_of(value)).cast<std::string>());
  }
  return py::float_(py::reinterpret_borrow<py::object>(value)).cast<double>();
}

// value as an integer (anything with __index__), or ValueError naming the parameter.
std::int64_t integer_parameter(const py::handle& value, const char* name) {
  if (py::isinstance<py::bool_>(value) || !py::hasattr(value, "__index__")) {
    throw py::value_error(std::string(name) + " must be a positive whole number, not " +
                          py::repr(value).cast<std::string>());
  }
  // An int beyond 64 bits is out of every range here: ValueError, as for any other bad value.
  const py::int_ number(py::reinterpret_borrow<py::object>(value));
  long long result = 0;
  int overflow = 0;
  result = PyLong_AsLongLongAndOverflow(number.ptr(), &overflow);
  if (overflow != 0) {
    throw py::value_error(std::string(name) + " must be a positive whole number below 2**63, not " +
                          py::repr(value).cast<std::string>());
  }
  if (result == -1 && PyErr_Occurred() != nullptr) {
    throw py::error_already_set();
  }
  return result;
}

// The keyword arguments of quasi_cliques and iter_quasi_cliques, in their positional order.
constexpr std::array<const char*, 11> argument_names = {
    "graph",       "gamma",      "mu",     "queries", "min_size", "threads",
    "max_results", "time_limit", "engine", "source",  "target"};
constexpr std::size_t required_arguments = 2;  // graph and gamma

// The arguments of one call, each None where it was not given.
struct CallArguments {
  std::array<py::object, argument_names.size()> values;
  [[nodiscard]] const py::object& operator[](std::string_view name) const {
    const auto* at = std::find(argument_names.begin(), argument_names.end(), name);
    return values[static_cast<std::size_t>(at - argument_names.begin())];
  }
};

// The argument name closest to name, when one is close enough to be what was meant.
std::optional<std::string> closest_argument(std::string_view name) {
  std::optional<std::string> best;
  std::size_t best_distance = std::max<std::size_t>(2, name.size() / 3) + 1;
  for (const char* candidate : argument_names) {
    std::string bare(name);
    std::string wanted(candidate);
    std::erase(bare, '_');
    std::erase(wanted, '_');
    const std::size_t distance = bare == wanted ? 0 : common::edit_distance(name, candidate);
    if (distance < best_distance) {
      best_distance = distance;
      best = candidate;
    }
  }
  return best;
}

// The arguments of function's call, refused as Python refuses them, with TypeError: too many,
// one given twice, one missing, and an unknown keyword with the closest name.
CallArguments call_arguments(const char* function, const py::args& args, const py::kwargs& kwargs) {
  CallArguments call;
  if (args.size() > argument_names.size()) {
    throw py::type_error(std::string(function) + "() takes at most " +
                         std::to_string(argument_names.size()) + " arguments (" +
                         std::to_string(args.size()) + " given)");
  }
  for (std::size_t i = 0; i < args.size(); ++i) {
    call.values[i] = py::reinterpret_borrow<py::object>(args[i]);
  }
  for (const auto& [key, value] : kwargs) {
    const auto name = py::str(key).cast<std::string>();
    const auto* at = std::find(argument_names.begin(), argument_names.end(), name);
    if (at == argument_names.end()) {
      const std::optional<std::string> meant = closest_argument(name);
      throw py::type_error(std::string(function) + "() got an unexpected keyword argument '" +
                           name + "'" + (meant ? "; did you mean '" + *meant + "'?" : ""));
    }
    const auto index = static_cast<std::size_t>(at - argument_names.begin());
    if (index < args.size()) {
      throw py::type_error(std::string(function) + "() got multiple values for argument '" + name +
                           "'");
    }
    call.values[index] = py::reinterpret_borrow<py::object>(value);
  }
  for (std::size_t i = 0; i < argument_names.size(); ++i) {
    if (!call.values[i]) {
      if (i < required_arguments) {
        throw py::type_error(std::string(function) + "() missing required argument: '" +
                             argument_names[i] + "'");
      }
      call.values[i] = py::none();
    }
  }
  return call;
}

// mu of a run with every vertex a query vertex and no mu, as on the command line: such a run's
// sets do not depend on mu, and the search is far slower at mu 1 than below it.
constexpr double all_queries_mu = 0.5;

SearchParameters parameters_of(const CallArguments& call) {
  SearchParameters p;
  p.gamma = real_parameter(call["gamma"], "gamma");
  const py::object& mu = call["mu"];
  if (!mu.is_none()) {
    p.mu = real_parameter(mu, "mu");
  } else if (call["queries"].is_none()) {
    p.mu = all_queries_mu;
  } else {
    if (const std::optional<std::string> problem = check_parameters(p)) {
      throw py::value_error(*problem);  // gamma first, as on the command line
    }
    throw py::value_error(
        "mu is required unless queries is None: the least share of query vertices in a group, "
        "above 0 and at most 1");
  }
  const py::object& min_size = call["min_size"];
  p.min_size = min_size.is_none() ? 1 : integer_parameter(min_size, "min_size");
  const py::object& threads = call["threads"];
  if (!threads.is_none()) {
    const std::int64_t count = integer_parameter(threads, "threads");
    if (count < 1) {
      throw py::value_error("threads must be a positive whole number, not " +
                            py::repr(threads).cast<std::string>());
    }
    if (count > max_threads) {
      throw py::value_error("threads must be at most " + std::to_string(max_threads) + ", not " +
                            py::repr(threads).cast<std::string>());
    }
    p.threads = static_cast<int>(count);
  }
  const py::object& max_results = call["max_results"];
  if (!max_results.is_none()) {
    p.max_results = integer_parameter(max_results, "max_results");
    if (p.max_results < 1) {
      throw py::value_error("max_results must be a positive whole number, not " +
                            std::to_string(p.max_results));
    }
  }
  const py::object& time_limit = call["time_limit"];
  if (!time_limit.is_none()) {
    p.time_limit = real_parameter(time_limit, "time_limit");
    if (!(p.time_limit > 0)) {
      throw py::value_error("time_limit must be a positive number of seconds, not " +
                            py::repr(time_limit).cast<std::string>());
    }
  }
  const py::object& engine = call["engine"];
  if (!engine.is_none()) {
    const std::string name =
        py::isinstance<py::str>(engine) ? engine.cast<std::string>() : std::string();
    if (name != "fast" && name != "classic") {
      throw py::value_error(R"(engine must be "fast" or "classic", not )" +
                            py::repr(engine).cast<std::string>());
    }
    p.fast = name == "fast";
  }
  if (const std::optional<std::string> problem = check_parameters(p)) {
    throw py::value_error(*problem);
  }
  return p;
}

// Why a run stopped early, as Python sees it: None for a complete run.
py::object stop_reason_name(korvex::StopReason reason) {
  const char* name = run::stop_reason_name(reason);
  return name != nullptr ? py::object(py::str(name)) : py::object(py::none());
}

void warn(const std::string& text) {
  if (PyErr_WarnEx(PyExc_UserWarning, text.c_str(), 2) != 0) {
    throw py::error_already_set();  // warnings turned into errors
  }
}

// The text of a failure without its line end.
std::string without_line_end(const std::string& message) {
  const std::size_t end = message.find_last_not_of('\n');
  return end == std::string::npos ? std::string() : message.substr(0, end + 1);
}

// A running search seen from Python: the iterator of iter_quasi_cliques. It owns its graph and
// its search; closing it, or dropping it, stops the search.
class QuasiCliqueIterator {
 public:
  // Starts the search of graph's graph (taken over; the labels stay for the sets).
  QuasiCliqueIterator(std::shared_ptr<LabelledGraph> graph, std::vector<vertex_t> queries,
                      SearchParameters parameters, bool every_vertex)
      : graph_(std::move(graph)), parameters_(parameters) {
    if (!every_vertex) {
      // Query marks for the count of sets at mu's size cap.
      is_query_.assign(static_cast<std::size_t>(graph_->graph.num_vertices), 0);
      for (const vertex_t q : queries) {
        is_query_[static_cast<std::size_t>(q)] = 1;
      }
    }
    const py::gil_scoped_release release;
    search_ = std::make_unique<Search>(std::move(graph_->graph), std::move(queries), parameters,
                                       channel_capacity);
  }
  QuasiCliqueIterator(const QuasiCliqueIterator&) = delete;
  QuasiCliqueIterator& operator=(const QuasiCliqueIterator&) = delete;
  QuasiCliqueIterator(QuasiCliqueIterator&&) = delete;
  QuasiCliqueIterator& operator=(QuasiCliqueIterator&&) = delete;
  ~QuasiCliqueIterator() { close(); }

  // The next set, or none after the last one.
  std::optional<py::list> next() {
    while (position_ >= batch_.size()) {
      if (search_ == nullptr) {
        return std::nullopt;
      }
      wait_for_sets();
    }
    const std::span<const vertex_t> set = batch_.set(position_++);
    if (!is_query_.empty()) {
      std::int32_t queries = 0;
      for (const vertex_t v : set) {
        queries += is_query_[static_cast<std::size_t>(v)];
      }
      cli::count_mu_cap(mu_cap_, parameters_.mu, static_cast<std::int32_t>(set.size()), queries);
    }
    ++written_;
    return labelled_set(*graph_, set);
  }

  // Whether the search ended having searched every query vertex; false while it runs and when a
  // limit, close() or Ctrl-C stopped it.
  [[nodiscard]] bool complete() const { return ended_ && reason_ == korvex::StopReason::none; }
  // Why it stopped early: "max_results", "time_limit", "interrupted" (closed), or None.
  [[nodiscard]] py::object stop_reason() const {
    return ended_ || closed_
               ? stop_reason_name(closed_ && !ended_ ? korvex::StopReason::interrupted : reason_)
               : py::none();
  }

  // Stops the search and forgets what it buffered; the iteration ends.
  void close() noexcept {
    if (search_ != nullptr) {
      closed_ = true;
      // The thread is joined without the GIL, which the search never needs.
      PyThreadState* const thread = PyEval_SaveThread();
      search_.reset();
      PyEval_RestoreThread(thread);
    }
    batch_.clear();
    position_ = 0;
  }

 private:
  // Waits, with the GIL released, until the search hands over sets or ends; looks for signals
  // between the waits, so that Ctrl-C stops the search and raises KeyboardInterrupt.
  void wait_for_sets() {
    Ending ending = Ending::running;
    {
      const py::gil_scoped_release release;
      ending = search_->next(batch_, signal_interval);
    }
    position_ = 0;
    if (PyErr_CheckSignals() != 0) {
      close();
      throw py::error_already_set();
    }
    if (ending == Ending::out_of_memory) {
      common::OutOfMemory failure(search_->message(), 1);
      close();
      throw failure;  // MemoryError, by the module's translator
    }
    if (ending == Ending::failed) {
      const std::string message = without_line_end(search_->message());
      close();
      throw std::runtime_error(message);
    }
    if (ending == Ending::complete) {
      reason_ = search_->stop_reason();
      ended_ = true;
      {
        const py::gil_scoped_release release;
        search_.reset();
      }
      warn_of_ending();
    }
  }

  // The warnings of a run that ended: a limit stopped it, or sets reached mu's size cap.
  void warn_of_ending() const {
    if (reason_ == korvex::StopReason::max_results) {
      warn("max_results=" + std::to_string(parameters_.max_results) +
           " stopped the search: the sets are the first of the complete run, not all of them");
    } else if (reason_ == korvex::StopReason::time_limit) {
      char seconds[32];
      std::snprintf(seconds, sizeof seconds, "%g", parameters_.time_limit);
      warn(std::string("time_limit=") + seconds + " stopped the search after " +
           std::to_string(written_) + " sets: the result is not complete");
    }
    if (const std::optional<std::string> note =
            cli::mu_cap_note(mu_cap_, written_, parameters_.mu)) {
      warn(*note);
    }
  }

  std::shared_ptr<LabelledGraph> graph_;
  SearchParameters parameters_;
  std::unique_ptr<Search> search_;
  Batch batch_;
  std::size_t position_ = 0;
  std::vector<char> is_query_;  // empty: every vertex is a query vertex
  cli::MuCapCount mu_cap_;
  std::int64_t written_ = 0;
  korvex::StopReason reason_ = korvex::StopReason::none;
  bool ended_ = false;   // the search ran to its end or to a limit
  bool closed_ = false;  // close() stopped it first
};

std::unique_ptr<QuasiCliqueIterator> start(const char* function, const py::args& args,
                                           const py::kwargs& kwargs) {
  const CallArguments call = call_arguments(function, args, kwargs);
  const SearchParameters parameters = parameters_of(call);
  auto labelled =
      std::make_shared<LabelledGraph>(convert_graph(call["graph"], call["source"], call["target"]));
  std::vector<vertex_t> numbers = convert_queries(*labelled, call["queries"]);
  return std::make_unique<QuasiCliqueIterator>(std::move(labelled), std::move(numbers), parameters,
                                               call["queries"].is_none());
}

}  // namespace
}  // namespace pykorvex

PYBIND11_MODULE(korvex, m) {
  using namespace pykorvex;
  // The two search functions take *args and **kwargs to refuse an unknown keyword by its name;
  // their docstrings start with their signatures, written out.
  py::options options;
  options.disable_function_signatures();
  m.doc() = module_doc;
  // A failure of the search itself reaches Python with the command line's text: an allocation
  // failure as MemoryError, any other as RuntimeError.
  // NOLINTNEXTLINE(performance-unnecessary-value-param): the translator's signature
  py::register_exception_translator([](std::exception_ptr failure) {
    try {
      if (failure) {
        std::rethrow_exception(failure);
      }
    } catch (const common::OutOfMemory& f) {
      PyErr_SetString(PyExc_MemoryError, without_line_end(f.message()).c_str());
    } catch (const common::Failure& f) {
      PyErr_SetString(PyExc_RuntimeError, without_line_end(f.message()).c_str());
    }
  });

  py::class_<QuasiCliqueIterator>(m, "QuasiCliqueIterator", iterator_doc)
      .def("__iter__", [](py::object self) { return self; })
      .def("__next__",
           [](QuasiCliqueIterator& self) {
             std::optional<py::list> set = self.next();
             if (!set) {
               throw py::stop_iteration();
             }
             return std::move(*set);
           })
      .def("close", &QuasiCliqueIterator::close, close_doc)
      .def_property_readonly("complete", &QuasiCliqueIterator::complete,
                             "True once the search has ended having searched every query vertex")
      .def_property_readonly("stop_reason", &QuasiCliqueIterator::stop_reason,
                             "Why the search stopped early, or None")
      .def("__enter__", [](py::object self) { return self; })
      .def("__exit__", [](QuasiCliqueIterator& self, const py::args&) {
        self.close();
        return false;
      });

  m.attr("__version__") = KORVEX_VERSION;
  // The list quasi_cliques returns, which says whether the run was complete.
  const py::dict namespace_;
  py::exec(R"(
class QuasiCliques(list):
    """The sets of quasi_cliques, a list. complete is False when max_results,
    time_limit or Ctrl-C stopped the search before it had searched every query
    vertex; stop_reason then says which ("max_results", "time_limit"), None
    for a complete run."""
    complete = True
    stop_reason = None
)",
           py::globals(), namespace_);
  const py::object result_type = namespace_["QuasiCliques"];
  result_type.attr("__module__") = "korvex";
  m.attr("QuasiCliques") = result_type;

  m.def(
      "quasi_cliques",
      [result_type](const py::args& args, const py::kwargs& kwargs) {
        const std::unique_ptr<QuasiCliqueIterator> sets = start("quasi_cliques", args, kwargs);
        py::list found;
        while (std::optional<py::list> set = sets->next()) {
          found.append(std::move(*set));
        }
        py::object result = result_type(found);
        result.attr("complete") = py::bool_(sets->complete());
        result.attr("stop_reason") = sets->stop_reason();
        return result;
      },
      quasi_cliques_doc);

  m.def(
      "iter_quasi_cliques",
      [](const py::args& args, const py::kwargs& kwargs) {
        return start("iter_quasi_cliques", args, kwargs);
      },
      iter_quasi_cliques_doc);

  m.def("contained", &contained, py::arg("sets"), contained_doc);
  add_report_functions(m);
}
