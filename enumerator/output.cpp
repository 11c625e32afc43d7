// The search state's side of the maximality index: the containment test of the members and
// candidates against the index the search holds, the sending of a quasi-clique to the search's
// sink, and the sink of the sequential run, which writes it and records it in the index.
#include <cassert>

#include "enumerator/run_setup.hpp"
#include "enumerator/search.hpp"

namespace korvex {

index_t check_max(Search& search) {
  const Quasiclique& qc = search.qc;
  assert(qc.c >= 1 && qc.n >= qc.c && search.index != nullptr);
  const int found = find_seed_container(search.containers, *search.index, search.adjacency, qc);
  if (found >= 0) {
    return found != 0 ? 0 : 1;
  }
  PriorSets& prior = search.prior;
  if (!prior.picked.empty() && !prior.indexed) {
    // The rows cannot answer for this seed any more: the index must hold every set.
    prior.indexed = true;
    prior.to_index(prior.context);
  }
  const std::span<const graph_enum_t> tested(qc.v.data(), static_cast<std::size_t>(qc.n));
  return containment::has_container(*search.index, search.recent, tested) ? 0 : 1;
}

int check_maximality(Search& search) {
  if (search.qc.n < search.input->min_qc_size) {
    return 0;
  }
  return check_max(search);
}

void output_qc(Search& search) {
  const Quasiclique& qc = search.qc;
  assert(qc.c >= 1 && qc.s == 0 && search.sink);
  search.sink(std::span<const graph_enum_t>(qc.v.data(), static_cast<std::size_t>(qc.c)));
  if (search.control != nullptr && stop_reason(*search.control) != StopReason::none) {
    throw SearchStopped{};
  }
}

void commit_qc(void* context, std::span<const graph_enum_t> members) {
  RunCommit& commit = *static_cast<RunCommit*>(context);
  RunControl* control = commit.control;
  if (control != nullptr && control->max_results >= 0 && commit.num_qcs >= control->max_results) {
    request_stop(*control, StopReason::max_results);
    return;
  }
  if (commit.line) {
    commit.line(members);
  } else {
    commit.out.write_number(members[0]);
    for (std::size_t i = 1; i < members.size(); ++i) {
      commit.out.put(' ');
      commit.out.write_number(members[i]);
    }
    commit.out.put('\n');
  }
  if (commit.index_written) {
    (void)containment::add_set(commit.index, members);
  }
  ++commit.num_qcs;
  if (control != nullptr && control->max_results >= 0 && commit.num_qcs >= control->max_results) {
    request_stop(*control, StopReason::max_results);
  }
}

}  // namespace korvex
