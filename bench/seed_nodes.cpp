// Benchmark of the fast search's work per branch node: searches the seeds of one run one at a
// time on one thread, each stopped after SECONDS of thread time (its nodes are counted whether it
// ends or not, which the run summary does only for seeds that end), and prints per seed its
// subproblem size, nodes, thread time and ns a node, then a table of ns a node by subproblem
// size. The queries are vertex numbers of the numbered graph file, or "all" for every vertex
// (then only the first MAXSEEDS seeds are searched).
//
//   seed_nodes GRAPH GAMMA MU MINSIZE SECONDS MAXSEEDS all|QUERY...
#include <array>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <time.h>

#include "fast-search/fast_search.hpp"
#include "graph-store/graph.hpp"

namespace {

double thread_seconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Subproblem sizes (vertices, seed included) are grouped by these upper bounds.
constexpr std::array<std::int64_t, 6> bucket_top = {32, 64, 128, 256, 512, 1 << 30};

struct Bucket {
  std::int64_t seeds = 0;
  std::int64_t nodes = 0;
  double seconds = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 8) {
    std::fputs("usage: seed_nodes GRAPH GAMMA MU MINSIZE SECONDS MAXSEEDS all|QUERY...\n", stderr);
    return 2;
  }
  const graph::GraphPtr G = graph::read_graph(argv[1]);
  const fast::Params params{
      .gamma = std::atof(argv[2]), .mu = std::atof(argv[3]), .min_size = std::atoi(argv[4])};
  const double limit = std::atof(argv[5]);
  const auto max_seeds = static_cast<std::size_t>(std::atoll(argv[6]));
  std::vector<fast::vertex_t> queries;
  if (std::string(argv[7]) == "all") {
    for (fast::vertex_t v = 0; v < G->num_vertices; ++v) {
      queries.push_back(v);
    }
  } else {
    for (int a = 7; a < argc; ++a) {
      queries.push_back(std::atoi(argv[a]));
    }
  }
  const fast::PreparedGraph prepared = fast::prepare_graph(*G, params, queries);
  fast::Workspace workspace;
  fast::SeedSets sets;
  std::array<Bucket, bucket_top.size()> buckets{};
  std::printf(
      "| seed | subproblem | nodes | sets kept | thread s | ns a node | ended |\n"
      "|---|---|---|---|---|---|---|\n");
  const std::size_t seeds = std::min(max_seeds, prepared.seeds.size());
  for (std::size_t i = 0; i < seeds; ++i) {
    const double start = thread_seconds();
    const fast::StopHook stop = [&] { return thread_seconds() - start > limit; };
    fast::search_seed(prepared, i, workspace, sets, stop);
    const double seconds = thread_seconds() - start;
    const fast::Counters& c = sets.counters;
    std::size_t b = 0;
    while (c.candidates > bucket_top[b]) {
      ++b;
    }
    buckets[b].seeds += 1;
    buckets[b].nodes += c.nodes;
    buckets[b].seconds += seconds;
    if (c.nodes >= 100000 || seeds <= 20) {
      std::printf("| %d | %" PRId64 " | %" PRId64 " | %" PRId64 " | %.3f | %.0f | %s |\n",
                  prepared.seeds[i], c.candidates, c.nodes, c.found, seconds,
                  c.nodes > 0 ? seconds * 1e9 / static_cast<double>(c.nodes) : 0.0,
                  sets.complete ? "yes" : "no");
    }
  }
  std::printf(
      "\n| subproblem vertices | seeds | nodes | thread s | ns a node |\n|---|---|---|---|---|\n");
  std::int64_t low = 1;
  for (std::size_t b = 0; b < buckets.size(); ++b) {
    const Bucket& k = buckets[b];
    if (k.nodes > 0) {
      std::printf("| %" PRId64 "-%s | %" PRId64 " | %" PRId64 " | %.3f | %.0f |\n", low,
                  b + 1 < buckets.size() ? std::to_string(bucket_top[b]).c_str() : "", k.seeds,
                  k.nodes, k.seconds, k.seconds * 1e9 / static_cast<double>(k.nodes));
    }
    low = bucket_top[b] + 1;
  }
  return 0;
}
