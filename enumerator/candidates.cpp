// Candidate choice and critical vertices: the pruning pass that removes marked candidates until
// none is left, the choice of the most critical candidate, and the rules that mark the
// candidates a critical member or a critical query excess can no longer admit.
#include "enumerator/search.hpp"
#include "enumerator/search_steps.hpp"

namespace korvex {
namespace {

// Which candidates a rule marks, by their query bit and their adjacency to the member.
enum class Match {
  non_query_not_adjacent,
  non_query_adjacent,
  query_not_adjacent,
  not_adjacent,
};

// Marks every candidate at [from, to) that stands in the relation match to the vertex at
// position i, counting each in counter. The query bit is tested first, so that a candidate it
// already rules out costs no adjacency test; the relation is fixed per instantiation, since the
// rules scan the candidates on every add and removal.
template <Match match>
void mark_candidates(Search& search, int i, int from, int to, std::int64_t& counter) {
  const Quasiclique& qc = search.qc;
  const AdjacencyRow row = adjacency_row(search.adjacency, qc.l[i]);
  for (int j = from; j < to; ++j) {
    const local_t u = qc.l[j];
    bool hit = false;
    if constexpr (match == Match::not_adjacent) {
      hit = adjacent_in_row(search.adjacency, row, u) == 0;
    } else {
      const bool wanted_query = match == Match::query_not_adjacent;
      const bool wanted_adjacent = match == Match::non_query_adjacent;
      hit = is_query(search, u) == wanted_query &&
            (adjacent_in_row(search.adjacency, row, u) != 0) == wanted_adjacent;
    }
    if (hit) {
      set_mark(search, u);
      ++counter;
    }
  }
}

}  // namespace

void rule_g1(Search& search, int i, int from, int to) {
  if (critical(search.qc.gv[i], search.input->gamma)) {
    mark_candidates<Match::non_query_not_adjacent>(search, i, from, to, search.counters.cgvcand);
  }
}

void rule_g2(Search& search, int i, int from, int to) {
  if (critical(search.qc.gv[i], search.input->tolerances.addgadjnq)) {
    mark_candidates<Match::non_query_adjacent>(search, i, from, to, search.counters.cgvcand);
  }
}

void rule_m1(Search& search, int i, int from, int to) {
  if (critical(search.qc.mv[i], search.input->mu)) {
    mark_candidates<Match::non_query_not_adjacent>(search, i, from, to, search.counters.cmvcand);
  }
}

void rule_m2(Search& search, int i, int from, int to) {
  if (critical(search.qc.mv[i], search.input->tolerances.addmnadjq)) {
    mark_candidates<Match::query_not_adjacent>(search, i, from, to, search.counters.cmvcand);
  }
}

void rule_dc(Search& search, int i, int from, int to) {
  if (critical(search.qc.dv[i], search.input->gamma)) {
    mark_candidates<Match::not_adjacent>(search, i, from, to, search.counters.cdvcand);
  }
}

void mark_non_query(Search& search, int from, int to) {
  const Quasiclique& qc = search.qc;
  for (int j = from; j < to; ++j) {
    if (!is_query(search, qc.l[j])) {
      set_mark(search, qc.l[j]);
      ++search.counters.cecand;
    }
  }
}

int check_candidates(Search& search, int outer) {
  Quasiclique& qc = search.qc;
  int found = 0;
  for (;;) {
    // Gather the marked candidates at the end of the region: [right, n) marked, [c, right) not.
    int right = qc.n;
    for (int left = qc.n - 1; left >= qc.c; --left) {
      if (is_marked(search, qc.l[left])) {
        --right;
        found = 1;
        qc_swap(qc, left, right);
      }
    }
    if (right == qc.n) {
      return found;
    }
    // One removal for all of them; it may mark further candidates, so scan again.
    if (remove_from_c(search, right, outer) == 0) {
      return -1;
    }
  }
}

void candidate_vertex(Search& search) {
  Quasiclique& qc = search.qc;
  const int c = qc.c;
  double critical = qc.gv[c];
  if (critical > qc.dv[c]) {
    critical = qc.dv[c];
  }
  if (critical > qc.mv[c]) {
    critical = qc.mv[c];
  }
  int sel = c;
  // Strict comparisons: on a tie the lower position keeps the choice.
  for (int i = c + 1; i < qc.n; ++i) {
    for (const double val : {qc.dv[i], qc.gv[i], qc.mv[i]}) {
      if (critical > val) {
        critical = val;
        sel = i;
      }
    }
  }
  qc_swap(qc, c, sel);
}

}  // namespace korvex
