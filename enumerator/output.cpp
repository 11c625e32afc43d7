// The search state's side of the maximality index: the containment test of the members and
// candidates, and the output of a quasi-clique with its recording in the index.
#include <cassert>

#include "run_setup.hpp"

namespace korvex {

index_t check_max(const Run& run, int level, std::int64_t word) {
  const Quasiclique& qc = run.qc;
  assert(qc.c >= 1 && qc.n >= qc.c);
  // The member added last is the least likely to be in many recorded quasi-cliques, so the AND
  // starts with its byte.
  const std::span<const graph_enum_t> tested(qc.v.data(), static_cast<std::size_t>(qc.n));
  return find_container(run.index, level, word, qc.v[static_cast<std::size_t>(qc.c) - 1], tested) >=
                 0
             ? 0
             : 1;
}

int check_maximality(const Run& run) {
  if (run.qc.n < run.min_qc_size) {
    return 0;
  }
  return check_max(run, run.index.maxlevel, 0);
}

void output_qc(Run& run) {
  const Quasiclique& qc = run.qc;
  assert(qc.c >= 1 && qc.s == 0);
  run.out.write_number(qc.v[static_cast<std::size_t>(qc.s)]);
  for (int i = qc.s + 1; i < qc.c; ++i) {
    run.out.put(' ');
    run.out.write_number(qc.v[static_cast<std::size_t>(i)]);
  }
  run.out.put('\n');
  record_qc(run.index, run.num_qcs,
            std::span<const graph_enum_t>(qc.v.data(), static_cast<std::size_t>(qc.c)));
  ++run.num_qcs;
}

}  // namespace korvex
