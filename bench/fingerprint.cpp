// Benchmark of the run fingerprint that the processes of an MPI job compare: builds a random
// graph of NVERTICES vertices and NEDGES edges in memory (every vertex of about the same degree)
// and times parallel::graph_fingerprint on each thread count, best of three.
//
//   fingerprint NVERTICES NEDGES THREADS...
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench_support.hpp"
#include "graph-store/graph.hpp"
#include "parallel/run_fingerprint.hpp"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fputs("usage: fingerprint NVERTICES NEDGES THREADS...\n", stderr);
    return 2;
  }
  const graph::graph_size_t n = std::stoll(argv[1]);
  const graph::graph_size_t m = std::stoll(argv[2]);
  graph::GraphPtr G = graph::make_graph(n, m);
  bench::Random random{7};
  graph::graph_size_t at = 0;
  for (graph::graph_size_t v = 0; v < n; ++v) {
    const graph::graph_size_t degree = (2 * m) * (v + 1) / n - (2 * m) * v / n;
    G->vertex[v].edge_list = G->edge_array + at;
    G->vertex[v].degree = degree;
    for (graph::graph_size_t k = 0; k < degree; ++k) {
      G->edge_array[at++].vertex = random.below(static_cast<std::int32_t>(n));
    }
    G->active[v] = 1;
  }
  std::printf("| threads | seconds (best of 3) | fingerprint |\n|---|---|---|\n");
  for (int a = 3; a < argc; ++a) {
    const int threads = std::atoi(argv[a]);
    double best = 1e300;
    std::uint64_t digest = 0;
    for (int run = 0; run < 3; ++run) {
      const bench::Clock::time_point start = bench::Clock::now();
      digest = parallel::graph_fingerprint(*G, threads);
      best = std::min(best, bench::seconds_since(start));
    }
    std::printf("| %d | %.3f | %016" PRIx64 " |\n", threads, best, digest);
  }
  return 0;
}
