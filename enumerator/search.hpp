// The branch-and-bound search around one query vertex: seeding, adding and removing vertices,
// candidate choice, the recursion, and the query loop with the end of the run.
#pragma once

#include <cstdio>

#include "enumerator/run_control.hpp"
#include "enumerator/search_state.hpp"

namespace korvex {

// Makes search a search over input: its marks hold the query bits and nothing else, its
// per-vertex arrays and buffers are sized for input's graph, and its counters are zero. The
// index, sink, control and clock stay as the caller set them. Raises common::Failure(1) when
// the memory cannot be had.
void init_search(Search& search, const SearchInput& input);

// Seeds search.qc with vertex as the only member and every vertex within two hops that has not
// been a seed as a candidate, with all bounds from scratch; marks failing candidates.
void prepare_qc(Search& search, graph_enum_t vertex);

// Moves the candidate at position c into the quasi-clique. Nonzero when every bound holds.
[[nodiscard]] int add_to_qc(Search& search);

// Removes the candidates [index, n) into the current call's removed block, whose end is outer.
// 1 when every bound holds, 0 when one failed.
[[nodiscard]] int remove_from_c(Search& search, int index, int outer);

// Gives the current call's removed block back to the candidates: n becomes index.
void return_to_c(Search& search, int index);

// Undoes the last add_to_qc, whether it succeeded or not.
void remove_from_qc(Search& search);

// Removes every marked candidate, repeating until none is marked. 0 when none was marked,
// 1 when some were removed and every bound holds, -1 when a removal made a bound fail.
[[nodiscard]] int check_candidates(Search& search, int outer);

// Moves the most critical candidate (the smallest bound) to position c; needs c < n.
void candidate_vertex(Search& search);

// Searches the seeded state to the end, sending every new maximal quasi-clique to the sink.
// When the search's control asks for a stop, raises SearchStopped at the next step; the search
// state is then left as it was at that point, and the next prepare_qc starts afresh.
int enumerate(Search& search);

// Starts the countdown of steps to the next poll of the search's control afresh (at
// control->poll_steps; never, without a control). Call it after changing the control.
void restart_countdown(Search& search);

// Searches around one query vertex: prepare_qc and, when check_maximality passes, enumerate.
// Returns the reason when the control asked for a stop (the search is then unwound), none
// otherwise.
StopReason search_seed(Search& search, graph_enum_t vertex);

// A RunControl::poll (control: the RunControl itself as its context) that turns a stop signal
// received since common::catch_stop_signals into a stop request, StopReason::interrupted, so that
// the search unwinds at its next safe point. A front end whose own poll does more calls it there.
void poll_stop_signal(void* control);

// Raised inside a search whose control asks for a stop, at a point where every set sent to the
// sink is complete; search_seed catches it.
struct SearchStopped {};

// One search per query vertex, in file order: seeds the search state from the vertex and, when
// check_maximality passes, enumerates. The clock switches to enumtime first. When standard error
// is a terminal a progress line is shown there (query vertices done, quasi-cliques written,
// elapsed time), redrawn at most four times a second and cleared at the end; otherwise nothing
// is printed. Returns why the run ended early, none when every query vertex was searched; a
// stop asked through run.control ends the loop at the next safe point. Raises what the commit
// side raises.
StopReason run_queries(Run& run);
// As above, with the progress line on progress (none when null), whatever progress is.
StopReason run_queries(Run& run, std::FILE* progress);

// Closes the output file, prints the quasi-clique count and the function summary on standard
// output, stops the clock, prints the timing and heuristic summaries, and releases the graph,
// the search state, the query vertices and the index. Raises common::Failure(1) when the output
// file cannot be completed or standard output cannot be written.
void finish_run(Run& run);

}  // namespace korvex
