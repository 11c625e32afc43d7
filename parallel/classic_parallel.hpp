// The classic search of korvex on several threads and processes, with the sequential run's
// output bytes and summary counters.
#pragma once

#include <cstdio>

#include "enumerator/run_control.hpp"
#include "enumerator/search_state.hpp"
#include "parallel/distributed_run.hpp"
#include "parallel/ordered_run.hpp"

namespace parallel {

// run_queries of the classic search over `threads` threads (at least 1; at most most_threads,
// and no more than there are query vertices) of every process of world, for a run set up by
// korvex::set_up_search on every process (with the output created on process 0 only). Process 0
// sends exactly the sets of the sequential run, in its order, to run.search.sink on the committing
// thread (korvex::commit_qc on run.commit as korvex::connect_search sets it, so that the lines and
// max_results are the sequential run's; another sink sees the same calls), and its
// run.search.counters end as the sequential run's. The progress line (on progress; none when null)
// counts the query vertices committed, and so does run.commit.seeds_done; run.control's poll is
// called on the committing thread only, at least ten times a second. A stop asked through
// run.control or by a stop signal ends the run after the last query vertex committed; the reason is
// returned (none when every query vertex was committed). A failure is raised on process 0 as the
// sequential run would raise it, after every earlier query vertex is committed. Every process of
// world must call it.
korvex::StopReason run_queries_parallel(korvex::Run& run, const ProcessWorld& world, int threads,
                                        std::FILE* progress);

// The same on the threads of this process, with sets (any family) in place of the fast search's
// prediction of the run's sets, and no progress line: the output and the counters are still the
// sequential run's, only the time depends on the prediction.
korvex::StopReason run_queries_predicted(korvex::Run& run, int threads, ItemResult sets);

}  // namespace parallel
