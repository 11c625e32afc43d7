// A search of the Python module on its own thread: a run built by the run interface from the
// module's parameters, the same builder as the command line's, searched by it with the sets
// handed to a channel instead of a file and a poll that the reader's stop sets.
#include "python/search_session.hpp"

#include <atomic>
#include <new>
#include <span>
#include <string>
#include <system_error>
#include <utility>

#include "common/failure.hpp"
#include "run/run_search.hpp"

namespace pykorvex {

// The run of one search: built and made ready on the caller's thread, searched on the session's.
struct Search::State {
  std::optional<run::PreparedRun> run;
  std::atomic<bool> stopping{false};  // stop() was called; the run's poll reads it
  korvex::StopReason ending = korvex::StopReason::none;
  int threads = 1;
};

run::Request request_of(const SearchParameters& parameters, std::vector<vertex_t> queries) {
  run::Request request;
  request.form = run::Form::front_end;
  request.gamma = parameters.gamma;
  request.mu = parameters.mu;
  request.query_ids = std::move(queries);
  request.min_size = parameters.min_size;
  request.max_results = parameters.max_results;
  request.time_limit = parameters.time_limit;
  request.engine = parameters.fast ? run::Engine::fast : run::Engine::classic;
  request.threads = parameters.threads;
  return request;
}

SearchGraph prepare_graph(vertex_t num_vertices, const std::vector<vertex_t>& ends) {
  SearchGraph graph;
  graph.G = run::graph_of_edges(num_vertices, ends);
  graph.num_vertices = num_vertices;
  return graph;
}

std::optional<std::string> check_parameters(const SearchParameters& p) {
  return run::parameter_problem(request_of(p, {}));
}

Search::Search(SearchGraph graph, std::vector<vertex_t> queries, SearchParameters parameters,
               std::size_t capacity)
    : channel_(capacity), state_(std::make_unique<State>()) {
  readers::InputGraph input;
  input.G = std::move(graph.G);
  state_->threads = parameters.threads;
  state_->run.emplace(run::build_run(request_of(parameters, std::move(queries)), std::move(input)));
  thread_ = std::thread([this] { this->run(); });
}

Search::~Search() { stop(); }

Ending Search::next(Batch& batch, std::chrono::milliseconds wait) {
  return channel_.pop(batch, wait);
}

void Search::stop() {
  state_->stopping.store(true, std::memory_order_relaxed);
  channel_.close();
  if (thread_.joinable()) {
    thread_.join();
  }
}

korvex::StopReason Search::stop_reason() const { return state_->ending; }

void Search::run() {
  try {
    State& state = *state_;
    // A reader that has gone stops the run: push fails once the channel is closed.
    const run::Outcome outcome = state.run->search(
        [this](std::span<const vertex_t> members) { return channel_.push(members); },
        [&state] { return state.stopping.load(std::memory_order_relaxed); });
    state.ending = outcome.reason;
    channel_.finish(Ending::complete, {});
  } catch (const common::OutOfMemory& failure) {
    channel_.finish(Ending::out_of_memory, failure.message());
  } catch (const common::Failure& failure) {
    channel_.finish(Ending::failed, failure.message());
  } catch (const std::bad_alloc&) {
    channel_.finish(Ending::out_of_memory, "Out of memory during the search\n");
  } catch (const std::system_error& error) {
    // A thread that could not be started and whose failure nothing reported in its own words
    // (the parallel driver reports a run that starts none of its threads as a Failure).
    channel_.finish(Ending::failed, "Cannot start " + std::to_string(state_->threads) +
                                        " search threads: " + error.what() + "\n");
  }
}

}  // namespace pykorvex
