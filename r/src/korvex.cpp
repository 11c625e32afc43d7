// The R package's glue: graphs numbered by the R side (or read from a file by the command line's
// reader), runs built from them by the run interface as every front end's are, searched on a
// thread of their own while R's main thread waits for the end and honours interrupts, the sets
// handed back as the caller's labels; and tarnic's containment check on a list of sets. Nothing
// here runs R code off the main thread.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <Rcpp.h>

#include "cli/mu_cap.hpp"
#include "common/failure.hpp"
#include "containment-index/containment_index.hpp"
#include "readers/input_graph.hpp"
#include "readers/name_table.hpp"
#include "run/run_request.hpp"
#include "run/run_search.hpp"

namespace {

using graph::graph_enum_t;
using graph::graph_size_t;
using vertex_t = graph::graph_enum_t;

// How long R's thread waits for the search's end before it looks for an interrupt again.
constexpr std::chrono::milliseconds interrupt_interval(50);
// The most names compared with an unknown query's name for the closest ones.
constexpr R_xlen_t max_names_compared = 100000;

// value (a whole number, checked by the R side) as a 64-bit integer, saturated.
std::int64_t whole_number(double value) {
  if (value >= 9.2e18) {
    return std::numeric_limits<std::int64_t>::max();
  }
  if (value <= -9.2e18) {
    return std::numeric_limits<std::int64_t>::min();
  }
  return static_cast<std::int64_t>(value);
}

// The text of a failure without its line end.
std::string without_line_end(const std::string& message) {
  const std::size_t end = message.find_last_not_of('\n');
  return end == std::string::npos ? std::string() : message.substr(0, end + 1);
}

// The graph behind an external pointer made by korvex_numbered_graph or korvex_read_graph; an
// R error when it was searched already (a search takes the graph over).
readers::InputGraph& graph_of(SEXP pointer) {
  Rcpp::XPtr<readers::InputGraph> graph(pointer);
  if (graph.get() == nullptr || graph->G == nullptr) {
    Rcpp::stop("The prepared graph was searched already");
  }
  return *graph;
}

// The sets of a finished search in one flat array: set k is numbers[ends[k - 1] .. ends[k]).
struct FoundSets {
  std::vector<vertex_t> numbers;
  std::vector<std::size_t> ends;

  void add(std::span<const vertex_t> set) {
    numbers.insert(numbers.end(), set.begin(), set.end());
    ends.push_back(numbers.size());
  }
  [[nodiscard]] std::span<const vertex_t> set(std::size_t k) const {
    const std::size_t begin = k == 0 ? 0 : ends[k - 1];
    return {numbers.data() + begin, ends[k] - begin};
  }
};

// A prepared run searched on a thread of its own, collecting its sets. The thread touches
// nothing of R; R's thread reads the sets once the search has ended. The destructor stops the
// search at its next safe point and waits for the thread, so that an R error or interrupt that
// unwinds through its owner leaves nothing running.
class Searching {
 public:
  explicit Searching(run::PreparedRun prepared) : prepared_(std::move(prepared)) {
    thread_ = std::thread([this] { search(); });
  }
  Searching(const Searching&) = delete;
  Searching& operator=(const Searching&) = delete;
  Searching(Searching&&) = delete;
  Searching& operator=(Searching&&) = delete;
  ~Searching() {
    stopping_.store(true, std::memory_order_relaxed);
    thread_.join();
  }

  // Waits for the end, looking for an interrupt every interrupt_interval: an interrupt
  // unwinds from here (Rcpp::checkUserInterrupt raises it as a C++ exception, which Rcpp turns
  // into R's interrupt condition once the stack is unwound). An R error with the search's
  // message when it failed. Returns why the search ended early (none: it searched every query).
  [[nodiscard]] korvex::StopReason wait() {
    for (;;) {
      {
        std::unique_lock lock(mutex_);
        if (ended_.wait_for(lock, interrupt_interval, [this] { return done_; })) {
          break;
        }
      }
      Rcpp::checkUserInterrupt();
    }
    if (!failure_.empty()) {
      Rcpp::stop(without_line_end(failure_));
    }
    return outcome_.reason;
  }

  // The sets, once wait has returned.
  [[nodiscard]] const FoundSets& sets() const noexcept { return found_; }

 private:
  void search() {
    try {
      outcome_ = prepared_.search(
          [this](std::span<const vertex_t> members) {
            found_.add(members);
            return true;
          },
          [this] { return stopping_.load(std::memory_order_relaxed); });
    } catch (const common::Failure& failure) {
      failure_ = failure.message();
    } catch (const std::bad_alloc&) {
      failure_ = "Out of memory during the search";
    } catch (const std::system_error& error) {
      failure_ = std::string("Cannot start the search threads: ") + error.what();
    }
    const std::lock_guard lock(mutex_);
    done_ = true;
    ended_.notify_one();
  }

  run::PreparedRun prepared_;
  FoundSets found_;
  run::Outcome outcome_;
  std::string failure_;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::condition_variable ended_;
  bool done_ = false;
  std::thread thread_;
};

// Set members as the caller's labels: labels[v] for vertex v (a character, integer or double
// vector), or the vertex numbers themselves when labels is NULL.
SEXP labelled_set(std::span<const vertex_t> set, SEXP labels) {
  const auto size = static_cast<R_xlen_t>(set.size());
  switch (TYPEOF(labels)) {
    case STRSXP: {
      Rcpp::CharacterVector out(size);
      for (R_xlen_t i = 0; i < size; ++i) {
        SET_STRING_ELT(out, i, STRING_ELT(labels, set[static_cast<std::size_t>(i)]));
      }
      return out;
    }
    case INTSXP: {
      Rcpp::IntegerVector out(size);
      const int* from = INTEGER(labels);
      for (R_xlen_t i = 0; i < size; ++i) {
        out[i] = from[set[static_cast<std::size_t>(i)]];
      }
      return out;
    }
    case REALSXP: {
      Rcpp::NumericVector out(size);
      const double* from = REAL(labels);
      for (R_xlen_t i = 0; i < size; ++i) {
        out[i] = from[set[static_cast<std::size_t>(i)]];
      }
      return out;
    }
    default: {
      Rcpp::IntegerVector out(set.begin(), set.end());
      return out;
    }
  }
}

// The note on the sets at mu's size cap, NULL when none reached it (or every vertex is a query).
SEXP mu_cap_text(const FoundSets& found, const std::vector<char>& is_query, double mu) {
  if (is_query.empty()) {
    return R_NilValue;
  }
  cli::MuCapCount count;
  for (std::size_t k = 0; k < found.ends.size(); ++k) {
    const std::span<const vertex_t> set = found.set(k);
    std::int32_t queries = 0;
    for (const vertex_t v : set) {
      queries += is_query[static_cast<std::size_t>(v)];
    }
    cli::count_mu_cap(count, mu, static_cast<std::int32_t>(set.size()), queries);
  }
  const std::optional<std::string> note =
      cli::mu_cap_note(count, static_cast<std::int64_t>(found.ends.size()), mu);
  return note ? Rcpp::wrap(*note) : R_NilValue;
}

}  // namespace

// The run interface's message for the first parameter out of range, in its order (gamma, mu,
// min_size, max_results, time_limit, threads), NULL when all are good. mu NA: none given, which
// every_vertex allows. The R side has checked the types and that whole numbers are whole.
// [[Rcpp::export(.korvex_check_parameters)]]
SEXP korvex_check_parameters(double gamma, double mu, bool every_vertex, double min_size,
                             double max_results, double time_limit, double threads) {
  run::Request request;
  request.form = run::Form::front_end;
  request.gamma = gamma;
  if (!ISNA(mu)) {
    request.mu = mu;
  }
  request.all_queries = every_vertex;
  request.min_size = whole_number(min_size);
  request.max_results = whole_number(max_results);
  request.time_limit = time_limit;
  request.threads = threads > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                              : static_cast<int>(threads);
  const std::optional<std::string> problem = run::parameter_problem(request);
  return problem ? Rcpp::wrap(*problem) : R_NilValue;
}

// The numbered graph of num_vertices vertices whose edges are {ends[2k], ends[2k + 1]} (vertex
// numbers from 0, checked by the caller), kept as the numbered graph file reader keeps them.
// [[Rcpp::export(.korvex_numbered_graph)]]
SEXP korvex_numbered_graph(int num_vertices, const Rcpp::IntegerVector& ends) {
  try {
    auto graph = std::make_unique<readers::InputGraph>();
    graph->G = run::graph_of_edges(
        num_vertices,
        std::span<const vertex_t>(ends.begin(), static_cast<std::size_t>(ends.size())));
    return Rcpp::XPtr<readers::InputGraph>(graph.release(), true);
  } catch (const common::Failure& failure) {
    Rcpp::stop(without_line_end(failure.message()));
  }
}

// The graph file at path read as the command line reads it: list(graph, names, num_vertices),
// names NULL for a numbered graph file (whose vertex numbers are the labels). An R error with
// the reader's message for a file that cannot be read or is malformed.
// [[Rcpp::export(.korvex_read_graph)]]
Rcpp::List korvex_read_graph(const std::string& path) {
  readers::InputGraph input;
  try {
    input = readers::read_input(path, readers::ReadOptions{});
  } catch (const common::Failure& failure) {
    Rcpp::stop(without_line_end(failure.message()));
  }
  const graph_enum_t n = input.G->num_vertices;
  SEXP names = R_NilValue;
  Rcpp::CharacterVector named;
  if (input.named) {
    named = Rcpp::CharacterVector(n);
    for (graph_enum_t v = 0; v < n; ++v) {
      const std::string_view name = input.names.name(v);
      SET_STRING_ELT(named, v,
                     Rf_mkCharLenCE(name.data(), static_cast<int>(name.size()), CE_NATIVE));
    }
    names = named;
  }
  auto graph = std::make_unique<readers::InputGraph>(std::move(input));
  return Rcpp::List::create(
      Rcpp::Named("graph") = Rcpp::XPtr<readers::InputGraph>(graph.release(), true),
      Rcpp::Named("names") = names, Rcpp::Named("num_vertices") = n);
}

// The edges of a prepared graph, each once (smaller end first, in vertex order), as a
// two-column matrix of vertex numbers from 0.
// [[Rcpp::export(.korvex_graph_edges)]]
Rcpp::IntegerMatrix korvex_graph_edges(SEXP pointer) {
  const graph::Graph& G = *graph_of(pointer).G;
  std::vector<int> from;
  std::vector<int> to;
  for (graph_enum_t v = 0; v < G.num_vertices; ++v) {
    const graph::Vertex& record = G.vertex[v];
    for (graph_size_t i = 0; i < record.degree; ++i) {
      const graph_enum_t w = record.edge_list[i].vertex;
      if (v < w) {
        from.push_back(v);
        to.push_back(w);
      }
    }
  }
  Rcpp::IntegerMatrix edges(static_cast<int>(from.size()), 2);
  std::copy(from.begin(), from.end(), edges.begin());
  std::copy(to.begin(), to.end(), edges.begin() + static_cast<std::ptrdiff_t>(from.size()));
  return edges;
}

// Up to five labels nearest to name by the command line's measure (a plausible misspelling),
// nearest first; none when there are too many labels to compare.
// [[Rcpp::export(.korvex_closest_names)]]
Rcpp::CharacterVector korvex_closest_names(const Rcpp::CharacterVector& labels,
                                           const std::string& name) {
  if (labels.size() > max_names_compared) {
    return {};
  }
  readers::NameTable table;
  for (R_xlen_t i = 0; i < labels.size(); ++i) {
    const SEXP label = STRING_ELT(labels, i);
    if (label != NA_STRING) {
      (void)table.intern(std::string_view(CHAR(label), static_cast<std::size_t>(LENGTH(label))));
    }
  }
  const std::vector<std::string> near = table.closest(name, 5);
  return Rcpp::CharacterVector(near.begin(), near.end());
}

// Searches the prepared graph (taken over) around queries (vertex numbers from 0, in order;
// every_vertex when they are all the vertices) with the parameters checked by the R side: the
// front end form of the run interface, built and searched as every front end's run. Returns
// list(sets, stop_reason, note): the sets as labels (see labelled_set) in the command line's
// order, why the run stopped early (NULL: complete) and the size cap's note.
// [[Rcpp::export(.korvex_search)]]
Rcpp::List korvex_search(SEXP pointer, const Rcpp::IntegerVector& queries, bool every_vertex,
                         double gamma, double mu, double min_size, int threads, double max_results,
                         double time_limit, bool fast, SEXP labels) {
  readers::InputGraph& graph = graph_of(pointer);
  run::Request request;
  request.form = run::Form::front_end;
  request.gamma = gamma;
  request.mu = mu;
  request.query_ids.assign(queries.begin(), queries.end());
  request.min_size = whole_number(min_size);
  request.max_results = whole_number(max_results);
  request.time_limit = time_limit;
  request.engine = fast ? run::Engine::fast : run::Engine::classic;
  request.threads = threads;
  std::vector<char> is_query;
  if (!every_vertex) {
    is_query.assign(static_cast<std::size_t>(graph.G->num_vertices), 0);
    for (const int q : queries) {
      // A number outside the graph is refused by build_run below, naming it.
      if (q >= 0 && q < graph.G->num_vertices) {
        is_query[static_cast<std::size_t>(q)] = 1;
      }
    }
  }
  std::unique_ptr<Searching> searching;
  try {
    searching =
        std::make_unique<Searching>(run::PreparedRun(run::build_run(request, std::move(graph))));
  } catch (const common::Failure& failure) {
    Rcpp::stop(without_line_end(failure.message()));
  }
  const korvex::StopReason reason = searching->wait();
  const FoundSets& found = searching->sets();
  Rcpp::List sets(static_cast<R_xlen_t>(found.ends.size()));
  for (std::size_t k = 0; k < found.ends.size(); ++k) {
    sets[static_cast<R_xlen_t>(k)] = labelled_set(found.set(k), labels);
  }
  const char* reason_name = run::stop_reason_name(reason);
  return Rcpp::List::create(
      Rcpp::Named("sets") = sets,
      Rcpp::Named("stop_reason") = reason_name == nullptr ? R_NilValue : Rcpp::wrap(reason_name),
      Rcpp::Named("note") = mu_cap_text(found, is_query, mu));
}

// tarnic's check on sets numbered by the R side (set k is numbers[ends[k - 1] .. ends[k]),
// numbers from 0 below distinct): a row (subset, container) for every set that is a subset of
// another, with the lowest such container, both counted from 1.
// [[Rcpp::export(.korvex_contained)]]
Rcpp::IntegerMatrix korvex_contained(const Rcpp::IntegerVector& numbers,
                                     const Rcpp::IntegerVector& ends, int distinct) {
  const std::vector<containment::vertex_t> members(numbers.begin(), numbers.end());
  const auto count = static_cast<std::size_t>(ends.size());
  const auto set = [&](std::size_t k) {
    const auto begin = static_cast<std::size_t>(k == 0 ? 0 : ends[static_cast<R_xlen_t>(k - 1)]);
    const auto end = static_cast<std::size_t>(ends[static_cast<R_xlen_t>(k)]);
    return std::span<const containment::vertex_t>(members.data() + begin, end - begin);
  };
  std::vector<std::pair<int, int>> pairs;
  try {
    containment::Index index;
    containment::init_index(index, distinct);
    for (std::size_t k = 0; k < count; ++k) {
      (void)containment::add_set(index, set(k));
    }
    for (std::size_t k = 0; k < count; ++k) {
      std::int64_t container = -1;
      if (set(k).empty()) {
        // Every other set holds the empty set.
        container = count < 2 ? -1 : (k == 0 ? 1 : 0);
      } else {
        container = containment::find_container(index, set(k), static_cast<std::int64_t>(k));
      }
      if (container >= 0) {
        pairs.emplace_back(static_cast<int>(k) + 1, static_cast<int>(container) + 1);
      }
    }
  } catch (const common::Failure& failure) {
    Rcpp::stop(without_line_end(failure.message()));
  }
  Rcpp::IntegerMatrix result(static_cast<int>(pairs.size()), 2);
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    result(static_cast<int>(i), 0) = pairs[i].first;
    result(static_cast<int>(i), 1) = pairs[i].second;
  }
  return result;
}
