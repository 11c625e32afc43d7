// A korvex run from the named command line: the graph and queries through the readers, the
// search of the enumerator with the chosen output format, the human or classic summary.
#pragma once

#include <span>

#include "failure.hpp"
#include "options.hpp"

namespace cli {

// Runs korvex with a named command line (argv[0] the program) and returns its exit status:
// help and version texts, option errors, the run with its summary. Every failure is one
// message on standard error; statuses as help_text lists them.
[[nodiscard]] int named_main(std::span<const char* const> argv);

// Runs the search that options describe; returns the exit status of its ending. Raises
// common::Failure for every input that is refused and every failed write.
[[nodiscard]] int run_named(const Options& options);

// After a classic command line has failed: the hint to --help on standard error, when the
// failure was the classic usage line of a wrong argument count.
void hint_after_usage(const common::Failure& failure, std::span<const char* const> argv);

}  // namespace cli
