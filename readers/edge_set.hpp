// The undirected edges an edge list has shown so far, so that a repeat of an edge, in either
// orientation, is found as the line is read: an open-addressing table of the edges' ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "graph.hpp"
#include "huge_pages.hpp"

namespace readers {

class EdgeSet {
 public:
  // Adds the edge {a, b} (a != b, both >= 0); true when the set did not hold it yet.
  bool insert(graph::graph_enum_t a, graph::graph_enum_t b);
  // Asks the processor for the slot where {a, b} is looked up first; only a hint. Requires a
  // table (after reserve_for).
  void prefetch(graph::graph_enum_t a, graph::graph_enum_t b) const noexcept {
    __builtin_prefetch(&slots_[home_of(key_of(a, b), slots_.size() - 1)]);
  }
  // Grows the table so that count more edges keep it at most 3/4 full, so that the slots
  // prefetched for them stay where they are.
  void reserve_for(std::size_t count);
  // Gives the memory back; the set is empty then.
  void release() noexcept;

 private:
  // The ends, lower one in the high half: never 0, as the ends differ, so 0 marks an empty slot.
  static std::uint64_t key_of(graph::graph_enum_t a, graph::graph_enum_t b) noexcept {
    const auto low = static_cast<std::uint64_t>(a < b ? a : b);
    const auto high = static_cast<std::uint64_t>(a < b ? b : a);
    return low << 32 | high;
  }
  static std::size_t home_of(std::uint64_t key, std::size_t mask) noexcept;
  void grow();

  std::vector<std::uint64_t, common::HugePageAllocator<std::uint64_t>> slots_;
  std::size_t size_ = 0;
};

// Leaves out of ends (two vertex numbers per edge, each in [0, n), the two of an edge different)
// every edge that repeats an earlier one in either orientation, keeping the others in their
// order, and returns how many it left out; ends shrinks to the edges kept. Instead of a set of
// every edge, the edges are laid out by their lower end (4 bytes an edge) and each lower end's
// list, which keeps file order, is searched for repeats; threads threads (at least one) share
// the lower ends out, and the result is the same for every count.
std::int64_t remove_repeats(std::vector<graph::graph_enum_t>& ends, graph::graph_enum_t n,
                            int threads);

}  // namespace readers
