// Kernels of velmo on a real graph: building the neighbourhood graph, counting triangles by
// intersecting the neighbourhoods of every edge, membership tests along every arc, two-hop
// unions, and building sets vertex by vertex in the pool. The graph is a numbered graph file
// ("n m", then one "u v" line per edge), named by the environment variable VELMO_GRAPH.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>
#include <korvex/velmo.hpp>

namespace {

struct Arcs {
  std::int32_t num_vertices = 0;
  std::int32_t num_edges = 0;
  std::vector<std::pair<std::int32_t, std::int32_t>> arcs;  // both directions, sorted
};

const Arcs& graph_arcs() {
  static const Arcs loaded = [] {
    const char* path = std::getenv("VELMO_GRAPH");
    if (path == nullptr) throw std::runtime_error("VELMO_GRAPH names no graph file");
    std::ifstream in(path);
    Arcs result;
    if (!(in >> result.num_vertices >> result.num_edges)) {
      throw std::runtime_error(std::string("cannot read the header of ") + path);
    }
    std::int32_t u = 0;
    std::int32_t v = 0;
    while (in >> u >> v) {
      result.arcs.emplace_back(u, v);
      result.arcs.emplace_back(v, u);
    }
    std::sort(result.arcs.begin(), result.arcs.end());
    return result;
  }();
  return loaded;
}

velmo::PGraph* build(const Arcs& g) {
  velmo::PGraph* graph = velmo::newGraph(g.num_vertices, g.num_edges);
  for (const auto& [u, v] : g.arcs) velmo::addEdge(u, v, graph);
  return graph;
}

void BuildGraph(benchmark::State& state) {
  const Arcs& g = graph_arcs();
  for (auto _ : state) {
    velmo::PGraph* graph = build(g);
    benchmark::DoNotOptimize(graph->neighborhood_block);
    velmo::freeGraph(graph);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(g.arcs.size()));
  state.SetLabel("items: arcs");
}

// Every edge {u, v} with u < v: a pool copy of N(u) intersected with N(v); the sum of the
// intersections' sizes is three times the number of triangles, which is checked against the
// environment variable VELMO_TRIANGLES when it is set.
void CountTriangles(benchmark::State& state) {
  const Arcs& g = graph_arcs();
  velmo::PGraph* graph = build(g);
  std::int64_t slots = 0;
  std::int64_t triangles = 0;
  for (auto _ : state) {
    std::int64_t common = 0;
    velmo::init();
    for (const auto& [u, v] : g.arcs) {
      if (u > v) continue;
      velmo::PVertexSet set = velmo::setCopy(graph->neighborhood[u]);
      velmo::setIntersection(set, graph->neighborhood[v]);
      common += set->p - set - 1;
      // Emptying the top set hands its slots back to the pool: only the headers pile up.
      velmo::setMinus(set, set);
      slots += (graph->neighborhood[u]->p - graph->neighborhood[u]) +
               (graph->neighborhood[v]->p - graph->neighborhood[v]);
    }
    velmo::cleanup();
    triangles = common / 3;
  }
  const char* expected = std::getenv("VELMO_TRIANGLES");
  if (expected != nullptr && std::stoll(expected) != triangles) {
    state.SkipWithError(("counted " + std::to_string(triangles) + " triangles").c_str());
  }
  state.counters["triangles"] = static_cast<double>(triangles);
  state.SetItemsProcessed(slots);
  state.SetLabel("items: slots merged");
  velmo::freeGraph(graph);
}

// Every arc (u, v): v found in N(u), and v + num_vertices (never a vertex) not found.
void ContainsAlongArcs(benchmark::State& state) {
  const Arcs& g = graph_arcs();
  velmo::PGraph* graph = build(g);
  for (auto _ : state) {
    int found = 0;
    for (const auto& [u, v] : g.arcs) {
      found += velmo::containsVertex(velmo::PVertex{static_cast<std::uint32_t>(v), nullptr},
                                     graph->neighborhood[u]);
      found += velmo::containsVertex(
          velmo::PVertex{static_cast<std::uint32_t>(v + g.num_vertices), nullptr},
          graph->neighborhood[u]);
    }
    if (found != -static_cast<int>(g.arcs.size())) state.SkipWithError("wrong membership");
  }
  state.SetItemsProcessed(state.iterations() * 2 * static_cast<std::int64_t>(g.arcs.size()));
  state.SetLabel("items: lookups");
  velmo::freeGraph(graph);
}

// For each of the first range(0) vertices: N(u) united with N(w) for every neighbour w, the
// vertices within two hops; the pool moves the growing set to new blocks as it fills them.
void TwoHopUnions(benchmark::State& state) {
  const Arcs& g = graph_arcs();
  velmo::PGraph* graph = build(g);
  const auto seeds =
      std::min<std::int32_t>(static_cast<std::int32_t>(state.range(0)), g.num_vertices);
  std::int64_t slots = 0;
  for (auto _ : state) {
    velmo::init();
    for (std::int32_t u = 0; u < seeds; ++u) {
      velmo::PVertexSet set = velmo::setCopy(graph->neighborhood[u]);
      for (velmo::PVertexSet w = graph->neighborhood[u] + 1; w != graph->neighborhood[u]->p; ++w) {
        const velmo::PVertexSet other = graph->neighborhood[w->v];
        slots += (set->p - set) + (other->p - other);
        set = velmo::setUnion(set, other);
      }
      benchmark::DoNotOptimize(set);
    }
    velmo::cleanup();
  }
  state.SetItemsProcessed(slots);
  state.SetLabel("items: slots merged");
  velmo::freeGraph(graph);
}

// Every neighbourhood rebuilt in the pool, one addVertex per arc, in increasing order.
void BuildSetsByAddVertex(benchmark::State& state) {
  const Arcs& g = graph_arcs();
  for (auto _ : state) {
    velmo::init();
    std::int32_t current = -1;
    velmo::PVertexSet set = nullptr;
    for (const auto& [u, v] : g.arcs) {
      if (u != current) {
        set = velmo::newVertexSet();
        current = u;
      }
      set = velmo::addVertex(velmo::PVertex{static_cast<std::uint32_t>(v), nullptr}, set);
    }
    benchmark::DoNotOptimize(set);
    velmo::cleanup();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(g.arcs.size()));
  state.SetLabel("items: vertices added");
}

BENCHMARK(BuildGraph)->Unit(benchmark::kMillisecond);
BENCHMARK(CountTriangles)->Unit(benchmark::kMillisecond);
BENCHMARK(ContainsAlongArcs)->Unit(benchmark::kMillisecond);
BENCHMARK(TwoHopUnions)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BuildSetsByAddVertex)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
