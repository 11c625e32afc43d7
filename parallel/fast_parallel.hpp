// The fast search on several threads and processes: its seeds are independent subproblems, so
// each is searched on any thread of any process and the seeds are committed in seed order, which
// gives exactly the sets, the order and the counters of the run on one thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "common/set_sink.hpp"
#include "fast-search/fast_search.hpp"
#include "parallel/distributed_run.hpp"

namespace parallel {

// fast::run_fast_search over `threads` threads (at least 1; at most most_threads, and no more
// than there are query vertices) of every process of world, with at most limits' results waiting
// for their commit: every process prepares the graph; the sets are written to sink on process 0
// only, in the order the run on one thread writes them. sink, stop and progress (told of the
// seeds committed, as the run on one thread tells it; may be empty) are called on the calling
// thread only: in one process the seeds are committed on a thread of their own and this thread
// writes them; over several processes this thread commits and writes. stop is polled after every
// seed written and at least ten times a second; when it says stop, every search stops and the run
// ends after that seed. A failure raises on process 0 as the run on one thread would raise it;
// every process of world must call this. The summary is meaningful on process 0. stream_limits are
// the workspaces' (fast::StreamLimits); a seed past them on a thread of process 0 hands its sets
// over in parts, one searched elsewhere sends them all at its end. Over several processes the
// processes first compare fingerprint (run_distributed), by default fast_fingerprint of the run.
[[nodiscard]] fast::Summary run_fast_parallel(
    const ProcessWorld& world, int threads, WindowLimits limits, const graph::Graph& G,
    const fast::Params& params, std::span<const fast::vertex_t> queries, common::SetSink sink,
    const fast::StopHook& stop, fast::StreamLimits stream_limits = {},
    std::optional<std::uint64_t> fingerprint = std::nullopt, fast::SeedProgress progress = {});

}  // namespace parallel
