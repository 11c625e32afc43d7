// The branch-and-bound search around one query vertex: seeding, adding and removing vertices,
// candidate choice, the recursion, and the query loop with the end of the run.
#pragma once

#include <cstdio>

#include "search_state.hpp"

namespace korvex {

// Seeds run.qc with vertex as the only member and every vertex within two hops that has not
// been a seed as a candidate, with all bounds from scratch; marks failing candidates.
void prepare_qc(Run& run, graph_enum_t vertex);

// Moves the candidate at position c into the quasi-clique. Nonzero when every bound holds.
[[nodiscard]] int add_to_qc(Run& run);

// Removes the candidates [index, n) into the current call's removed block, whose end is outer.
// 1 when every bound holds, 0 when one failed.
[[nodiscard]] int remove_from_c(Run& run, int index, int outer);

// Gives the current call's removed block back to the candidates: n becomes index.
void return_to_c(Run& run, int index);

// Undoes the last add_to_qc, whether it succeeded or not.
void remove_from_qc(Run& run);

// Removes every marked candidate, repeating until none is marked. 0 when none was marked,
// 1 when some were removed and every bound holds, -1 when a removal made a bound fail.
[[nodiscard]] int check_candidates(Run& run, int outer);

// Moves the most critical candidate (the smallest bound) to position c; needs c < n.
void candidate_vertex(Run& run);

// Searches the seeded state to the end, writing every new maximal quasi-clique.
int enumerate(Run& run);

// One search per query vertex, in file order: seeds the search state from the vertex and, when
// check_maximality passes, enumerates. The clock switches to enumtime first. When standard error
// is a terminal a progress line is shown there (query vertices done, quasi-cliques written,
// elapsed time), redrawn at most four times a second and cleared at the end; otherwise nothing
// is printed. Raises what output_qc raises.
void run_queries(Run& run);
// As above, with the progress line on progress (none when null), whatever progress is.
void run_queries(Run& run, std::FILE* progress);

// Closes the output file, prints the quasi-clique count and the function summary on standard
// output, stops the clock, prints the timing and heuristic summaries, and releases the graph,
// the search state, the query vertices and the index. Raises common::Failure(1) when the output
// file cannot be completed or standard output cannot be written.
void finish_run(Run& run);

}  // namespace korvex
