// The maximality index: every quasi-clique recorded so far, in a complete tree of fan-out 8
// over quasi-clique numbers. Each node holds one byte per vertex; bit b of a vertex's byte says
// that the vertex belongs to a recorded quasi-clique below the node's b-th child. Blocks are in
// post-order, so growing the tree appends blocks and never moves one. korvex and tarnic use this
// one implementation, each with its own instance, starting level and answer.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "graph.hpp"
#include "zeroed_array.hpp"

namespace korvex {

using graph::graph_enum_t;
using index_t = std::uint8_t;

struct MaxIndex {
  int maxlevel = 0;                  // level of the top node; only grows
  std::vector<std::uint64_t> delta;  // delta[l]: blocks of a subtree topped at level l; maxlevel + 2
  common::ZeroedArray<index_t> qc_index;  // delta[maxlevel] blocks of block_bytes bytes
  std::int64_t block_bytes = 0;           // bytes per block: one per vertex number
};

// An empty index of top level maxlevel with block_bytes bytes per block. Raises
// common::Failure(1) in the system form, "Error allocating helper array for maximality index"
// or "Error allocating quasi-clique maximality index", when memory cannot be had.
void init_max_index(MaxIndex& index, int maxlevel, std::int64_t block_bytes);

// The block number of node (level, word).
[[nodiscard]] std::int64_t max_index(const MaxIndex& index, int level, std::int64_t word);

// Records members as quasi-clique number k, growing the index first when k is the first number
// the top node does not cover. Raises common::Failure(1) with "Error enlarging maximality index
// helper array" or "Error enlarging quasi-clique maximality index" (system form) when growth
// cannot get memory.
void record_qc(MaxIndex& index, std::int64_t k, std::span<const graph_enum_t> members);

// The lowest number of a recorded quasi-clique below node (level, word) whose level-0 bits show
// that it holds every vertex of tested, or -1 when there is none. The AND of the bytes starts
// with the byte of first (a vertex of tested that is likely to be rare in the index).
[[nodiscard]] std::int64_t find_container(const MaxIndex& index, int level, std::int64_t word,
                                          graph_enum_t first,
                                          std::span<const graph_enum_t> tested);

}  // namespace korvex
