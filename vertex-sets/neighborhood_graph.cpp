// The neighbourhood graph of velmo: one sorted set per vertex in a single slot array sized from
// the vertex and edge counts, filled arc by arc with the arcs of each vertex given together.
#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "vertex-sets/pool_steps.hpp"
#include "vertex-sets/velmo.hpp"

namespace velmo {

namespace {

// Slot 0 (the top-set pointer), slot 1 (the shared empty set) and slot 2, where the first set
// starts and which stands for the first free slot until then: an array always has these three.
constexpr std::int64_t fixed_slots = 3;

// One header per vertex, two vertex slots per undirected edge and the two fixed slots; counted in
// 64 bits, so that large counts are refused by the allocator instead of wrapping into a short
// array.
std::size_t slotCount(std::int64_t num_vertices, std::int64_t num_edges) {
  const std::int64_t slots = num_vertices + 2 * num_edges + 2;
  return static_cast<std::size_t>(std::max(slots, fixed_slots));
}

}  // namespace

PGraph* newGraph(std::int32_t num_vertices, std::int32_t num_edges) {
  assert(num_vertices >= 0 && num_edges >= 0);
  auto* graph = detail::allocateArrayOrExit<PGraph>(1, "Error allocating graph: ", 1);
  graph->num_vertices = num_vertices;
  graph->num_edges = num_edges;

  auto* const block = detail::allocateArrayOrExit<vs>(
      slotCount(num_vertices, num_edges),
      "Error allocating memory for storing vertex neighborhoods: ", 1);
  block[0].p = block + 2;
  block[1].p = block + 2;
  block[2].p = block + 2;
  graph->neighborhood_block = block;

  const auto vertices = static_cast<std::size_t>(num_vertices);
  graph->neighborhood =
      detail::allocateArrayOrExit<PVertexSet>(vertices, "Error allocating neighborhood sets: ", 1);
  std::fill_n(graph->neighborhood, vertices, block + 1);

  graph->marked =
      detail::allocateArrayOrExit<char>(vertices, "Error allocating memory vertex marks: ", 1);
  std::memset(graph->marked, 0, vertices);
  return graph;
}

void addEdge(std::int32_t u, std::int32_t v, PGraph* G) {
  assert(u >= 0 && u < G->num_vertices && v >= 0 && v < G->num_vertices);
  PVertexSet top = G->neighborhood_block[0].p;
  if (G->neighborhood[u] != top) {
    // The first arc of `u`: its set starts at the first free slot, the end of the top set.
    const PVertexSet header = top->p;
    G->neighborhood_block[0].p = header;
    G->neighborhood[u] = header;
    header->p = header + 1;
    top = header;
  }
  assert(top->p < G->neighborhood_block + slotCount(G->num_vertices, G->num_edges));
  *top->p = vs{static_cast<std::uint32_t>(v), nullptr};
  top->p += 1;
}

void freeGraph(PGraph* G) {
  std::free(G->neighborhood_block);
  std::free(G->neighborhood);
  std::free(G->marked);
  std::free(G);
}

}  // namespace velmo
