// The single block of a graph (header, vertex records, edge array), its release with the side
// structures, and the small operations over it: printing and low-degree deletion.
#include "graph-store/graph.hpp"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <new>

#include "common/failure.hpp"
#include "common/zeroed_array.hpp"

namespace graph {

namespace {

// Bytes of the header up to the vertex records, which follow it aligned for their type.
constexpr graph_size_t base_size =
    (sizeof(Graph) + alignof(Vertex) - 1) / alignof(Vertex) * alignof(Vertex);

static_assert(alignof(Graph) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
static_assert(base_size % alignof(Edge) == 0 && sizeof(Vertex) % alignof(Edge) == 0);

}  // namespace

graph_size_t graph_block_size(graph_size_t nvertices, graph_size_t nedges) noexcept {
  // Each term stays far below 2^63 for counts within the limits below; beyond them, none.
  constexpr graph_size_t max_entries = graph_size_t{1} << 56;
  if (nvertices < 0 || nedges < 0 || nvertices > max_vertices || nedges > max_entries / 2) {
    return -1;
  }
  const graph_size_t vertex_size = nvertices * graph_size_t{sizeof(Vertex)};
  const graph_size_t edge_size = 2 * nedges * graph_size_t{sizeof(Edge)};
  return base_size + vertex_size + edge_size + nvertices;
}

GraphPtr make_graph(graph_size_t nvertices, graph_size_t nedges) {
  if (nvertices < 0 || nedges < 0) {
    common::fail(1, "Unable to allocate graph of %lld vertices and %lld edges: negative size\n",
                 static_cast<long long>(nvertices), static_cast<long long>(nedges));
  }
  if (nvertices > max_vertices) {
    common::fail(1,
                 "Unable to allocate graph of %lld vertices and %lld edges: vertex numbers "
                 "are 32-bit, so at most %lld vertices\n",
                 static_cast<long long>(nvertices), static_cast<long long>(nedges),
                 static_cast<long long>(max_vertices));
  }
  const graph_size_t block_size = graph_block_size(nvertices, nedges);
  const std::size_t limit = common::memory_limit_bytes();
  if (block_size < 0 || static_cast<std::size_t>(block_size) > limit) {
    common::fail_allocation(
        1, "Unable to allocate graph of size %lld\n",
        static_cast<long long>(block_size < 0 ? std::numeric_limits<graph_size_t>::max()
                                              : block_size));
  }
  void* block = ::operator new(static_cast<std::size_t>(block_size), std::nothrow);
  if (block == nullptr) {
    common::fail_allocation(1, "Unable to allocate graph of size %lld\n",
                            static_cast<long long>(block_size));
  }
  auto* bytes = static_cast<unsigned char*>(block);
  auto* G = new (block) Graph{};
  GraphPtr owner(G);
  const graph_size_t edge_offset = base_size + nvertices * graph_size_t{sizeof(Vertex)};
  const auto n = static_cast<std::size_t>(nvertices);
  const auto entries = 2 * static_cast<std::size_t>(nedges);
  // edge_list stays unset: it is read only where degree is non-zero, and the reader sets it.
  G->vertex = reinterpret_cast<Vertex*>(bytes + base_size);
  for (std::size_t i = 0; i < n; ++i) {
    auto* vertex = new (&G->vertex[i]) Vertex;
    vertex->degree = 0;
  }
  G->edge_array = reinterpret_cast<Edge*>(bytes + edge_offset);
  std::uninitialized_default_construct_n(G->edge_array, entries);
  G->active = reinterpret_cast<std::int8_t*>(G->edge_array + entries);
  std::fill_n(G->active, n, std::int8_t{-1});
  G->num_vertices = static_cast<graph_enum_t>(nvertices);
  G->num_active_vertices = static_cast<graph_enum_t>(nvertices);
  G->num_edges = nedges;
  G->max_degree = 0;
  G->graph_size = block_size;
  G->edge_offset = edge_offset;
  G->hash_table = nullptr;
  G->hash = nullptr;
  return owner;
}

void free_graph(Graph* G) noexcept {
  if (G == nullptr) {
    return;
  }
  G->sides.hash_table.reset();
  G->sides.hash.reset();
  G->~Graph();
  ::operator delete(static_cast<void*>(G));
}

void GraphDeleter::operator()(Graph* G) const noexcept { free_graph(G); }

void print_graph(const Graph& G) {
  std::printf("%d\t%lld\n", G.num_vertices, static_cast<long long>(G.num_edges));
  for (graph_enum_t u = 0; u < G.num_vertices; ++u) {
    const Vertex& vertex = G.vertex[u];
    for (graph_size_t i = 0; i < vertex.degree; ++i) {
      const graph_enum_t v = vertex.edge_list[i].vertex;
      if (v > u) {
        std::printf("%d\t%d\n", u, v);
      }
    }
  }
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    common::fail_system(1, "Error writing the graph to standard output");
  }
}

void delete_lower_degree_vertices(Graph& G, graph_size_t k) {
  // k - 1 cannot wrap: k is at least the smallest 64-bit value the callers pass, a degree count.
  const graph_size_t limit = k > std::numeric_limits<graph_size_t>::min() ? k - 1 : k;
  for (graph_enum_t i = 0; i < G.num_vertices; ++i) {
    if (G.vertex[i].degree < limit) {
      // A vertex already inactive is not counted a second time, so that repeated calls keep
      // num_active_vertices equal to the number of vertices left active.
      if (G.active[i] != 0) {
        --G.num_active_vertices;
      }
      G.active[i] = 0;
    }
  }
}

}  // namespace graph
