// The sets a run has written so far, kept for the searches still to come: the committing thread
// appends each item's sets, and searching threads copy the sets that hold a given vertex. Set
// numbers count from 0 in commit order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "containment-index/containment_index.hpp"
#include "parallel/ordered_run.hpp"

namespace parallel {

class CommittedSets {
 public:
  // An empty family over the vertex numbers 0 .. num_vertices - 1.
  explicit CommittedSets(graph_enum_t num_vertices);

  // Appends the sets of result as the next set numbers. Called by one thread at a time (the
  // committing one); readers wait while it appends.
  void append(const ItemResult& result);

  // Appends to out, as one set each, every set committed so far that holds vertex, in set order,
  // and returns the number of sets committed at that moment. Safe from any thread. Raises what
  // containment::add_set raises (the index of the sets is brought up to date first).
  std::uint64_t copy_sets_holding(graph_enum_t vertex, ItemResult& out) const;

  // Whether a set numbered from from on holds vertex. Safe from any thread; raises as
  // copy_sets_holding does.
  [[nodiscard]] bool holds_since(graph_enum_t vertex, std::uint64_t from) const;

  [[nodiscard]] std::uint64_t size() const noexcept { return ends_.size(); }

 private:
  // Records the sets appended since the last call in the index; with mutex_ held.
  void index_all() const;

  mutable std::mutex mutex_;
  mutable containment::Index index_;    // which of the first sets hold each vertex
  std::vector<graph_enum_t> vertices_;  // the sets one after another
  std::vector<std::uint64_t> ends_;     // ends_[k]: end of set k in vertices_
};

}  // namespace parallel
