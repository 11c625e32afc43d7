// One search of the Python module: a graph prepared for searching, the parameters of a run, and
// the run itself on a thread of its own, handing its sets over through a bounded channel so that
// the Python thread can take them as they come, stop the search, or wait for it with the GIL
// released. The run may search on several threads of its own; its sets still come in order.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "graph-store/graph.hpp"
#include "python/result_channel.hpp"
#include "run/run_request.hpp"
#include "run/run_search.hpp"

namespace pykorvex {

using vertex_t = std::int32_t;

// A graph ready for searching, as the command line's reader leaves it, so that a run gives the
// command line's sets in the command line's order.
struct SearchGraph {
  graph::GraphPtr G;
  vertex_t num_vertices = 0;
};

// The numbered graph of num_vertices vertices whose edges are {ends[2k], ends[2k + 1]}, every
// end in 0 .. num_vertices - 1 (repeats and self-loops allowed, kept as the numbered graph file
// reader keeps them, so that the lists are those the command line builds from the same edges).
// Raises common::Failure(1) when it is too large for the memory the process may use.
[[nodiscard]] SearchGraph prepare_graph(vertex_t num_vertices, const std::vector<vertex_t>& ends);

// The parameters of one run, checked by check_parameters.
struct SearchParameters {
  double gamma = 1;
  double mu = 1;
  std::int64_t min_size = 1;
  std::int64_t max_results = -1;  // at least 1; -1: no limit
  double time_limit = -1;         // seconds, above 0; -1: no limit
  int threads = 1;                // searching threads, at least 1; 1: the sequential run
  bool fast = true;               // the fast search; false: the classic one
};

// The run request of a search of queries (vertex numbers, in order) with parameters: the
// front end form of the run interface, which builds the run as it builds every other.
[[nodiscard]] run::Request request_of(const SearchParameters& parameters,
                                      std::vector<vertex_t> queries);

// The run interface's message (without its line end) for a parameter out of range, none when
// all are good: gamma in [0.5, 1], mu in (0, 1], min_size at least 1 (and the limits and the
// thread count as run::parameter_problem checks them).
[[nodiscard]] std::optional<std::string> check_parameters(const SearchParameters& parameters);

// A run on its own thread. The constructor starts it; next takes what it found; the destructor
// stops it (as stop does) and waits for the thread.
class Search {
 public:
  // Searches graph (taken over) around queries (vertex numbers of it, in order; repeats
  // allowed) with parameters (checked before), with the fast search or the classic one: the
  // sequential run for one thread, the parallel driver on parameters.threads threads for more,
  // with the same sets in the same order (the command line's for that search). capacity bounds the
  // vertex numbers buffered between the search and its reader. Raises common::Failure(1) when the
  // search's memory cannot be had; nothing runs then.
  Search(SearchGraph graph, std::vector<vertex_t> queries, SearchParameters parameters,
         std::size_t capacity);
  Search(const Search&) = delete;
  Search& operator=(const Search&) = delete;
  Search(Search&&) = delete;
  Search& operator=(Search&&) = delete;
  ~Search();

  // Waits at most wait for found sets (each seed first, then the other members, as the command
  // line writes them for the same search) and moves them into batch. running while more may
  // come; complete after the last set was taken; failed (see message) when the search failed,
  // out_of_memory when it failed to allocate.
  [[nodiscard]] Ending next(Batch& batch, std::chrono::milliseconds wait);

  // Stops the search at its next safe point and waits for the thread; sets not yet taken are
  // dropped. Nothing when it has ended already.
  void stop();

  // Why the search ended early (none: it searched every query vertex, or it has not ended).
  // Read it once next has returned complete.
  [[nodiscard]] korvex::StopReason stop_reason() const;

  // The failure's message after next returned failed or out_of_memory (the command line's text,
  // line end included).
  [[nodiscard]] std::string message() const { return channel_.message(); }

 private:
  struct State;
  void run();

  ResultChannel channel_;
  std::unique_ptr<State> state_;  // the run and its stop request
  std::thread thread_;
};

}  // namespace pykorvex
