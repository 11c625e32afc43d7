// Small steps shared by the search operations: the flag tests on the search's per-vertex marks,
// the adjacency tests of the seed's region, the bound tests against the comparison tolerance, and
// the critical-member rules that mark candidates. Internal to the search.
#pragma once

#include "enumerator/search.hpp"
#include "enumerator/search_state.hpp"
#include "graph-store/graph.hpp"

namespace korvex {

// The flag tests and changes of the region vertex of local number a.
[[nodiscard]] inline bool is_query(const Search& search, local_t a) {
  return (search.region_marks[static_cast<std::size_t>(a)] & query_bit) != 0;
}
[[nodiscard]] inline bool is_marked(const Search& search, local_t a) {
  return (search.region_marks[static_cast<std::size_t>(a)] & removal_mark) != 0;
}
inline void set_mark(Search& search, local_t a) {
  search.region_marks[static_cast<std::size_t>(a)] |= removal_mark;
}
inline void clear_mark(Search& search, local_t a) {
  search.region_marks[static_cast<std::size_t>(a)] &= static_cast<mark_t>(~removal_mark);
}
// 1 if a = b or the region vertices of local numbers a and b are adjacent.
[[nodiscard]] inline int connected(const Search& search, local_t a, local_t b) {
  return adjacent(search.adjacency, a, b);
}

// Calls the control's poll, restarts the countdown and raises SearchStopped when a stop is
// asked; out of line, since it runs once every poll_steps steps.
void poll_search(Search& search);

// One step of the search: the countdown to the next poll.
inline void count_step(Search& search) {
  if (--search.steps_left <= 0) {
    poll_search(search);
  }
}

// A bound fails when it is below -1e-10; it holds otherwise.
[[nodiscard]] inline bool fails(double bound) { return bound < -comparison_tolerance; }
// A bound is critical against step when one further change of that size would make it fail.
[[nodiscard]] inline bool critical(double bound, double step) {
  return step - comparison_tolerance > bound;
}

// The critical-member rules for the member at position i. Each scans the candidate positions
// [from, to) in ascending order and marks every candidate whose joining would lower the member's
// bound by the rule's step and so make it fail; every candidate it marks is counted, also one
// marked before. A rule whose bound is not critical scans nothing.
void rule_g1(Search& search, int i, int from, int to);  // gv against gamma: non-query, not adjacent
void rule_g2(Search& search, int i, int from, int to);  // gv against addgadjnq: non-query, adjacent
void rule_m1(Search& search, int i, int from, int to);  // mv against mu: non-query, not adjacent
void rule_m2(Search& search, int i, int from, int to);  // mv against addmnadjq: query, not adjacent
void rule_dc(Search& search, int i, int from, int to);  // dv against gamma: every non-adjacent one

// Marks every non-query vertex at positions [from, to), counting each in cecand: the query-excess
// bound e is critical against mu.
void mark_non_query(Search& search, int from, int to);

}  // namespace korvex
