// Adding the next vertex: the candidate at position c joins the quasi-clique. Its candidate
// contributions become member contributions in every other bound, the members' bounds and the
// query excess are checked, and every candidate that can no longer join is marked for removal.
#include "enumerator/search.hpp"
#include "enumerator/search_steps.hpp"

namespace korvex {
namespace {

// The query excess: a non-query vertex lowers e by mu. When one more non-query member would make
// e fail, every non-query candidate is marked, whatever the result.
[[nodiscard]] int add_query_excess(Search& search, int c0, bool w_query) {
  Quasiclique& qc = search.qc;
  if (w_query) {
    return 1;
  }
  int success = 1;
  qc.e -= search.input->mu;
  if (fails(qc.e)) {
    success = 0;
    ++search.counters.ebound;
  }
  if (critical(qc.e, search.input->mu)) {
    mark_non_query(search, c0 + 1, qc.n);
  }
  return success;
}

// The member at position i is not adjacent to the joining vertex: lower its mv and gv, then its
// dv, each checked; the rules run only while nothing has failed.
[[nodiscard]] int add_to_non_adjacent_member(Search& search, int i, bool w_query, int success) {
  Quasiclique& qc = search.qc;
  Counters& counters = search.counters;
  const int from = qc.c + 1;
  bool ok = success != 0;
  if (w_query) {
    qc.mv[i] -= search.input->tolerances.addmnadjq;
    if (fails(qc.mv[i])) {
      ++counters.mvbound;
      ok = false;
    }
  } else {
    qc.gv[i] -= search.input->gamma;
    if (fails(qc.gv[i])) {
      ++counters.gvbound;
      ok = false;
    }
    qc.mv[i] -= search.input->mu;
    if (fails(qc.mv[i])) {
      ++counters.mvbound;
      ok = false;
    }
  }
  if (ok) {
    rule_g1(search, i, from, qc.n);
    rule_g2(search, i, from, qc.n);
    rule_m1(search, i, from, qc.n);
    rule_m2(search, i, from, qc.n);
  }
  qc.dv[i] -= search.input->gamma;
  if (fails(qc.dv[i])) {
    ++counters.dvbound;
    return 0;
  }
  if (!ok) {
    return 0;
  }
  rule_dc(search, i, from, qc.n);
  return 1;
}

// The member at position i meets the joining vertex w. A failure does not stop the member pass:
// every member is updated, so that remove_from_qc can undo the add exactly.
[[nodiscard]] int add_to_member(Search& search, int i, local_t w, bool w_query, int success) {
  Quasiclique& qc = search.qc;
  if (connected(search, qc.l[i], w) == 0) {
    return add_to_non_adjacent_member(search, i, w_query, success);
  }
  if (w_query) {
    return success;
  }
  qc.gv[i] -= search.input->tolerances.addgadjnq;
  if (fails(qc.gv[i])) {
    success = 0;
    ++search.counters.gvbound;
  }
  if (success != 0) {
    rule_g1(search, i, qc.c + 1, qc.n);
  }
  if (success != 0) {
    rule_g2(search, i, qc.c + 1, qc.n);
  }
  return success;
}

// The member-minus-candidate difference of a joining vertex that is not adjacent to the vertex
// at position j.
void lower_non_adjacent(Search& search, int j, bool w_query) {
  Quasiclique& qc = search.qc;
  qc.dv[j] -= search.input->gamma;
  if (w_query) {
    qc.mv[j] -= search.input->tolerances.addmnadjq;
  } else {
    qc.mv[j] -= search.input->mu;
    qc.gv[j] -= search.input->gamma;
  }
}

// The candidate at position j within two hops of the joining vertex (adjacent to it or not):
// update and test.
void add_to_near_candidate(Search& search, int j, bool adjacent, bool w_query) {
  Quasiclique& qc = search.qc;
  Counters& counters = search.counters;
  const local_t u = qc.l[j];
  if (adjacent) {
    if (!w_query) {
      qc.gv[j] -= search.input->tolerances.addgadjnq;
    }
    if (fails(qc.gv[j])) {
      set_mark(search, u);
      ++counters.gvcand;
    }
    return;
  }
  lower_non_adjacent(search, j, w_query);
  if (fails(qc.dv[j])) {
    set_mark(search, u);
    ++counters.dvcand;
  }
  if (fails(qc.gv[j])) {
    set_mark(search, u);
    ++counters.gvcand;
  }
  if (fails(qc.mv[j])) {
    set_mark(search, u);
    ++counters.mvcand;
  }
}

// The candidate pass. A candidate further than two hops from w can never share a quasi-clique
// with it (for gamma >= 0.5 any two members are adjacent or share a neighbour in it): its bounds
// are lowered as for a non-neighbour and it is marked without a test.
void add_to_candidates(Search& search, local_t w, bool w_query) {
  Quasiclique& qc = search.qc;
  if (qc.c + 1 >= qc.n) {
    return;
  }
  // A neighbour of w is within two hops; the two-hop row is computed at the first candidate
  // that is not a neighbour, which in a dense region may never come.
  const AdjacencyRow adjacent_to_w = adjacency_row(search.adjacency, w);
  const row_word_t* near = nullptr;
  for (int j = qc.c + 1; j < qc.n; ++j) {
    const local_t u = qc.l[j];
    const bool adjacent = adjacent_in_row(search.adjacency, adjacent_to_w, u) != 0;
    if (!adjacent && near == nullptr) {
      near = two_hop_row(search.adjacency, *search.input->G, w);
    }
    if (adjacent || in_row(near, u)) {
      add_to_near_candidate(search, j, adjacent, w_query);
    } else {
      lower_non_adjacent(search, j, w_query);
      ++search.counters.d2cand;
      set_mark(search, u);
    }
  }
}

}  // namespace

int add_to_qc(Search& search) {
  Quasiclique& qc = search.qc;
  const int c0 = qc.c;
  const local_t vertex = qc.l[c0];
  const bool active = is_query(search, vertex);
  ++search.counters.addcount;
  int success = add_query_excess(search, c0, active);
  for (int i = 0; i < c0; ++i) {
    success = add_to_member(search, i, vertex, active, success);
  }
  if (success == 0) {
    // Abandoned before the candidate pass: the seed's mark tells remove_from_qc that the
    // candidates' bounds were not changed.
    set_mark(search, qc.l[0]);
    qc.c = c0 + 1;
    for (int j = c0 + 1; j < qc.n; ++j) {
      clear_mark(search, qc.l[j]);
    }
    return 0;
  }
  add_to_candidates(search, vertex, active);
  qc.c = c0 + 1;
  return 1;
}

}  // namespace korvex
