// The query loop and the end of a run: one search per query vertex in file order, with a
// progress line on a terminal, then the output file closed, the summaries printed and the run's
// memory released.
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <limits>
#include <vector>

#include <unistd.h>

#include "common/failure.hpp"
#include "common/stop_signals.hpp"
#include "enumerator/progress_line.hpp"
#include "enumerator/run_setup.hpp"
#include "enumerator/search.hpp"
#include "enumerator/search_steps.hpp"

namespace korvex {
namespace {

template <class T>
void release(std::vector<T>& array) {
  // The swap hands the storage to an empty temporary that frees it at once; clear() would keep the
  // capacity.
  std::vector<T>().swap(array);
}

}  // namespace

void restart_countdown(Search& search) {
  const RunControl* control = search.control;
  // Without a control the countdown starts at the largest value; a poll_steps of 0 or below counts
  // as 1.
  search.steps_left = control == nullptr ? std::numeric_limits<std::int64_t>::max()
                                         : std::max<std::int64_t>(control->poll_steps, 1);
}

void poll_search(Search& search) {
  restart_countdown(search);
  RunControl* control = search.control;
  if (control == nullptr) {
    return;
  }
  if (control->poll != nullptr) {
    control->poll(control->context);
  }
  // Read after the callback, so a stop that the poll itself requests unwinds the search at this
  // very step.
  if (stop_reason(*control) != StopReason::none) {
    throw SearchStopped{};
  }
}

// Works as a poll callback only when the control's context is the RunControl itself, since the
// pointer is cast to it.
void poll_stop_signal(void* control) {
  if (common::stop_signal() != 0) {
    request_stop(*static_cast<RunControl*>(control), StopReason::interrupted);
  }
}

StopReason search_seed(Search& search, graph_enum_t vertex) {
  try {
    prepare_qc(search, vertex);
    if (check_maximality(search) != 0) {
      enumerate(search);
    }
  } catch (const SearchStopped&) {
    // poll_search and output_qc throw this only with a control set, so the dereference holds. The
    // state may be left mid-step; run_queries therefore starts no further seed.
    return stop_reason(*search.control);
  }
  return StopReason::none;
}

StopReason run_queries(Run& run, std::FILE* progress) {
  ProgressLine line(progress);
  draw_progress(line, 0, run.query.size(), run.commit.num_qcs);
  switch_clock(run.commit.clock, &run.commit.clock.enumtime);
  restart_countdown(run.search);
  const std::size_t total = run.query.size();
  for (std::size_t i = 0; i < total; ++i) {
    if (const StopReason reason = stop_reason(run.control); reason != StopReason::none) {
      return reason;
    }
    if (const StopReason reason = search_seed(run.search, run.query[i]);
        reason != StopReason::none) {
      return reason;
    }
    // Reached only by seeds that ran to their end: a stop during the third seed leaves this at 2.
    run.commit.seeds_done = static_cast<std::int64_t>(i) + 1;
    update_progress(line, i + 1, total, run.commit.num_qcs);
  }
  return stop_reason(run.control);
}

StopReason run_queries(Run& run) {
  return run_queries(run, ::isatty(STDERR_FILENO) != 0 ? stderr : nullptr);
}

void finish_run(Run& run) {
  // Closed first, so the result file is complete even when printing the summary fails.
  run.commit.out.close();
  print_count_and_functions(run, stdout);
  stop_clock(run.commit.clock);
  print_timing_and_heuristics(run, stdout);
  // Buffered text may fail only at the flush, and ferror catches earlier failed writes. A failure
  // throws, so the releases below are skipped.
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    common::fail_system(1, "Unable to write the run summary to standard output",
                        errno != 0 ? errno : EIO);
  }
  run.G.reset();
  run.input.G = nullptr;
  release(run.search.qc.v);
  release(run.search.qc.gv);
  release(run.search.qc.mv);
  release(run.search.qc.dv);
  release(run.search.marks);
  run.search.adjacency = SeedAdjacency{};
  release(run.input.query);
  release(run.query);
  run.commit.index = containment::Index{};
  run.search.recent = containment::Recent{};
  run.search.containers = SeedContainers{};
}

}  // namespace korvex
