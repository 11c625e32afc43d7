// The positional command lines of korvex: the classic one, `korvex [--threads N] <graph> <gamma>
// <mu> <query vertex file> <output file> [<min size>]`, whose output and summary are frozen byte
// for byte, and its fast form, `korvex --engine fast [--threads N] <the same arguments>`. Both
// are read into a run request here and built by the run interface.
#pragma once

#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "enumerator/search_state.hpp"
#include "parallel/distributed_run.hpp"
#include "run/run_request.hpp"

namespace cli {

// A positional command line: its form, the thread count and the arguments left.
struct PositionalCommand {
  run::Form form = run::Form::classic_positional;  // or run::Form::fast_positional
  int threads = 0;                                 // --threads N; 0: not given
  std::vector<const char*> args;  // argv without --threads and --engine fast (args[0] kept)
};

// Takes `--threads N` (or `--threads=N`) out of argv when it comes right after the program
// name or after a leading `--engine NAME`, and a leading `--engine fast`; the rest is kept in
// order. Raises common::Failure(1) "--threads must be a positive whole number, not "X"" for an
// N that is no positive whole number (or has no value).
[[nodiscard]] PositionalCommand parse_positional(std::span<const char* const> argv);

// The thread count of text, as --threads reads it; raises as parse_positional does.
[[nodiscard]] int parse_thread_count(std::string_view text);

// The run request of the positional arguments args (args[0] the invocation name, then
// five or six arguments) of form: graph, gamma and mu (their leading numbers, 0 when none), the
// query vertex file, the output file, the minimum size (its leading integer, clamped to int).
// Raises common::Failure(1) with the form's usage line on a wrong argument count: the classic
// one names the path the program was run by, the fast one the program's name.
[[nodiscard]] run::Request positional_request(std::span<const char* const> args, run::Form form);

// Sets up run from the classic command line args (argv[0] the invocation name): starts the
// clock, refuses an output file that is the graph or the query vertex file, loads the graph,
// checks the parameters, reads and marks the query vertices, allocates the search state and the
// index, creates the output file and derives the tolerances. Raises common::Failure with the
// message and status of whatever failed. The output file is created last, so a run refused for
// any input (or for want of memory) leaves an earlier result alone. With create_output false (a
// searching process of an MPI job other than the first) the output file is left untouched.
void set_up(korvex::Run& run, std::span<const char* const> args, bool create_output = true);

// Runs a positional command line on this process of world and returns its exit status: 0, or
// 128 + the signal's number when SIGINT or SIGTERM stopped it (the output then ends after the
// last complete set, and the summary is printed and marked). One thread in one process is the
// sequential run; more search with the parallel drivers, process 0 alone writing the output and
// the summary. Raises common::Failure for whatever failed.
[[nodiscard]] int run_positional(const PositionalCommand& command,
                                 const parallel::ProcessWorld& world);

// The text that `korvex --help` and `korvex --version` print on standard output, when argv is
// exactly one of these requests; none for every other command line.
[[nodiscard]] std::optional<std::string> info_text(std::span<const char* const> argv);

}  // namespace cli
