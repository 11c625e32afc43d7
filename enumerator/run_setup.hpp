// The set-up of a korvex run from its command line, the maximality test of the search state,
// the output of a quasi-clique, and the end-of-run summaries.
#pragma once

#include <cstdio>
#include <span>

#include "search_state.hpp"

namespace korvex {

// Sets up run from the command line (argv[0] is the invocation name): starts the clock, loads
// the graph, checks the parameters, opens the output file, allocates the search state and the
// index, reads and marks the query vertices and derives the tolerances. Raises common::Failure
// with the message and status of whatever failed.
void set_up(Run& run, std::span<const char* const> argv);

// 0 when qc.n < min_qc_size or the members and candidates qc.v[0 .. n) all lie in one
// quasi-clique written before; 1 otherwise.
[[nodiscard]] index_t check_max(const Run& run, int level, std::int64_t word);
[[nodiscard]] int check_maximality(const Run& run);

// Writes the members qc.v[s .. c) as one line and records them as quasi-clique num_qcs.
void output_qc(Run& run);

// The quasi-clique count and function summary (before the clock stops), and the timing and
// heuristic summaries (after), written to stream.
void print_count_and_functions(const Run& run, std::FILE* stream);
void print_timing_and_heuristics(const Run& run, std::FILE* stream);

}  // namespace korvex
