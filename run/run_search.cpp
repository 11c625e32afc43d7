// A built run searched for a front end: the sinks of both searches hand each set to the front
// end's callback, at most max_results of them; the polls add the time limit and the front end's
// own stop; the parallel drivers run the same sinks on their committing threads.
#include "run/run_search.hpp"

#include <chrono>
#include <utility>

#include "containment-index/containment_index.hpp"
#include "enumerator/run_setup.hpp"
#include "enumerator/search.hpp"
#include "parallel/classic_parallel.hpp"
#include "parallel/fast_parallel.hpp"

namespace run {

namespace {

using steady = std::chrono::steady_clock;

// The moment seconds from now, saturated: a limit beyond the clock's range never comes.
steady::time_point run_deadline(double seconds) {
  const steady::time_point now = steady::now();
  const double room = std::chrono::duration<double>(steady::time_point::max() - now).count();
  if (!(seconds < room / 2)) {
    return steady::time_point::max();
  }
  return now + std::chrono::duration_cast<steady::duration>(std::chrono::duration<double>(seconds));
}

// What the sink and the poll of one search share. The sink runs on one thread at a time: the
// search's, or the parallel driver's committing thread, which also polls.
struct Taking {
  Taking(SetCallback t, const StopPoll& p, const RunInput& input, korvex::RunControl& c)
      : take(t), poll(p), max_results(input.max_results), control(c) {
    if (input.time_limit > 0) {
      timed = true;
      deadline = run_deadline(input.time_limit);
    }
  }

  // False, and a stop, for a set beyond max_results: it is dropped.
  [[nodiscard]] bool accepts() {
    if (max_results >= 0 && sets >= max_results) {
      korvex::request_stop(control, StopReason::max_results);
      return false;
    }
    return true;
  }

  // Hands an accepted set over; the last one allowed stops the run, and so does a taker that
  // wants no more.
  void hand(std::span<const graph_enum_t> members) {
    ++sets;
    if (!take(members)) {
      korvex::request_stop(control, StopReason::interrupted);
      return;
    }
    if (max_results >= 0 && sets >= max_results) {
      korvex::request_stop(control, StopReason::max_results);
    }
    check();
  }

  // The time limit and the front end's stop.
  void check() {
    if (timed && steady::now() >= deadline) {
      korvex::request_stop(control, StopReason::time_limit);
    }
    if (poll && poll()) {
      korvex::request_stop(control, StopReason::interrupted);
    }
  }

  SetCallback take;
  const StopPoll& poll;
  std::int64_t max_results;
  korvex::RunControl& control;
  bool timed = false;
  steady::time_point deadline;
  std::int64_t sets = 0;
};

// The classic search's sink and its poll; context: the Taking, whose control is the run's.
struct ClassicTaking {
  Taking taking;
  korvex::RunCommit& commit;
};

void classic_send(void* context, std::span<const graph_enum_t> members) {
  ClassicTaking& classic = *static_cast<ClassicTaking*>(context);
  if (!classic.taking.accepts()) {
    return;
  }
  korvex::RunCommit& commit = classic.commit;
  // Recorded before it is handed over, so that a later seed's subset of it is never written.
  if (commit.index_written) {
    (void)containment::add_set(commit.index, members);
  }
  ++commit.num_qcs;
  classic.taking.hand(members);
}

void classic_poll(void* context) { static_cast<ClassicTaking*>(context)->taking.check(); }

Outcome search_classic(korvex::Run& run, const RunInput& input, SetCallback take,
                       const StopPoll& poll) {
  ClassicTaking classic{Taking(take, poll, input, run.control), run.commit};
  run.search.sink = {classic_send, &classic};
  run.control.poll = classic_poll;
  run.control.context = &classic;
  // Read by the parallel driver only, to bound its prediction; the sink applies the limit.
  run.control.max_results = input.max_results;
  Outcome outcome;
  outcome.reason = input.threads > 1 ? parallel::run_queries_parallel(run, input.processes,
                                                                      input.threads, nullptr)
                                     : korvex::run_queries(run, nullptr);
  outcome.sets = classic.taking.sets;
  outcome.classic = run.search.counters;
  return outcome;
}

Outcome search_fast(const RunInput& input, SetCallback take, const StopPoll& poll) {
  korvex::RunControl control;
  Taking taking(take, poll, input, control);
  // The fast search's sink.
  const auto sink = [&taking](std::span<const fast::vertex_t> members) {
    if (taking.accepts()) {
      taking.hand(members);
    }
  };
  const fast::StopHook stop = [&taking, &control] {
    taking.check();
    return korvex::stop_reason(control) != StopReason::none;
  };
  const fast::Params params = fast_params(input);
  const graph::Graph& G = *input.graph.G;
  const fast::Summary summary =
      input.threads > 1
          ? parallel::run_fast_parallel(input.processes, input.threads, parallel::WindowLimits{}, G,
                                        params, input.queries, sink, stop)
          : fast::run_fast_search(G, params, input.queries, sink, stop);
  Outcome outcome;
  outcome.reason = summary.stopped ? korvex::stop_reason(control) : StopReason::none;
  outcome.sets = taking.sets;
  outcome.fast = summary.counters;
  return outcome;
}

}  // namespace

const char* stop_reason_name(StopReason reason) noexcept {
  switch (reason) {
    case StopReason::max_results:
      return "max_results";
    case StopReason::time_limit:
      return "time_limit";
    case StopReason::interrupted:
      return "interrupted";
    case StopReason::none:
    case StopReason::failed:
      break;
  }
  return nullptr;
}

void set_up_classic(korvex::Run& run, RunInput& input) {
  korvex::set_up_search(run, std::move(input.graph.G), input.gamma, input.mu, input.min_size,
                        input.queries);
}

fast::Params fast_params(const RunInput& input) {
  fast::Params params;
  params.gamma = input.gamma;
  params.mu = input.mu;
  params.min_size = input.min_size;
  return params;
}

// The run's input and, for the classic search, its record (whose graph is the input's).
struct PreparedRun::State {
  RunInput input;
  std::unique_ptr<korvex::Run> classic;
};

PreparedRun::PreparedRun(RunInput input) : state_(std::make_unique<State>()) {
  state_->input = std::move(input);
  if (state_->input.engine == Engine::classic) {
    state_->classic = std::make_unique<korvex::Run>();
    set_up_classic(*state_->classic, state_->input);
  }
}

PreparedRun::PreparedRun(PreparedRun&&) noexcept = default;
PreparedRun& PreparedRun::operator=(PreparedRun&&) noexcept = default;
PreparedRun::~PreparedRun() = default;

Outcome PreparedRun::search(SetCallback take, const StopPoll& poll) {
  const RunInput& input = state_->input;
  return state_->classic ? search_classic(*state_->classic, input, take, poll)
                         : search_fast(input, take, poll);
}

const RunInput& PreparedRun::input() const noexcept { return state_->input; }

Outcome search(RunInput input, SetCallback take, const StopPoll& poll) {
  return PreparedRun(std::move(input)).search(take, poll);
}

}  // namespace run
