// The classic search as a driver of threads or processes runs it: one thread's searches of the
// seeds of a run, each with the sets written before it given as its prior sets, and each seed's
// record (its counters, its seeding cycles, whether it ran to its end) returned for the commit.
#pragma once

#include <cstddef>
#include <span>

#include "common/set_sink.hpp"
#include "containment-index/containment_index.hpp"
#include "enumerator/clock.hpp"
#include "enumerator/encoding.hpp"
#include "enumerator/run_control.hpp"
#include "enumerator/search_state.hpp"

namespace korvex {

// A search state, a maximality index and a clock of its own over a run's read-only input, for
// the seeds of the run (seed i is query vertex query[i]) in increasing order. Seed i searched
// with the sets written before it that hold query[i] as its prior sets finds the sequential
// run's sets of that seed, in the sequential run's order, and counts the same counts. Neither
// copied nor moved (its search points into it).
class SeedSearcher {
 public:
  // Searches of input's graph around the vertices of query (both outlive the searcher), with
  // every seed's sets sent to found as they are found and control polled every few thousand
  // steps (it outlives the searcher too; its stop requests stop a seed's search). Raises
  // common::Failure(1) when the memory cannot be had.
  SeedSearcher(const SearchInput& input, std::span<const graph_enum_t> query, RunControl& control,
               common::SetSink found);
  SeedSearcher(const SeedSearcher&) = delete;
  SeedSearcher& operator=(const SeedSearcher&) = delete;
  SeedSearcher(SeedSearcher&&) = delete;
  SeedSearcher& operator=(SeedSearcher&&) = delete;
  ~SeedSearcher() = default;

  // Searches seed item (greater than every seed searched before) with prior's sets (vertices,
  // ends and picked; the rest is set here) as written before it: each of them holds
  // query[item], and they must live until this returns. The seed's own sets go to found, each
  // whole. Returns the seed's record: complete is false when control asked for a stop inside the
  // seed. Raises what found raises.
  [[nodiscard]] SeedRecord search(std::size_t item, PriorSets prior);

 private:
  static void index_prior(void* context);
  static void keep_set(void* context, std::span<const graph_enum_t> members);
  // The seed-done marks of item's search: every query vertex before it in file order.
  void mark_earlier_seeds(std::size_t item);

  std::span<const graph_enum_t> query_;
  common::SetSink found_;
  Clock clock_;
  containment::Index index_;
  Search search_;
  std::size_t marked_ = 0;
};

}  // namespace korvex
