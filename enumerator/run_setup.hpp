// The set-up of a korvex run's search state, the maximality test of the search state, the
// output of a quasi-clique, and the end-of-run summaries.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <vector>

#include "enumerator/search_state.hpp"

namespace korvex {

// The six search tolerances, from x = (1 - mu) - gamma.
[[nodiscard]] Tolerances derive_tolerances(double gamma, double mu);

// Sets run.input.query from run.query: query_bit for every query vertex of run.G. Raises
// common::Failure(1) when the memory cannot be had.
void mark_queries(Run& run);

// Connects the run's search to the run: it reads run.input, tests against the commit side's
// index, sends its sets to commit_qc on the commit side, answers to run.control, and charges
// its seeding to the run's clock; the commit side's max_results comes from run.control too.
void connect_search(Run& run);

// Sets run up for a search of G around queries (vertex numbers of G, in order; repeats kept):
// the search's input (gamma, mu, min_qc_size, the query marks, the tolerances), the
// connections of connect_search, the search state and the maximality index, in that order. The
// clock, the output file and the sink's line writer are left as they are. Raises
// common::Failure(1) when the memory cannot be had.
void set_up_search(Run& run, graph::GraphPtr G, double gamma, double mu, int min_qc_size,
                   std::vector<graph_enum_t> queries);

// The tested set is the search state's members and candidates, qc.v[0 .. n), with c >= 1,
// tested against the index the search holds. check_max is 0 when a quasi-clique recorded in the
// index holds every vertex of it, and 1 otherwise; a container found in the index's lists is
// kept in search.recent for the questions that follow. check_maximality is 0 when
// qc.n < min_qc_size (the index is then not read) or check_max is 0: the branch is cut. Neither
// allocates.
[[nodiscard]] index_t check_max(Search& search);
[[nodiscard]] int check_maximality(Search& search);

// Sends the members qc.v[s .. c) (c >= 1) to the search's sink; then, when the search's control
// asks for a stop, raises SearchStopped.
void output_qc(Search& search);

// The sink of the sequential run (context: the RunCommit): writes the members as one line of
// the output file, records them in the index as quasi-clique num_qcs and counts them in num_qcs; a
// set beyond the control's max_results is not written, and the one that reaches it asks for a stop.
// Raises common::Failure(1) when a write to the output file fails or the index cannot grow.
void commit_qc(void* commit, std::span<const graph_enum_t> members);

// The quasi-clique count and function summary (before the clock stops), and the timing and
// heuristic summaries (after), written to stream.
void print_count_and_functions(const Run& run, std::FILE* stream);
void print_timing_and_heuristics(const Run& run, std::FILE* stream);

// The mark of a run that a stop signal ended early, written to stream after its summaries:
// "Run interrupted by SIGINT: the output file ends after the last complete quasi-clique\n".
// Returns the exit status of such a run, 128 + signal_number.
[[nodiscard]] int report_interruption(int signal_number, std::FILE* stream) noexcept;

}  // namespace korvex
