// Small steps shared by the search operations: the flag tests on Vertex::active, the bound tests
// against the comparison tolerance, and the critical-member rules that mark candidates. Internal
// to the search.
#pragma once

#include "graph.hpp"
#include "search_state.hpp"

namespace korvex {

[[nodiscard]] inline bool is_query(const graph::Graph& G, graph_enum_t u) {
  return (G.vertex[u].active & query_bit) != 0;
}
[[nodiscard]] inline bool is_marked(const graph::Graph& G, graph_enum_t u) {
  return (G.vertex[u].active & removal_mark) != 0;
}
// The flag words live in the graph's vertex records, which the search may change through a
// const graph: only the bits of the search change, never the graph itself.
inline void set_mark(const graph::Graph& G, graph_enum_t u) { G.vertex[u].active |= removal_mark; }
inline void clear_mark(const graph::Graph& G, graph_enum_t u) {
  G.vertex[u].active &= ~removal_mark;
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
void rule_g1(Run& run, int i, int from, int to);  // gv against gamma: non-query, not adjacent
void rule_g2(Run& run, int i, int from, int to);  // gv against addgadjnq: non-query, adjacent
void rule_m1(Run& run, int i, int from, int to);  // mv against mu: non-query, not adjacent
void rule_m2(Run& run, int i, int from, int to);  // mv against addmnadjq: query, not adjacent
void rule_dc(Run& run, int i, int from, int to);  // dv against gamma: every non-adjacent one

// Marks every non-query vertex at positions [from, to), counting each in cecand: the query-excess
// bound e is critical against mu.
void mark_non_query(Run& run, int from, int to);

}  // namespace korvex
