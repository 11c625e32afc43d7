// The per-vertex adjacency hash tables: open addressing with linear probing, one power-of-two
// table per vertex of high degree, all tables in one array placed after the sizes are known.
#include <algorithm>
#include <cstdio>
#include <span>

#include "array_allocation.hpp"
#include "failure.hpp"
#include "graph.hpp"

namespace graph {

namespace {

// Largest table a vertex can have: hash_size is a graph_enum_t and a power of two.
constexpr std::int64_t max_hash_size = std::int64_t{1} << 30;

// Gives every vertex of degree >= min_hash_degree its table size and mask; returns the sum of
// all sizes.
std::uint64_t size_tables(Graph& G) {
  std::uint64_t table_size = 0;
  for (graph_enum_t i = 0; i < G.num_vertices; ++i) {
    Vertex& vertex = G.vertex[i];
    if (vertex.degree < min_hash_degree) {
      continue;
    }
    const std::int64_t min_size = std::int64_t{vertex.degree} * hash_size_factor;
    std::int64_t size = 2;
    while (size < min_size) {
      size *= 2;
    }
    if (size > max_hash_size) {
      common::fail(1,
                   "Unable to build the adjacency hash table of vertex %d: degree %d needs %lld "
                   "slots, more than %lld\n",
                   i, vertex.degree, static_cast<long long>(size),
                   static_cast<long long>(max_hash_size));
    }
    vertex.hash_size = static_cast<graph_enum_t>(size);
    vertex.hash_mask = vertex.hash_size - 1;
    table_size += static_cast<std::uint64_t>(size);
  }
  return table_size;
}

}  // namespace

void hash_table_add(Vertex& vertex, graph_enum_t v) {
  graph_enum_t i = v & vertex.hash_mask;
  while (vertex.hash_list[i] != -1) {
    i = (i + 1) & vertex.hash_mask;
  }
  vertex.hash_list[i] = v;
}

void hash_table_init(Graph& G) {
  const std::uint64_t table_size = size_tables(G);
  G.sides.hash_table = allocate_array<graph_enum_t>(table_size);
  if (!G.sides.hash_table) {
    common::fail(1, "%d: Out of memory for adjacency hash table size %ld\n", mpi_rank,
                 static_cast<long>(table_size));
  }
  G.hash_table = G.sides.hash_table.get();
  std::fill_n(G.hash_table, table_size, graph_enum_t{-1});

  graph_enum_t* tbl_ptr = G.hash_table;
  graph_enum_t hash_count = 0;
  for (graph_enum_t i = 0; i < G.num_vertices; ++i) {
    Vertex& vertex = G.vertex[i];
    if (vertex.hash_size == 0) {
      continue;
    }
    vertex.hash_list = tbl_ptr;
    for (const Edge& edge : std::span(vertex.edge_list, vertex.degree)) {
      hash_table_add(vertex, edge.vertex);
    }
    tbl_ptr += vertex.hash_size;
    ++hash_count;
  }
  std::printf("Hash table of size %ld used for %d vertices, min degree %d, size factor %d\n",
              static_cast<long>(table_size), hash_count, min_hash_degree, hash_size_factor);
}

}  // namespace graph
