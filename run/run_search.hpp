// A built run searched for a front end that is no command line (the Python module, the R
// package): each set handed to a callback as it is committed, a stop poll asked at the search's
// safe points (Ctrl-C in a notebook), and the stop reason and the counters back. Also the one
// set-up of the classic search's run record from a built run, which the command line uses too.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "common/set_sink.hpp"
#include "common/stop_reason.hpp"
#include "enumerator/run_control.hpp"
#include "enumerator/search_state.hpp"
#include "fast-search/fast_search.hpp"
#include "run/run_request.hpp"

namespace run {

// Why a run ended early; none for a run that searched every query vertex.
using StopReason = common::StopReason;

// Takes one set (the seed first, then the other members, as the command line writes them) in
// the run's order; returns false when the taker wants no more, which stops the run
// (StopReason::interrupted). Called on the thread that called search, on every thread count
// (the parallel drivers commit on the calling thread), so that it may call into the front end's
// interpreter. A reference to the caller's callable (as common::SetSink is), which must outlive
// the search; a lambda passed to search lives as long as the call.
using SetCallback = common::CallRef<bool(std::span<const graph_enum_t> members)>;

// Asked at the search's safe points (every few thousand search steps; at least ten times a
// second on the parallel drivers) and after each set handed over, on the thread that called
// search, as the callback is; true stops the run (StopReason::interrupted), at the next safe
// point. May be empty.
using StopPoll = std::function<bool()>;

// What a searched run did.
struct Outcome {
  StopReason reason = StopReason::none;
  std::int64_t sets = 0;     // sets handed to the callback
  korvex::Counters classic;  // the classic search's counters (Engine::classic)
  fast::Counters fast;       // the fast search's counters (Engine::fast)
};

// The reason's name as front ends show it: "interrupted", "max_results", "time_limit"; none
// (nullptr) for StopReason::none and StopReason::failed.
[[nodiscard]] const char* stop_reason_name(StopReason reason) noexcept;

// Sets up run, a classic search's record, from input, whose graph it takes over: the search's
// input (graph, gamma, mu, min size, query marks, tolerances), the connections between search,
// index, clock and control, the search state and the maximality index, in the order the classic
// command line takes their memory. The output file and the sink's line writer are left to the
// caller. Raises common::Failure(1) when the memory cannot be had.
void set_up_classic(korvex::Run& run, RunInput& input);

// The fast search's parameters of input.
[[nodiscard]] fast::Params fast_params(const RunInput& input);

// A built run made ready to search: the classic search's state and index allocated (the fast
// search takes its memory as it goes), so that a front end learns that memory is short before
// it starts the search on a thread of its own.
class PreparedRun {
 public:
  // Takes input over. Raises common::Failure(1) when the search's memory cannot be had.
  explicit PreparedRun(RunInput input);
  PreparedRun(const PreparedRun&) = delete;
  PreparedRun& operator=(const PreparedRun&) = delete;
  PreparedRun(PreparedRun&&) noexcept;
  PreparedRun& operator=(PreparedRun&&) noexcept;
  ~PreparedRun();

  // Searches with the run's engine, on input.threads threads (the parallel driver for more than
  // one, with the sequential run's sets in the same order), handing each set to take. Stops at
  // input.max_results sets (the last one handed over first), at input.time_limit seconds, when
  // take returns false or when poll returns true. Raises common::Failure when the search's
  // memory cannot be had or its threads cannot be started; sets handed over stay so. Call it
  // once.
  [[nodiscard]] Outcome search(SetCallback take, const StopPoll& poll = {});

  // The run's input: its queries, parameters and limits, and its graph's names and report, by
  // which a front end gives the sets' members their names (input().graph.names.name(v) for a
  // named graph). The graph itself is the search's: input().graph.G is empty for the classic
  // search once it is prepared.
  [[nodiscard]] const RunInput& input() const noexcept;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// PreparedRun(std::move(input)).search(take, poll).
[[nodiscard]] Outcome search(RunInput input, SetCallback take, const StopPoll& poll = {});

}  // namespace run
