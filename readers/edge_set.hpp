// The repeats of an edge list's edges, in either orientation, found once its edges are read:
// the first line of each edge is kept, as a set of the edges seen line by line would keep it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "graph-store/graph.hpp"

namespace readers {

// Leaves out of ends (two vertex numbers per edge, each in [0, n), the two of an edge different)
// every edge that repeats an earlier one in either orientation, keeping the others in their
// order, and returns how many it left out; ends then holds the edges kept. No set of every edge
// is built: the edges are placed by the bucket of their lower end (8 bytes an edge, beside a
// byte each for the result) and the repeats are marked bucket by bucket, each lower end's edges
// in file order. threads threads (at least one) share the work; the result is the same for
// every count.
[[nodiscard]] std::int64_t remove_repeats(std::vector<graph::graph_enum_t>& ends, graph::graph_enum_t n,
                            int threads);

}  // namespace readers
