// Removing and restoring candidates: taking candidates out into the current recursion call's
// removed block (with further pruning), giving the block back when the call ends, and undoing
// the last add. Every change is a candidate or member contribution added or taken away; no bound
// is ever recomputed.
#include "search.hpp"
#include "search_steps.hpp"

namespace korvex {
namespace {

// Adds (adding) or takes away the candidate contributions of the vertices at positions
// [from, to) to the bounds at position p, in position order. The bounds are carried in locals
// through the loop: each receives the same additions in the same order as in place, so the
// result is the same to the last bit.
template <bool adding>
void change_by_contributions(Run& run, int p, int from, int to) {
  Quasiclique& qc = run.qc;
  const auto change = [](double& bound, double by) {
    if constexpr (adding) {
      bound += by;
    } else {
      bound -= by;
    }
  };
  const AdjacencyRow row = adjacency_row(run.adjacency, qc.v[p]);
  const double one_minus_gamma = 1 - run.gamma;
  const double one_minus_mu = 1 - run.mu;
  const double remgadjnq = run.tolerances.remgadjnq;
  const double remmnadjq = run.tolerances.remmnadjq;
  double dv = qc.dv[p];
  double gv = qc.gv[p];
  double mv = qc.mv[p];
  for (int k = from; k < to; ++k) {
    const graph_enum_t u = qc.v[k];
    if (adjacent_in_row(run.adjacency, row, u) != 0) {
      change(dv, one_minus_gamma);
      if (is_query(run, u)) {
        change(gv, one_minus_mu);
        change(mv, one_minus_gamma);
      } else {
        change(gv, remgadjnq);
      }
    } else if (is_query(run, u)) {
      change(mv, remmnadjq);
    }
  }
  qc.dv[p] = dv;
  qc.gv[p] = gv;
  qc.mv[p] = mv;
}

// The query excess loses the removed query vertices R = [index, last). When one more non-query
// member would make a still holding e fail, every non-query vertex at [c, last) is marked.
[[nodiscard]] int remove_query_excess(Run& run, int index, int last) {
  Quasiclique& qc = run.qc;
  for (int j = index; j < last; ++j) {
    if (is_query(run, qc.v[j])) {
      qc.e -= 1 - run.mu;
    }
  }
  int success = 1;
  if (fails(qc.e)) {
    success = 0;
    ++run.counters.ebound;
  }
  if (critical(qc.e, run.mu) && success != 0) {
    mark_non_query(run, qc.c, last);
  }
  return success;
}

// The member at position i loses the candidate contribution of every vertex of R, in position
// order, each step checked; then, while nothing has failed, the rules for critical members over
// the remaining candidates and R.
[[nodiscard]] int remove_from_member(Run& run, int i, int index, int last, int success) {
  Quasiclique& qc = run.qc;
  Counters& counters = run.counters;
  const AdjacencyRow row = adjacency_row(run.adjacency, qc.v[i]);
  for (int j = index; j < last; ++j) {
    const graph_enum_t u = qc.v[j];
    if (adjacent_in_row(run.adjacency, row, u) != 0) {
      qc.dv[i] -= 1 - run.gamma;
      counters.dvbound += fails(qc.dv[i]) ? 1 : 0;
      if (is_query(run, u)) {
        qc.gv[i] -= 1 - run.mu;
        qc.mv[i] -= 1 - run.gamma;
      } else {
        qc.gv[i] -= run.tolerances.remgadjnq;
      }
      counters.gvbound += fails(qc.gv[i]) ? 1 : 0;
      counters.mvbound += fails(qc.mv[i]) ? 1 : 0;
      if (fails(qc.dv[i]) || fails(qc.gv[i]) || fails(qc.mv[i])) {
        success = 0;
      }
    } else if (is_query(run, u)) {
      qc.mv[i] -= run.tolerances.remmnadjq;
      if (fails(qc.mv[i])) {
        success = 0;
        ++counters.mvbound;
      }
    }
  }
  if (success != 0) {
    rule_dc(run, i, qc.c, last);
    rule_g1(run, i, qc.c, last);
    rule_g2(run, i, qc.c, last);
    rule_m1(run, i, qc.c, last);
    rule_m2(run, i, qc.c, last);
  }
  return success;
}

// The remaining candidates [c, index) lose the contributions of R, untested. The loops are
// nested by position: each bound still receives its changes in the order of R.
void remove_from_remaining(Run& run, int index, int last) {
  for (int j = run.qc.c; j < index; ++j) {
    change_by_contributions<false>(run, j, index, last);
  }
}

// Each remaining candidate is tested once, dv before gv before mv; the first failing bound marks
// it and counts.
void test_remaining(Run& run, int index) {
  const Quasiclique& qc = run.qc;
  Counters& counters = run.counters;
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
      set_mark(run, qc.v[j]);
      ++*counter;
    }
  }
}

// The vertices of R get back the contributions of the vertices [last, outer) that this call
// removed before, so that each holds the bounds it had with the call's entry candidates.
void restore_removed_to(Run& run, int index, int last, int outer) {
  for (int j = index; j < last; ++j) {
    change_by_contributions<true>(run, j, last, outer);
  }
}

// The member-minus-candidate difference of the leaving vertex w, added back at position p.
void undo_add_at(Run& run, int p, graph_enum_t w, bool w_query) {
  Quasiclique& qc = run.qc;
  const bool adjacent = connected(run, qc.v[p], w) != 0;
  if (w_query) {
    if (!adjacent) {
      qc.dv[p] += run.gamma;
      qc.mv[p] += run.tolerances.addmnadjq;
    }
  } else if (adjacent) {
    qc.gv[p] += run.tolerances.addgadjnq;
  } else {
    qc.dv[p] += run.gamma;
    qc.mv[p] += run.mu;
    qc.gv[p] += run.gamma;
  }
}

}  // namespace

int remove_from_c(Run& run, int index, int outer) {
  Quasiclique& qc = run.qc;
  const int last = qc.n;
  ++run.counters.remcount;
  int success = remove_query_excess(run, index, last);
  for (int i = 0; i < qc.c; ++i) {
    success = remove_from_member(run, i, index, last, success);
  }
  remove_from_remaining(run, index, last);
  if (success != 0) {
    test_remaining(run, index);
  }
  if (last < outer) {
    restore_removed_to(run, index, last, outer);
  }
  qc.n = index;
  if (success == 0) {
    // The removed vertices keep their marks until they are restored.
    for (int j = qc.c; j < index; ++j) {
      clear_mark(run, qc.v[j]);
    }
  }
  return success;
}

void return_to_c(Run& run, int index) {
  Quasiclique& qc = run.qc;
  const int last = qc.n;
  if (last < index) {
    for (int k = last; k < index; ++k) {
      if (is_query(run, qc.v[k])) {
        qc.e += 1 - run.mu;
      }
      clear_mark(run, qc.v[k]);
    }
    // The returning vertices keep their own bounds: they hold the values of the call's entry.
    // The loops are nested by position: each bound receives its changes in block order.
    for (int i = 0; i < last; ++i) {
      change_by_contributions<true>(run, i, last, index);
    }
  }
  qc.n = index;
  qc.r = index;
}

void remove_from_qc(Run& run) {
  Quasiclique& qc = run.qc;
  --qc.c;
  const graph_enum_t vertex = qc.v[qc.c];
  const bool active = is_query(run, vertex);
  if (!active) {
    qc.e += run.mu;
  }
  for (int i = 0; i < qc.c; ++i) {
    undo_add_at(run, i, vertex, active);
  }
  if (is_marked(run, qc.v[0])) {
    // The add was abandoned before its candidate pass: the candidates were not changed.
    clear_mark(run, qc.v[0]);
    return;
  }
  for (int j = qc.c + 1; j < qc.n; ++j) {
    undo_add_at(run, j, vertex, active);
  }
}

}  // namespace korvex
