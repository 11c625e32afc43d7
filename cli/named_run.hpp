// A korvex run from the named command line: the graph and queries through the readers, the
// search of the enumerator with the chosen output format, the human or classic summary.
#pragma once

#include <span>
#include <string_view>

#include "cli/options.hpp"
#include "common/failure.hpp"
#include "parallel/distributed_run.hpp"
#include "run/run_request.hpp"

namespace cli {

// The run request of options on this process of world: the named form of the run
// interface, which reads the graph and resolves the queries in the named form's order.
[[nodiscard]] run::Request request_of(const Options& options, const parallel::ProcessWorld& world);

// Runs the search that options describe on this process of world (every process of an MPI
// job calls it; process 0 alone writes the output, the progress line and the summary) and
// returns the exit status of its ending (0 on the other processes). Raises common::Failure for
// every input that is refused and every failed write.
[[nodiscard]] int run_named(const Options& options, const parallel::ProcessWorld& world);

// After a classic command line has failed: the hint to --help on standard error, when the
// failure was the classic usage line of a wrong argument count.
void hint_after_usage(std::string_view message, std::span<const char* const> argv);

}  // namespace cli
