// The enumeration recursion: prune the candidates, include the most critical one and search
// below, then exclude it, until no candidate is left; a quasi-clique whose candidates run out is
// written unless a set containing it has been reported. Every call leaves the search state as it
// found it: the positions [0, outer) hold the same vertices with the same bounds, none marked.
#include <optional>

#include "enumerator/run_setup.hpp"
#include "enumerator/search.hpp"
#include "enumerator/search_steps.hpp"

namespace korvex {
namespace {

// Gives the call's removed block back, if it has one.
void restore_call(Search& search, int outer) {
  if (outer > search.qc.n) {
    return_to_c(search, outer);
  }
}

// Include branch: every quasi-clique with the candidate chosen at c, searched one level down.
// subsumed takes what the deeper call reports. Returns the call's result when the report
// covers all the call began with (nothing was removed yet, so nothing is restored) or all it
// still has; nothing when the call goes on.
std::optional<int> include_chosen(Search& search, int outer, int& subsumed) {
  if (add_to_qc(search) == 0) {
    remove_from_qc(search);
    return std::nullopt;
  }
  subsumed = enumerate(search);
  remove_from_qc(search);
  if (subsumed <= 0) {
    return std::nullopt;
  }
  if (outer <= subsumed) {
    return subsumed;
  }
  if (subsumed >= search.qc.n) {
    restore_call(search, outer);
    return -1;
  }
  subsumed = -1;
  return std::nullopt;
}

// Exclude branch: the chosen candidate, back at c, leaves for the rest of the call; then the
// pruning pass and the size and maximality test. Returns the call's result when the call ends
// here, nothing when it goes on.
std::optional<int> exclude_chosen(Search& search, int outer, int subsumed) {
  Quasiclique& qc = search.qc;
  qc_swap(qc, qc.c, qc.n - 1);
  if (remove_from_c(search, qc.n - 1, outer) == 0) {
    return_to_c(search, outer);
    return subsumed;
  }
  if (check_candidates(search, outer) == -1) {
    restore_call(search, outer);
    return subsumed;
  }
  if (check_maximality(search) == 0) {
    const int k = qc.n;
    restore_call(search, outer);
    return k;
  }
  return std::nullopt;
}

}  // namespace

// The result tells the caller what was found below. 0: nothing that contains the members was
// written or known. k > 0: a set of k vertices containing every member is written or known (too
// small or covered by an earlier output); the caller compares it with its own outer and n. -1:
// something containing the members was found, but it does not cover the caller's whole set.
int enumerate(Search& search) {
  Quasiclique& qc = search.qc;
  count_step(search);
  ++search.counters.enumcount;
  const int outer = qc.n;
  const int candidates = check_candidates(search, outer);
  if (candidates == -1 || (candidates == 1 && check_maximality(search) == 0)) {
    return_to_c(search, outer);
    return 0;
  }
  int subsumed = 0;
  for (;;) {
    if (qc.n <= qc.c) {
      if (subsumed == 0) {
        output_qc(search);
        subsumed = qc.n;
      }
      restore_call(search, outer);
      return subsumed;
    }
    candidate_vertex(search);
    if (const std::optional<int> result = include_chosen(search, outer, subsumed)) {
      return *result;
    }
    if (const std::optional<int> result = exclude_chosen(search, outer, subsumed)) {
      return *result;
    }
  }
}

}  // namespace korvex
