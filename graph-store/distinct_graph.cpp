// A graph whose repeated edges are left out: the lists are built with every edge, then each list
// keeps the first entry of each neighbour, in place, and the lists are packed back to back: in
// their block when few entries were left out, else into a block of the size that is left, so that
// no graph keeps much unused room.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "common/run_threads.hpp"
#include "graph-store/graph.hpp"

namespace graph {

namespace {

// Lists up to this long are searched entry by entry; longer ones through a small hash set.
constexpr graph_size_t short_list = 8;

// Keeps the first entry of each neighbour of vertex's list, in order, at the front of the list
// and lowers its degree to what is kept; returns the entries left out. slots is working memory
// for the hash set of a long list.
graph_size_t keep_first_entries(Vertex& vertex, std::vector<graph_enum_t>& slots) {
  Edge* const list = vertex.edge_list;
  const graph_size_t degree = vertex.degree;
  if (degree < 2) {
    return 0;
  }
  graph_size_t kept = 0;
  if (degree <= short_list) {
    for (graph_size_t i = 0; i < degree; ++i) {
      const graph_enum_t v = list[i].vertex;
      graph_size_t j = 0;
      while (j < kept && list[j].vertex != v) {
        ++j;
      }
      if (j == kept) {
        list[kept++].vertex = v;
      }
    }
  } else {
    int bits = 4;
    while ((graph_size_t{1} << bits) < 2 * degree) {
      ++bits;
    }
    slots.assign(std::size_t{1} << bits, -1);
    const std::size_t mask = slots.size() - 1;
    for (graph_size_t i = 0; i < degree; ++i) {
      const graph_enum_t v = list[i].vertex;
      // Fibonacci hashing: the high bits of the product spread nearby vertex numbers.
      auto at = static_cast<std::size_t>(
          (static_cast<std::uint64_t>(static_cast<std::uint32_t>(v)) * 0x9e3779b97f4a7c15ULL) >>
          (64 - bits));
      while (slots[at] != -1 && slots[at] != v) {
        at = (at + 1) & mask;
      }
      if (slots[at] == -1) {
        slots[at] = v;
        list[kept++].vertex = v;
      }
    }
  }
  vertex.degree = kept;
  return degree - kept;
}

// The vertices [first, last) of part t of parts.
std::pair<graph_enum_t, graph_enum_t> vertex_part(graph_enum_t n, int t, int parts) {
  return {static_cast<graph_enum_t>(std::int64_t{n} * t / parts),
          static_cast<graph_enum_t>(std::int64_t{n} * (t + 1) / parts)};
}

// Moves the lists of G, whose degrees were lowered by repeats left out, to lie back to back from
// the start of the edge array, in vertex order, and the presence flags after them: the block keeps
// its size, with the room of the entries left out unused at its end. One thread, since a list may
// move onto the place of the one before it.
void pack_in_place(Graph& G, graph_size_t repeats) {
  Edge* to = G.edge_array;
  for (graph_enum_t u = 0; u < G.num_vertices; ++u) {
    Vertex& vertex = G.vertex[u];
    if (vertex.degree > 0 && vertex.edge_list != to) {
      std::memmove(to, vertex.edge_list, static_cast<std::size_t>(vertex.degree) * sizeof(Edge));
    }
    vertex.edge_list = to;
    to += vertex.degree;
  }
  G.num_edges -= repeats;
  auto* const active = reinterpret_cast<std::int8_t*>(G.edge_array + 2 * G.num_edges);
  std::memmove(active, G.active, static_cast<std::size_t>(G.num_vertices));
  G.active = active;
}

// A block of G's size less the repeats left out, holding G's lists back to back; copied on parts
// threads.
GraphPtr packed_copy(const Graph& G, graph_size_t repeats, int parts) {
  const graph_enum_t nvertices = G.num_vertices;
  GraphPtr packed = make_graph(nvertices, G.num_edges - repeats);
  graph_size_t offset = 0;
  for (graph_enum_t u = 0; u < nvertices; ++u) {
    Vertex& vertex = packed->vertex[u];
    vertex.edge_list = packed->edge_array + offset;
    vertex.degree = G.vertex[u].degree;
    packed->active[u] = 1;
    offset += vertex.degree;
  }
  packed->max_degree = G.max_degree;
  common::run_threads(parts, [&](int t) {
    const auto [first, last] = vertex_part(nvertices, t, parts);
    for (graph_enum_t u = first; u < last; ++u) {
      const Vertex& from = G.vertex[u];
      if (from.degree > 0) {
        std::memcpy(packed->vertex[u].edge_list, from.edge_list,
                    static_cast<std::size_t>(from.degree) * sizeof(Edge));
      }
    }
  });
  return packed;
}

}  // namespace

DistinctGraph build_distinct_graph(graph_enum_t nvertices, std::vector<graph_enum_t>& edge_list,
                                   std::int64_t matrix_cutoff, std::int64_t hash_cutoff,
                                   int threads) {
  const int parts = common::threads_for(edge_list.size(), std::max(threads, 1));
  GraphPtr G =
      build_graph(nvertices, edge_list, std::numeric_limits<std::int64_t>::max(), 0, parts);
  edge_list = std::vector<graph_enum_t>();
  std::vector<graph_size_t> left_out(static_cast<std::size_t>(parts), 0);
  std::vector<graph_size_t> largest(static_cast<std::size_t>(parts), 0);
  common::run_threads(parts, [&](int t) {
    const auto [first, last] = vertex_part(nvertices, t, parts);
    std::vector<graph_enum_t> slots;
    graph_size_t left = 0;
    graph_size_t most = 0;
    for (graph_enum_t u = first; u < last; ++u) {
      left += keep_first_entries(G->vertex[u], slots);
      most = std::max(most, G->vertex[u].degree);
    }
    left_out[static_cast<std::size_t>(t)] = left;
    largest[static_cast<std::size_t>(t)] = most;
  });
  graph_size_t entries_left_out = 0;
  for (const graph_size_t left : left_out) {
    entries_left_out += left;
  }
  DistinctGraph result;
  result.repeats = entries_left_out / 2;  // an edge's two entries go together
  G->max_degree = *std::max_element(largest.begin(), largest.end());
  if (entries_left_out > 0 && entries_left_out <= G->num_edges / 4) {
    pack_in_place(*G, result.repeats);
  } else if (entries_left_out > 0) {
    G = packed_copy(*G, result.repeats, parts);
  }
  if (std::int64_t{G->num_vertices} > matrix_cutoff && G->num_edges <= hash_cutoff) {
    hash_table_init(*G);
  }
  result.G = std::move(G);
  return result;
}

}  // namespace graph
