// A search of the Python module on its own thread: the fast search or the classic one, set up as
// the command line sets them up but sending their sets to a channel instead of a file, with a
// run control that the reader stops, a time limit polled from inside the search, and (classic)
// its own maximality index; on several threads, the command line's parallel drivers with the
// same sink.
#include "python/search_session.hpp"

#include <cerrno>
#include <climits>
#include <limits>
#include <new>
#include <span>
#include <string>
#include <system_error>
#include <utility>

#include "parallel/classic_parallel.hpp"
#include "common/failure.hpp"
#include "parallel/fast_parallel.hpp"
#include "fast-search/fast_search.hpp"
#include "enumerator/run_setup.hpp"
#include "enumerator/search.hpp"

namespace pykorvex {

// The run of one search and what its sink and its poll need.
struct Search::State {
  korvex::Run run;
  ResultChannel* channel = nullptr;
  std::int64_t max_results = -1;
  bool timed = false;
  std::chrono::steady_clock::time_point deadline;
  korvex::StopReason ending = korvex::StopReason::none;
  int threads = 1;
  // The fast search's inputs; the classic one reads run.
  bool fast = false;
  fast::Params fast_params;
  std::vector<vertex_t> fast_queries;
  std::int64_t written = 0;

  // The sink: records the set in the index and hands it over; a set beyond max_results is
  // dropped and stops the search, and so does a reader that has gone. Called on one thread at
  // a time: the search's, or the parallel driver's committing thread.
  static void send(void* context, std::span<const vertex_t> members) {
    State& state = *static_cast<State*>(context);
    korvex::RunCommit& commit = state.run.commit;
    if (state.max_results >= 0 && commit.num_qcs >= state.max_results) {
      korvex::request_stop(state.run.control, korvex::StopReason::max_results);
      return;
    }
    if (commit.index_written) {
      (void)containment::add_set(commit.index, members);
    }
    ++commit.num_qcs;
    if (!state.channel->push(members)) {
      korvex::request_stop(state.run.control, korvex::StopReason::interrupted);
      return;
    }
    if (state.max_results >= 0 && commit.num_qcs >= state.max_results) {
      korvex::request_stop(state.run.control, korvex::StopReason::max_results);
    }
  }

  // The poll, every few thousand steps of the search (on the committing thread of a parallel
  // run, at least ten times a second): the time limit.
  static void poll(void* context) {
    State& state = *static_cast<State*>(context);
    if (state.timed && std::chrono::steady_clock::now() >= state.deadline) {
      korvex::request_stop(state.run.control, korvex::StopReason::time_limit);
    }
  }
};

// The fast search's sink: hands each set over, at most max_results of them; a reader that has
// gone, or the last set allowed, stops the run through the run control, which the stop hook
// reads. Called on one thread: the search's, or the parallel driver's writing thread.
class Search::FastSink : public fast::SetSink {
 public:
  explicit FastSink(State& state) : state_(state) {}
  void write_set(std::span<const fast::vertex_t> members) override {
    if (state_.max_results >= 0 && state_.written >= state_.max_results) {
      korvex::request_stop(state_.run.control, korvex::StopReason::max_results);
      return;
    }
    ++state_.written;
    if (!state_.channel->push(members)) {
      korvex::request_stop(state_.run.control, korvex::StopReason::interrupted);
      return;
    }
    if (state_.max_results >= 0 && state_.written >= state_.max_results) {
      korvex::request_stop(state_.run.control, korvex::StopReason::max_results);
    }
  }

 private:
  State& state_;
};

namespace {

// The moment seconds from now, saturated: a limit beyond the clock's range never comes.
std::chrono::steady_clock::time_point run_deadline(double seconds) {
  using clock = std::chrono::steady_clock;
  const clock::time_point now = clock::now();
  const double room = std::chrono::duration<double>(clock::time_point::max() - now).count();
  if (!(seconds < room / 2)) {
    return clock::time_point::max();
  }
  return now + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(seconds));
}

}  // namespace

SearchGraph prepare_graph(vertex_t num_vertices, const std::vector<vertex_t>& ends) {
  SearchGraph graph;
  // Cut-offs that build no side structure, as the command line's read_graph(path) builds none.
  graph.G = graph::build_graph(num_vertices, ends, std::numeric_limits<std::int64_t>::max(), -1);
  graph.num_vertices = num_vertices;
  return graph;
}

std::optional<std::string> check_parameters(const SearchParameters& p) {
  // The negated tests also refuse a not-a-number value.
  if (!(p.gamma >= 0.5 && p.gamma <= 1)) {
    return "Gamma must be between 0.5 and 1";
  }
  if (!(p.mu > 0 && p.mu <= 1)) {
    return "Mu must be a positive real less than or equal to 1";
  }
  if (p.min_size < 1) {
    return "min_size must be a positive whole number, not " + std::to_string(p.min_size);
  }
  return std::nullopt;
}

Search::Search(SearchGraph graph, std::vector<vertex_t> queries, SearchParameters parameters,
               std::size_t capacity)
    : channel_(capacity), state_(std::make_unique<State>()) {
  State& state = *state_;
  korvex::Run& run = state.run;
  run.G = std::move(graph.G);
  state.channel = &channel_;
  state.max_results = parameters.max_results;
  state.threads = parameters.threads;
  if (parameters.time_limit > 0) {
    state.timed = true;
    state.deadline = run_deadline(parameters.time_limit);
  }
  if (parameters.fast) {
    state.fast = true;
    state.fast_params.gamma = parameters.gamma;
    state.fast_params.mu = parameters.mu;
    state.fast_params.min_size =
        parameters.min_size > INT_MAX ? INT_MAX : static_cast<std::int32_t>(parameters.min_size);
    state.fast_queries = std::move(queries);
    thread_ = std::thread([this] { this->run(); });
    return;
  }
  korvex::SearchInput& input = run.input;
  input.G = run.G.get();
  input.gamma = parameters.gamma;
  input.mu = parameters.mu;
  input.min_qc_size =
      parameters.min_size > INT_MAX ? INT_MAX : static_cast<int>(parameters.min_size);
  input.tolerances = korvex::derive_tolerances(input.gamma, input.mu);
  try {
    input.query.assign(static_cast<std::size_t>(run.G->num_vertices), 0);
  } catch (const std::bad_alloc&) {
    common::fail_system(1, "Error allocating memory for query vertex set", ENOMEM);
  }
  for (const vertex_t q : queries) {
    input.query[static_cast<std::size_t>(q)] = korvex::query_bit;
  }
  run.query = std::move(queries);
  korvex::connect_search(run);
  run.search.sink = {State::send, &state};
  run.control.poll = State::poll;
  run.control.context = &state;
  korvex::init_search(run.search, run.input);
  containment::init_index(run.commit.index, run.G->num_vertices);
  // Read by the parallel driver only, to bound its prediction; the sink applies the limit.
  run.control.max_results = parameters.max_results;
  thread_ = std::thread([this] { this->run(); });
}

Search::~Search() { stop(); }

Ending Search::next(Batch& batch, std::chrono::milliseconds wait) {
  return channel_.pop(batch, wait);
}

void Search::stop() {
  korvex::request_stop(state_->run.control, korvex::StopReason::interrupted);
  channel_.close();
  if (thread_.joinable()) {
    thread_.join();
  }
}

korvex::StopReason Search::stop_reason() const { return state_->ending; }

korvex::StopReason Search::run_fast() {
  State& state = *state_;
  FastSink sink(state);
  const fast::StopHook stop = [&state] {
    State::poll(&state);
    return korvex::stop_reason(state.run.control) != korvex::StopReason::none;
  };
  const fast::Summary summary =
      state.threads > 1
          ? parallel::run_fast_parallel(parallel::ProcessWorld{}, state.threads,
                                        parallel::WindowLimits{}, *state.run.G, state.fast_params,
                                        state.fast_queries, sink, stop)
          : fast::run_fast_search(*state.run.G, state.fast_params, state.fast_queries, sink, stop);
  return summary.stopped ? korvex::stop_reason(state.run.control) : korvex::StopReason::none;
}

void Search::run() {
  try {
    State& state = *state_;
    if (state.fast) {
      state.ending = run_fast();
    } else {
      state.ending = state.threads > 1
                         ? parallel::run_queries_parallel(state.run, parallel::ProcessWorld{},
                                                          state.threads, nullptr)
                         : korvex::run_queries(state.run, nullptr);
    }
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
