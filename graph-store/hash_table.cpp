// The per-vertex adjacency hash tables: open addressing with linear probing, one power-of-two
// table per vertex of high degree, all tables in one array placed after the sizes are known.
// A neighbour listed several times (a repeated edge) is entered once, so the build costs what
// the distinct neighbours cost.
#include <algorithm>
#include <cstdint>
#include <new>
#include <span>
#include <string>

#include "common/failure.hpp"
#include "common/zeroed_array.hpp"
#include "graph-store/array_allocation.hpp"
#include "graph-store/graph.hpp"

namespace graph {

namespace {

// Largest table a vertex can have: a vertex number hashes to at most 2^31 slots.
constexpr graph_size_t max_hash_size = graph_size_t{1} << 31;

// Gives every vertex of degree >= min_hash_degree its table size and mask; returns the sum of
// all sizes.
std::uint64_t size_tables(Graph& G) {
  std::uint64_t table_size = 0;
  for (graph_enum_t i = 0; i < G.num_vertices; ++i) {
    const graph_size_t degree = G.vertex[i].degree;
    if (degree < min_hash_degree) {
      continue;
    }
    const graph_size_t min_size =
        degree <= max_hash_size / hash_size_factor ? degree * hash_size_factor : max_hash_size + 1;
    graph_size_t size = 2;
    while (size < min_size && size <= max_hash_size) {
      size *= 2;
    }
    if (size > max_hash_size) {
      common::fail(1,
                   "Unable to build the adjacency hash table of vertex %d: degree %lld needs more "
                   "than %lld slots\n",
                   i, static_cast<long long>(degree), static_cast<long long>(max_hash_size));
    }
    G.hash[i].hash_size = size;
    G.hash[i].hash_mask = size - 1;
    table_size += static_cast<std::uint64_t>(size);
  }
  return table_size;
}

// The per-vertex table records, all without a table.
void allocate_heads(Graph& G) {
  try {
    G.sides.hash = std::make_unique<HashTable[]>(static_cast<std::size_t>(G.num_vertices));
  } catch (const std::bad_alloc&) {
    common::fail_allocation(1, "%d: Out of memory for adjacency hash table size %lld\n", mpi_rank,
                            static_cast<long long>(G.num_vertices));
  }
  G.hash = G.sides.hash.get();
}

}  // namespace

void hash_table_add(HashTable& table, graph_enum_t v) {
  auto i = static_cast<graph_size_t>(v) & table.hash_mask;
  while (table.hash_list[i] != -1) {
    if (table.hash_list[i] == v) {
      return;  // a repeated edge: the neighbour is there already
    }
    i = (i + 1) & table.hash_mask;
  }
  table.hash_list[i] = v;
}

void hash_table_init(Graph& G) {
  allocate_heads(G);
  const std::uint64_t table_size = size_tables(G);
  if (table_size > common::memory_limit_bytes() / sizeof(graph_enum_t)) {
    common::fail_allocation(1, "%d: Out of memory for adjacency hash table size %ld\n", mpi_rank,
                            static_cast<long>(table_size));
  }
  G.sides.hash_table = allocate_array<graph_enum_t>(table_size);
  if (!G.sides.hash_table) {
    common::fail_allocation(1, "%d: Out of memory for adjacency hash table size %ld\n", mpi_rank,
                            static_cast<long>(table_size));
  }
  G.hash_table = G.sides.hash_table.get();
  std::fill_n(G.hash_table, table_size, graph_enum_t{-1});

  graph_enum_t* tbl_ptr = G.hash_table;
  for (graph_enum_t i = 0; i < G.num_vertices; ++i) {
    HashTable& table = G.hash[i];
    if (table.hash_size == 0) {
      continue;
    }
    table.hash_list = tbl_ptr;
    const Vertex& vertex = G.vertex[i];
    for (const Edge& edge : std::span(vertex.edge_list, static_cast<std::size_t>(vertex.degree))) {
      hash_table_add(table, edge.vertex);
    }
    tbl_ptr += table.hash_size;
  }
}

std::string hash_table_summary(const Graph& G) {
  std::int64_t table_size = 0;
  graph_enum_t hash_count = 0;
  for (const HashTable& table : std::span(G.hash, static_cast<std::size_t>(G.num_vertices))) {
    table_size += table.hash_size;
    hash_count += table.hash_size != 0 ? 1 : 0;
  }
  return "Hash table of size " + std::to_string(table_size) + " used for " +
         std::to_string(hash_count) + " vertices, min degree " + std::to_string(min_hash_degree) +
         ", size factor " + std::to_string(hash_size_factor) + "\n";
}

}  // namespace graph
