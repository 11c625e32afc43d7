// A korvex run from the named command line: the graph and queries through the readers, the
// search of the enumerator with the chosen output format, the human or classic summary.
#pragma once

#include <span>
#include <string_view>

#include "parallel/distributed_run.hpp"
#include "common/failure.hpp"
#include "cli/options.hpp"

namespace cli {

// Runs korvex with a named command line (argv[0] the program) on this process of world and
// returns its exit status: help and version texts, the run with its summary; statuses as
// help_text lists them. Raises common::Failure for an option error, every input that is
// refused and every failed write, and what allocation raises, for the caller to report.
[[nodiscard]] int named_main(std::span<const char* const> argv,
                             const parallel::ProcessWorld& world);

// Runs the search that options describe on this process of world (every process of an MPI
// job calls it; process 0 alone writes the output, the progress line and the summary) and
// returns the exit status of its ending (0 on the other processes). Raises common::Failure for
// every input that is refused and every failed write.
[[nodiscard]] int run_named(const Options& options, const parallel::ProcessWorld& world);

// After a classic command line has failed: the hint to --help on standard error, when the
// failure was the classic usage line of a wrong argument count.
void hint_after_usage(std::string_view message, std::span<const char* const> argv);

}  // namespace cli
