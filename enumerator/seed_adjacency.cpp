// The per-seed adjacency answers: the region's local numbering, its adjacency matrix or sorted
// local lists, and the two-hop rows of joining vertices, all from the graph's lists. Repeated
// list entries cost one visit each; a vertex's list is walked at most once per row.
#include "enumerator/seed_adjacency.hpp"

#include <algorithm>
#include <cassert>

#include "common/zeroed_array.hpp"

namespace korvex {
namespace {

void set_bit(row_word_t* row, std::size_t b) { row[b >> 6] |= row_word_t{1} << (b & 63); }

std::span<const graph::Edge> list_of(const graph::Graph& G, graph_enum_t u) {
  const graph::Vertex& vertex = G.vertex[u];
  return {vertex.edge_list, static_cast<std::size_t>(vertex.degree)};
}

// Forgets the previous region: every vertex of it is out of the region again.
void clear_region(SeedAdjacency& adjacency) {
  for (const graph_enum_t v : adjacency.vertices) {
    adjacency.local[static_cast<std::size_t>(v)] = -1;
  }
  adjacency.vertices.clear();
  adjacency.row_owner = -1;
  adjacency.whole_graph = false;
}

// The matrix form: one row of bits per local number, the bit of every region neighbour set.
void build_matrix(SeedAdjacency& adjacency, const graph::Graph& G) {
  const std::size_t k = adjacency.vertices.size();
  const std::size_t words = adjacency.words;
  adjacency.adjacency.assign(k * words, 0);
  if (adjacency.two_hop.size() < k * words) {
    adjacency.two_hop.resize(k * words);
  }
  adjacency.two_hop_done.assign(k, 0);
  for (std::size_t a = 0; a < k; ++a) {
    row_word_t* row = adjacency.adjacency.data() + a * words;
    for (const graph::Edge& edge : list_of(G, adjacency.vertices[a])) {
      const std::int32_t b = adjacency.local[static_cast<std::size_t>(edge.vertex)];
      if (b >= 0) {
        set_bit(row, static_cast<std::size_t>(b));
      }
    }
  }
}

// The list form: each local number's region neighbours, sorted and each once.
void build_lists(SeedAdjacency& adjacency, const graph::Graph& G) {
  const std::size_t k = adjacency.vertices.size();
  adjacency.list_start.resize(k + 1);
  adjacency.list.clear();
  for (std::size_t a = 0; a < k; ++a) {
    const std::size_t start = adjacency.list.size();
    adjacency.list_start[a] = start;
    for (const graph::Edge& edge : list_of(G, adjacency.vertices[a])) {
      const std::int32_t b = adjacency.local[static_cast<std::size_t>(edge.vertex)];
      if (b >= 0) {
        adjacency.list.push_back(b);
      }
    }
    const auto first = adjacency.list.begin() + static_cast<std::ptrdiff_t>(start);
    std::sort(first, adjacency.list.end());
    adjacency.list.erase(std::unique(first, adjacency.list.end()), adjacency.list.end());
  }
  adjacency.list_start[k] = adjacency.list.size();
  adjacency.row.resize(adjacency.words);
}

// Sets in row the bit of every region vertex within two hops of w. Each distinct neighbour x of
// w is visited once: its own bit, then its region neighbours, from its matrix row where that is
// shorter than its list.
void fill_two_hop_row(SeedAdjacency& adjacency, const graph::Graph& G, graph_enum_t w,
                      row_word_t* row) {
  const std::size_t words = adjacency.words;
  std::fill_n(row, words, 0);
  set_bit(row, static_cast<std::size_t>(adjacency.local[static_cast<std::size_t>(w)]));
  const std::uint32_t stamp = next_stamp(adjacency);
  for (const graph::Edge& edge_x : list_of(G, w)) {
    const graph_enum_t x = edge_x.vertex;
    if (adjacency.visit[static_cast<std::size_t>(x)] == stamp) {
      continue;
    }
    adjacency.visit[static_cast<std::size_t>(x)] = stamp;
    const std::int32_t lx = adjacency.local[static_cast<std::size_t>(x)];
    if (lx >= 0) {
      set_bit(row, static_cast<std::size_t>(lx));
      if (adjacency.use_matrix && static_cast<std::size_t>(G.vertex[x].degree) > words) {
        const row_word_t* x_row = adjacency.adjacency.data() + static_cast<std::size_t>(lx) * words;
        for (std::size_t i = 0; i < words; ++i) {
          row[i] |= x_row[i];
        }
        continue;
      }
    }
    for (const graph::Edge& edge_y : list_of(G, x)) {
      const std::int32_t ly = adjacency.local[static_cast<std::size_t>(edge_y.vertex)];
      if (ly >= 0) {
        set_bit(row, static_cast<std::size_t>(ly));
      }
    }
  }
}

}  // namespace

void init_seed_adjacency(SeedAdjacency& adjacency, graph_enum_t num_vertices,
                         std::size_t positions) {
  const auto n = static_cast<std::size_t>(num_vertices);
  // The matrices of one region take at most an eighth of the memory the process may use.
  adjacency.matrix_bytes = std::min(adjacency.matrix_bytes, common::memory_limit_bytes() / 8);
  adjacency.local.assign(n, -1);
  adjacency.visit.assign(n, 0);
  adjacency.stamp = 0;
  adjacency.vertices.clear();
  adjacency.vertices.reserve(positions);
  const std::size_t words = (positions + 63) / 64;
  if (2 * positions * words * sizeof(row_word_t) <= adjacency.matrix_bytes) {
    adjacency.adjacency.reserve(positions * words);
    adjacency.two_hop.reserve(positions * words);
    adjacency.two_hop_done.reserve(positions);
  }
}

std::uint32_t next_stamp(SeedAdjacency& adjacency) {
  if (++adjacency.stamp == 0) {
    // After 2^32 - 1 stamps the old ones could come back: start again from a clean array.
    std::fill(adjacency.visit.begin(), adjacency.visit.end(), 0U);
    adjacency.stamp = 1;
  }
  return adjacency.stamp;
}

void use_whole_graph(SeedAdjacency& adjacency, const graph::Graph& G) {
  const auto n = static_cast<std::size_t>(G.num_vertices);
  const std::size_t words = (n + 63) / 64;
  if (G.num_vertices > whole_graph_vertices ||
      2 * n * words * sizeof(row_word_t) > adjacency.matrix_bytes) {
    return;
  }
  clear_region(adjacency);
  for (std::size_t v = 0; v < n; ++v) {
    adjacency.vertices.push_back(static_cast<graph_enum_t>(v));
    adjacency.local[v] = static_cast<std::int32_t>(v);
  }
  adjacency.words = words;
  adjacency.use_matrix = true;
  build_matrix(adjacency, G);
  adjacency.whole_graph = true;
}

void limit_region_matrices(SeedAdjacency& adjacency, std::size_t bytes) {
  adjacency.matrix_bytes = bytes;
  if (adjacency.whole_graph) {
    clear_region(adjacency);
  }
}

void prepare_region(SeedAdjacency& adjacency, const graph::Graph& G,
                    std::span<const graph_enum_t> region) {
  if (adjacency.whole_graph) {
    return;
  }
  clear_region(adjacency);
  adjacency.vertices.assign(region.begin(), region.end());
  const std::size_t k = region.size();
  for (std::size_t a = 0; a < k; ++a) {
    assert(adjacency.local[static_cast<std::size_t>(region[a])] == -1);
    adjacency.local[static_cast<std::size_t>(region[a])] = static_cast<std::int32_t>(a);
  }
  adjacency.words = (k + 63) / 64;
  adjacency.use_matrix = 2 * k * adjacency.words * sizeof(row_word_t) <= adjacency.matrix_bytes;
  if (adjacency.use_matrix) {
    build_matrix(adjacency, G);
  } else {
    build_lists(adjacency, G);
  }
}

int adjacent_in_lists(const SeedAdjacency& adjacency, std::size_t a, std::size_t b) {
  const auto first = adjacency.list.begin() + static_cast<std::ptrdiff_t>(adjacency.list_start[a]);
  const auto last =
      adjacency.list.begin() + static_cast<std::ptrdiff_t>(adjacency.list_start[a + 1]);
  return std::binary_search(first, last, static_cast<std::int32_t>(b)) ? 1 : 0;
}

const row_word_t* two_hop_row(SeedAdjacency& adjacency, const graph::Graph& G, local_t lw) {
  assert(lw >= 0 && static_cast<std::size_t>(lw) < adjacency.vertices.size());
  const graph_enum_t w = adjacency.vertices[static_cast<std::size_t>(lw)];
  if (adjacency.use_matrix) {
    row_word_t* row = adjacency.two_hop.data() + static_cast<std::size_t>(lw) * adjacency.words;
    if (adjacency.two_hop_done[static_cast<std::size_t>(lw)] == 0) {
      fill_two_hop_row(adjacency, G, w, row);
      adjacency.two_hop_done[static_cast<std::size_t>(lw)] = 1;
    }
    return row;
  }
  if (adjacency.row_owner != lw) {
    fill_two_hop_row(adjacency, G, w, adjacency.row.data());
    adjacency.row_owner = lw;
  }
  return adjacency.row.data();
}

}  // namespace korvex
