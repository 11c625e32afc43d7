// Removing and restoring candidates: taking candidates out into the current recursion call's
// removed block (with further pruning), giving the block back when the call ends, and undoing
// the last add. Every change is a candidate or member contribution added or taken away; no bound
// is ever recomputed.
#include "enumerator/search.hpp"
#include "enumerator/search_steps.hpp"

namespace korvex {
namespace {

// Adds (adding) or takes away the candidate contributions of the vertices at positions
// [from, to) to the bounds at position p, in position order. The bounds are carried in locals
// through the loop: each receives the same additions in the same order as in place, so the
// result is the same to the last bit.
template <bool adding>
void change_by_contributions(Search& search, int p, int from, int to) {
  Quasiclique& qc = search.qc;
  const auto change = [](double& bound, double by) {
    if constexpr (adding) {
      bound += by;
    } else {
      bound -= by;
    }
  };
  const AdjacencyRow row = adjacency_row(search.adjacency, qc.l[p]);
  const double one_minus_gamma = 1 - search.input->gamma;
  const double one_minus_mu = 1 - search.input->mu;
  const double remgadjnq = search.input->tolerances.remgadjnq;
  const double remmnadjq = search.input->tolerances.remmnadjq;
  double dv = qc.dv[p];
  double gv = qc.gv[p];
  double mv = qc.mv[p];
  for (int k = from; k < to; ++k) {
    const local_t u = qc.l[k];
    if (adjacent_in_row(search.adjacency, row, u) != 0) {
      change(dv, one_minus_gamma);
      if (is_query(search, u)) {
        change(gv, one_minus_mu);
        change(mv, one_minus_gamma);
      } else {
        change(gv, remgadjnq);
      }
    } else if (is_query(search, u)) {
      change(mv, remmnadjq);
    }
  }
  qc.dv[p] = dv;
  qc.gv[p] = gv;
  qc.mv[p] = mv;
}

// The query excess loses the removed query vertices R = [index, last). When one more non-query
// member would make a still holding e fail, every non-query vertex at [c, last) is marked.
[[nodiscard]] int remove_query_excess(Search& search, int index, int last) {
  Quasiclique& qc = search.qc;
  for (int j = index; j < last; ++j) {
    if (is_query(search, qc.l[j])) {
      qc.e -= 1 - search.input->mu;
    }
  }
  int success = 1;
  if (fails(qc.e)) {
    success = 0;
    ++search.counters.ebound;
  }
  if (critical(qc.e, search.input->mu) && success != 0) {
    mark_non_query(search, qc.c, last);
  }
  return success;
}

// The member at position i loses the candidate contribution of every vertex of R, in position
// order, each step checked; then, while nothing has failed, the rules for critical members over
// the remaining candidates and R.
[[nodiscard]] int remove_from_member(Search& search, int i, int index, int last, int success) {
  Quasiclique& qc = search.qc;
  Counters& counters = search.counters;
  const AdjacencyRow row = adjacency_row(search.adjacency, qc.l[i]);
  for (int j = index; j < last; ++j) {
    const local_t u = qc.l[j];
    if (adjacent_in_row(search.adjacency, row, u) != 0) {
      qc.dv[i] -= 1 - search.input->gamma;
      counters.dvbound += fails(qc.dv[i]) ? 1 : 0;
      if (is_query(search, u)) {
        qc.gv[i] -= 1 - search.input->mu;
        qc.mv[i] -= 1 - search.input->gamma;
      } else {
        qc.gv[i] -= search.input->tolerances.remgadjnq;
      }
      counters.gvbound += fails(qc.gv[i]) ? 1 : 0;
      counters.mvbound += fails(qc.mv[i]) ? 1 : 0;
      if (fails(qc.dv[i]) || fails(qc.gv[i]) || fails(qc.mv[i])) {
        success = 0;
      }
    } else if (is_query(search, u)) {
      qc.mv[i] -= search.input->tolerances.remmnadjq;
      if (fails(qc.mv[i])) {
        success = 0;
        ++counters.mvbound;
      }
    }
  }
  if (success != 0) {
    rule_dc(search, i, qc.c, last);
    rule_g1(search, i, qc.c, last);
    rule_g2(search, i, qc.c, last);
    rule_m1(search, i, qc.c, last);
    rule_m2(search, i, qc.c, last);
  }
  return success;
}

// The remaining candidates [c, index) lose the contributions of R, untested. The loops are
// nested by position: each bound still receives its changes in the order of R.
void remove_from_remaining(Search& search, int index, int last) {
  for (int j = search.qc.c; j < index; ++j) {
    change_by_contributions<false>(search, j, index, last);
  }
}

// Each remaining candidate is tested once, dv before gv before mv; the first failing bound marks
// it and counts.
void test_remaining(Search& search, int index) {
  const Quasiclique& qc = search.qc;
  Counters& counters = search.counters;
  for (int j = qc.c; j < index; ++j) {
    std::int64_t* counter = nullptr;
    if (fails(qc.dv[j])) {
      counter = &counters.dvcand;
    } else if (fails(qc.gv[j])) {
      counter = &counters.gvcand;
    } else if (fails(qc.mv[j])) {
      counter = &counters.mvcand;
    }
    if (counter != nullptr) {
      set_mark(search, qc.l[j]);
      ++*counter;
    }
  }
}

// The vertices of R get back the contributions of the vertices [last, outer) that this call
// removed before, so that each holds the bounds it had with the call's entry candidates.
void restore_removed_to(Search& search, int index, int last, int outer) {
  for (int j = index; j < last; ++j) {
    change_by_contributions<true>(search, j, last, outer);
  }
}

// The member-minus-candidate difference of the leaving vertex w, added back at position p.
void undo_add_at(Search& search, int p, local_t w, bool w_query) {
  Quasiclique& qc = search.qc;
  const bool adjacent = connected(search, qc.l[p], w) != 0;
  if (w_query) {
    if (!adjacent) {
      qc.dv[p] += search.input->gamma;
      qc.mv[p] += search.input->tolerances.addmnadjq;
    }
  } else if (adjacent) {
    qc.gv[p] += search.input->tolerances.addgadjnq;
  } else {
    qc.dv[p] += search.input->gamma;
    qc.mv[p] += search.input->mu;
    qc.gv[p] += search.input->gamma;
  }
}

}  // namespace

int remove_from_c(Search& search, int index, int outer) {
  Quasiclique& qc = search.qc;
  const int last = qc.n;
  ++search.counters.remcount;
  int success = remove_query_excess(search, index, last);
  for (int i = 0; i < qc.c; ++i) {
    success = remove_from_member(search, i, index, last, success);
  }
  remove_from_remaining(search, index, last);
  if (success != 0) {
    test_remaining(search, index);
  }
  if (last < outer) {
    restore_removed_to(search, index, last, outer);
  }
  qc.n = index;
  if (success == 0) {
    // The removed vertices keep their marks until they are restored.
    for (int j = qc.c; j < index; ++j) {
      clear_mark(search, qc.l[j]);
    }
  }
  return success;
}

void return_to_c(Search& search, int index) {
  Quasiclique& qc = search.qc;
  const int last = qc.n;
  if (last < index) {
    for (int k = last; k < index; ++k) {
      if (is_query(search, qc.l[k])) {
        qc.e += 1 - search.input->mu;
      }
      clear_mark(search, qc.l[k]);
    }
    // The returning vertices keep their own bounds: they hold the values of the call's entry.
    // The loops are nested by position: each bound receives its changes in block order.
    for (int i = 0; i < last; ++i) {
      change_by_contributions<true>(search, i, last, index);
    }
  }
  qc.n = index;
  qc.r = index;
}

void remove_from_qc(Search& search) {
  Quasiclique& qc = search.qc;
  --qc.c;
  const local_t vertex = qc.l[qc.c];
  const bool active = is_query(search, vertex);
  if (!active) {
    qc.e += search.input->mu;
  }
  for (int i = 0; i < qc.c; ++i) {
    undo_add_at(search, i, vertex, active);
  }
  if (is_marked(search, qc.l[0])) {
    // The add was abandoned before its candidate pass: the candidates were not changed.
    clear_mark(search, qc.l[0]);
    return;
  }
  for (int j = qc.c + 1; j < qc.n; ++j) {
    undo_add_at(search, j, vertex, active);
  }
}

}  // namespace korvex
