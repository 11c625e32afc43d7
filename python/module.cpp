// The Python module korvex: maximal quasi-cliques of networkx graphs, edge lists of any hashable
// labels and graph files, as a list or as a generator, with the GIL released while the search
// runs and Ctrl-C stopping it; and tarnic's containment check on a list of sets.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "docstrings.hpp"
#include "failure.hpp"
#include "graph_input.hpp"
#include "report_functions.hpp"
#include "set_containment.hpp"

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
  return py::int_(py::reinterpret_borrow<py::object>(value)).cast<std::int64_t>();
}

SearchParameters parameters_of(const py::handle& gamma, const py::handle& mu,
                               const py::handle& min_size, const py::handle& threads,
                               const py::handle& max_results, const py::handle& time_limit) {
  SearchParameters p;
  p.gamma = real_parameter(gamma, "gamma");
  p.mu = real_parameter(mu, "mu");
  p.min_size = integer_parameter(min_size, "min_size");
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
  if (!max_results.is_none()) {
    p.max_results = integer_parameter(max_results, "max_results");
    if (p.max_results < 1) {
      throw py::value_error("max_results must be a positive whole number, not " +
                            std::to_string(p.max_results));
    }
  }
  if (!time_limit.is_none()) {
    p.time_limit = real_parameter(time_limit, "time_limit");
    if (!(p.time_limit > 0)) {
      throw py::value_error("time_limit must be a positive number of seconds, not " +
                            py::repr(time_limit).cast<std::string>());
    }
  }
  if (const std::optional<std::string> problem = check_parameters(p)) {
    throw py::value_error(*problem);
  }
  return p;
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
                      SearchParameters parameters)
      : graph_(std::move(graph)) {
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
    return labelled_set(*graph_, batch_.set(position_++));
  }

  // Stops the search and forgets what it buffered; the iteration ends.
  void close() noexcept {
    if (search_ != nullptr) {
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
    if (ending == Ending::failed) {
      const std::string message = without_line_end(search_->message());
      close();
      throw std::runtime_error(message);
    }
    if (ending == Ending::complete) {
      const py::gil_scoped_release release;
      search_.reset();
    }
  }

  std::shared_ptr<LabelledGraph> graph_;
  std::unique_ptr<Search> search_;
  Batch batch_;
  std::size_t position_ = 0;
};

std::unique_ptr<QuasiCliqueIterator> start(const py::object& graph, const py::object& gamma,
                                           const py::object& mu, const py::object& queries,
                                           const py::object& min_size, const py::object& threads,
                                           const py::object& max_results,
                                           const py::object& time_limit) {
  const SearchParameters parameters =
      parameters_of(gamma, mu, min_size, threads, max_results, time_limit);
  auto labelled = std::make_shared<LabelledGraph>(convert_graph(graph));
  std::vector<vertex_t> numbers = convert_queries(*labelled, queries);
  return std::make_unique<QuasiCliqueIterator>(std::move(labelled), std::move(numbers), parameters);
}

}  // namespace
}  // namespace pykorvex

PYBIND11_MODULE(korvex, m) {
  using namespace pykorvex;
  m.doc() = module_doc;
  // A failure of the search itself (memory, mostly) reaches Python with the command line's text.
  // NOLINTNEXTLINE(performance-unnecessary-value-param): the translator's signature
  py::register_exception_translator([](std::exception_ptr failure) {
    try {
      if (failure) {
        std::rethrow_exception(failure);
      }
    } catch (const common::Failure& f) {
      PyErr_SetString(f.status() == 1 && f.message().find("memory") != std::string::npos
                          ? PyExc_MemoryError
                          : PyExc_RuntimeError,
                      without_line_end(f.message()).c_str());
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
      .def("__enter__", [](py::object self) { return self; })
      .def("__exit__", [](QuasiCliqueIterator& self, const py::args&) {
        self.close();
        return false;
      });

  m.def(
      "quasi_cliques",
      [](const py::object& graph, const py::object& gamma, const py::object& mu,
         const py::object& queries, const py::object& min_size, const py::object& threads,
         const py::object& max_results, const py::object& time_limit) {
        const std::unique_ptr<QuasiCliqueIterator> sets =
            start(graph, gamma, mu, queries, min_size, threads, max_results, time_limit);
        py::list result;
        while (std::optional<py::list> set = sets->next()) {
          result.append(std::move(*set));
        }
        return result;
      },
      py::arg("graph"), py::arg("gamma"), py::arg("mu") = 1.0, py::arg("queries") = py::none(),
      py::arg("min_size") = 1, py::arg("threads") = py::none(), py::arg("max_results") = py::none(),
      py::arg("time_limit") = py::none(), quasi_cliques_doc);

  m.def("iter_quasi_cliques", &start, py::arg("graph"), py::arg("gamma"), py::arg("mu") = 1.0,
        py::arg("queries") = py::none(), py::arg("min_size") = 1, py::arg("threads") = py::none(),
        py::arg("max_results") = py::none(), py::arg("time_limit") = py::none(),
        iter_quasi_cliques_doc);

  m.def("contained", &contained, py::arg("sets"), contained_doc);
  add_report_functions(m);
}
