// The single block of a graph (header, vertex records, edge array), its release with the side
// structures, and the small operations over it: printing and low-degree deletion.
#include "graph.hpp"

#include <cstdio>
#include <memory>
#include <new>

#include "failure.hpp"

namespace graph {

namespace {

// Bytes of the header up to the vertex records, which follow it aligned for their type.
constexpr std::int64_t base_size =
    (sizeof(Graph) + alignof(Vertex) - 1) / alignof(Vertex) * alignof(Vertex);

static_assert(alignof(Graph) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
static_assert(base_size % alignof(Edge) == 0 && sizeof(Vertex) % alignof(Edge) == 0);

}  // namespace

std::int64_t graph_block_size(graph_enum_t nvertices, graph_enum_t nedges) noexcept {
  const std::int64_t vertex_size = std::int64_t{nvertices} * std::int64_t{sizeof(Vertex)};
  const std::int64_t edge_size = 2 * std::int64_t{nedges} * std::int64_t{sizeof(Edge)};
  return base_size + vertex_size + edge_size;
}

GraphPtr make_graph(graph_enum_t nvertices, graph_enum_t nedges) {
  if (nvertices < 0 || nedges < 0) {
    common::fail(1, "Unable to allocate graph of %d vertices and %d edges: negative size\n",
                 nvertices, nedges);
  }
  const std::int64_t block_size = graph_block_size(nvertices, nedges);
  if (block_size > max_graph_size) {
    common::fail(1,
                 "Unable to allocate graph of %d vertices and %d edges: its block of %lld bytes "
                 "exceeds %lld\n",
                 nvertices, nedges, static_cast<long long>(block_size),
                 static_cast<long long>(max_graph_size));
  }
  const auto graph_size = static_cast<graph_enum_t>(block_size);
  void* block = ::operator new(static_cast<std::size_t>(graph_size), std::nothrow);
  if (block == nullptr) {
    common::fail(1, "Unable to allocate graph of size %d\n", graph_size);
  }
  auto* bytes = static_cast<unsigned char*>(block);
  auto* G = new (block) Graph{};
  GraphPtr owner(G);
  const auto edge_offset =
      static_cast<std::int32_t>(base_size + std::int64_t{nvertices} * std::int64_t{sizeof(Vertex)});
  // edge_list and hash_mask stay unset: they are read only where degree or hash_size is
  // non-zero, and the reader and the hash-table builder set them.
  G->vertex = reinterpret_cast<Vertex*>(bytes + base_size);
  for (graph_enum_t i = 0; i < nvertices; ++i) {
    auto* vertex = new (&G->vertex[i]) Vertex;
    vertex->degree = 0;
    vertex->active = -1;
    vertex->hash_list = nullptr;
    vertex->hash_size = 0;
  }
  G->edge_array = reinterpret_cast<Edge*>(bytes + edge_offset);
  std::uninitialized_default_construct_n(G->edge_array, 2 * static_cast<std::size_t>(nedges));
  G->num_vertices = nvertices;
  G->num_active_vertices = nvertices;
  G->num_edges = nedges;
  G->max_degree = 0;
  G->graph_size = graph_size;
  G->edge_offset = edge_offset;
  G->hash_table = nullptr;
  return owner;
}

void free_graph(Graph* G) noexcept {
  if (G == nullptr) {
    return;
  }
  G->sides.hash_table.reset();
  G->~Graph();
  ::operator delete(static_cast<void*>(G));
}

void GraphDeleter::operator()(Graph* G) const noexcept { free_graph(G); }

void print_graph(const Graph& G) {
  std::printf("%d\t%d\n", G.num_vertices, G.num_edges);
  for (graph_enum_t u = 0; u < G.num_vertices; ++u) {
    const Vertex& vertex = G.vertex[u];
    for (graph_enum_t i = 0; i < vertex.degree; ++i) {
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

void delete_lower_degree_vertices(Graph& G, graph_enum_t k) {
  // k - 1 in 64 bits, so that the smallest k does not wrap.
  const std::int64_t limit = std::int64_t{k} - 1;
  for (graph_enum_t i = 0; i < G.num_vertices; ++i) {
    Vertex& vertex = G.vertex[i];
    if (vertex.degree < limit) {
      // A vertex already inactive is not counted a second time, so that repeated calls keep
      // num_active_vertices equal to the number of vertices left active.
      if (vertex.active != 0) {
        --G.num_active_vertices;
      }
      vertex.active = 0;
    }
  }
}

}  // namespace graph
