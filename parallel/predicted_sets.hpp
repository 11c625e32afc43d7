// The sets a classic run will write, found beforehand by the fast search (an exact search of
// the same problem), with the first query vertex of each in query file order: the seed whose
// search writes it. Seed i's search prunes with the sets of earlier seeds that hold its query
// vertex, so with this family every seed can be searched at once, each with the sets it would
// meet in the sequential run. Read-only once built; any thread may read it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "ordered_run.hpp"

namespace parallel {

class PredictedSets {
 public:
  // No prediction (the fast search could not run): every seed's prediction is that no earlier
  // set holds its query vertex, and valid() is false.
  PredictedSets() = default;

  // Takes the sets (any member order) of a run whose query vertices are query, in file order.
  PredictedSets(const ItemResult& sets, std::span<const graph_enum_t> query,
                graph_enum_t num_vertices);

  // Appends to out every set that holds query[item] and whose first query vertex comes before
  // item in the query file: the sets the sequential run has written when it seeds item and
  // that the seed's search can meet.
  void copy_earlier_sets(std::span<const graph_enum_t> query, std::size_t item,
                         ItemResult& out) const;

  // Appends to out the sets whose first query vertex is at file position item: the sets the
  // sequential run writes from that seed (as sets; not in its order).
  void copy_own_sets(std::size_t item, ItemResult& out) const;

  // Whether the family came from a complete search.
  [[nodiscard]] bool valid() const noexcept { return valid_; }

 private:
  ItemResult sets_;                   // ordered by first_
  std::vector<std::uint64_t> first_;  // per set: the file position of its first query vertex
  // The sets that hold vertex v, increasing: holding_[holding_begin_[v] .. holding_begin_[v + 1]).
  std::vector<std::uint64_t> holding_begin_;
  std::vector<std::uint64_t> holding_;
  bool valid_ = false;
};

// Whether a and b hold the same sets, each set taken without its order and the sets without
// theirs.
[[nodiscard]] bool same_family(const ItemResult& a, const ItemResult& b);

}  // namespace parallel
