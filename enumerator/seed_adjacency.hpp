// The adjacency answers of one seed's search: the seed's region (the seed and its candidates,
// numbered locally in the order seeding placed them) with a bit matrix of adjacency over the
// local numbers, or sorted local neighbour lists where the region is too large for a matrix, and
// the vertices within two hops of a joining vertex as a row of bits over the region. Everything
// is built when the seed is prepared from the graph's lists, which stay read-only; the buffers
// are kept from seed to seed and grow only when a larger region comes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "graph-store/graph.hpp"

namespace korvex {

using graph::graph_enum_t;
using row_word_t = std::uint64_t;
using local_t = std::int32_t;  // a vertex's number within the current region

// The default limit for the two bit matrices of a region together (at most an eighth of the
// memory the process may use): larger regions use sorted lists. 2 x 8192^2 bits are 16 MB; a region
// of that size costs tens of millions of adjacency tests in seeding alone.
constexpr std::size_t default_matrix_bytes = std::size_t{256} << 20;

// A graph of at most this many vertices is one region for all seeds, numbered by vertex number:
// its matrices (at most 16 MB) are built once, and a two-hop row once per vertex and run.
constexpr graph_enum_t whole_graph_vertices = 8192;

// Invariant between seeds: local[v] is -1 for every vertex not in the region, and the local
// number of v in [0, vertices.size()) for every region vertex; vertices is its inverse.
struct SeedAdjacency {
  std::vector<std::int32_t> local;                  // per graph vertex: its local number, or -1
  std::vector<graph_enum_t> vertices;               // per local number: the vertex
  std::size_t words = 0;                            // words of one row of bits over the region
  bool use_matrix = true;                           // the region's bits are in the matrices below
  bool whole_graph = false;                         // the region is the whole graph, for every seed
  std::size_t matrix_bytes = default_matrix_bytes;  // the largest pair of matrices to build
  std::vector<row_word_t> adjacency;                // matrix form: one row per local number
  std::vector<row_word_t> two_hop;                  // matrix form: the two-hop rows computed so far
  std::vector<std::uint8_t> two_hop_done;  // matrix form: per local number, its row is computed
  std::vector<std::size_t> list_start;     // list form: local number i's neighbours are
  std::vector<std::int32_t> list;          //   list[list_start[i] .. list_start[i + 1]), sorted
  std::vector<row_word_t> row;             // list form: the last two-hop row computed
  std::int32_t row_owner = -1;             // list form: whose row that is, -1 for none
  std::vector<std::uint32_t> visit;        // per graph vertex: the stamp of its last visit
  std::uint32_t stamp = 0;                 // the current visit's stamp
};

// Sizes the per-vertex arrays for a graph of num_vertices vertices and the region buffers for
// regions of up to positions vertices, so that seeds of that size allocate nothing.
void init_seed_adjacency(SeedAdjacency& adjacency, graph_enum_t num_vertices,
                         std::size_t positions);

// A fresh visit stamp: every vertex counts as not visited under it.
[[nodiscard]] std::uint32_t next_stamp(SeedAdjacency& adjacency);

// Makes the whole graph G the region of every seed, numbered by vertex number, when it has at
// most whole_graph_vertices vertices and its matrices fit in matrix_bytes; builds them.
void use_whole_graph(SeedAdjacency& adjacency, const graph::Graph& G);

// Sets the limit of the region matrices, leaving the whole-graph region: later regions are
// built per seed, in the list form when their matrices would pass bytes.
void limit_region_matrices(SeedAdjacency& adjacency, std::size_t bytes);

// Makes region (distinct vertices; the seed first) the current region, numbered in that order,
// and builds its adjacency answers from the lists of G; nothing with the whole-graph region.
// May grow the buffers.
void prepare_region(SeedAdjacency& adjacency, const graph::Graph& G,
                    std::span<const graph_enum_t> region);

// The list form of adjacent, by binary search in a's sorted local neighbours.
[[nodiscard]] int adjacent_in_lists(const SeedAdjacency& adjacency, std::size_t a, std::size_t b);

// 1 if the region vertices of local numbers a and b are adjacent or a = b, else 0.
[[nodiscard]] inline int adjacent(const SeedAdjacency& adjacency, local_t a, local_t b) {
  if (a == b) {
    return 1;
  }
  const auto i = static_cast<std::size_t>(a);
  const auto j = static_cast<std::size_t>(b);
  if (adjacency.use_matrix) {
    return static_cast<int>((adjacency.adjacency[i * adjacency.words + (j >> 6)] >> (j & 63)) & 1U);
  }
  return adjacent_in_lists(adjacency, i, j);
}

// The adjacency of one region vertex, for loops that test many others against it: its matrix
// row, or (list form) null and its local number.
struct AdjacencyRow {
  const row_word_t* bits;
  std::size_t local;
};

[[nodiscard]] inline AdjacencyRow adjacency_row(const SeedAdjacency& adjacency, local_t a) {
  const auto i = static_cast<std::size_t>(a);
  if (adjacency.use_matrix) {
    return {adjacency.adjacency.data() + i * adjacency.words, i};
  }
  return {nullptr, i};
}

// 1 if the region vertex b is adjacent to the row's vertex, else 0; requires b to be another.
[[nodiscard]] inline int adjacent_in_row(const SeedAdjacency& adjacency, const AdjacencyRow& row,
                                         local_t b) {
  const auto j = static_cast<std::size_t>(b);
  if (row.bits != nullptr) {
    return static_cast<int>((row.bits[j >> 6] >> (j & 63)) & 1U);
  }
  return adjacent_in_lists(adjacency, row.local, j);
}

// The region vertices within two hops of the region vertex a in G (a itself included), as a row
// of bits over the local numbers; valid until the next call or the next region. The common
// neighbour may lie outside the region.
[[nodiscard]] const row_word_t* two_hop_row(SeedAdjacency& adjacency, const graph::Graph& G,
                                            local_t a);

// The bit of local number b in a row.
[[nodiscard]] inline bool in_row(const row_word_t* row, local_t b) {
  const auto j = static_cast<std::size_t>(b);
  return ((row[j >> 6] >> (j & 63)) & 1U) != 0;
}

}  // namespace korvex
