// The fast search on threads against its run on one thread, through the library: the same lines
// in the same order, also when seeds pass the buffer and hand their sets over in parts while
// other seeds are searched.
#include "fast_parallel.hpp"

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sparse_test_graph.hpp"
#include "test_support.hpp"

namespace parallel {
namespace {

using fast::vertex_t;

class LinesSink : public fast::SetSink {
 public:
  void write_set(std::span<const vertex_t> members) override {
    lines.emplace_back(members.begin(), members.end());
  }
  std::vector<std::vector<vertex_t>> lines;
};

TEST(FastParallel, SeedsHandingOverPartsGiveTheSequentialLines) {
  std::mt19937_64 random(23);
  const fast::test_graphs::SparseShape shape{.hub_step = 3, .vertices_per_group = 12};
  for (int round = 0; round < 6; ++round) {
    const int n = 90 + static_cast<int>(random() % 40);
    const std::string text =
        fast::test_graphs::graph_text(n, fast::test_graphs::sparse_edges(random, n, shape));
    const graph::GraphPtr G =
        graph::read_graph(::test_support::write_file("graph.txt", text), -1, -1);
    std::vector<vertex_t> queries;
    for (vertex_t v = 0; v < n; ++v) {
      queries.push_back(v);
    }
    const fast::Params params{round % 2 == 0 ? 0.6 : 1.0, 0.25, 3};
    const fast::StreamLimits limits[] = {{.entries = 1}, {.entries = 30}, {.nodes = 20}};
    for (const fast::StreamLimits& limit : limits) {
      LinesSink sequential;
      const fast::Summary one = fast::run_fast_search(*G, params, queries, sequential, {}, limit);
      for (const int threads : {1, 2, 3, 8}) {
        LinesSink parallel;
        const fast::Summary summary =
            run_fast_parallel(ProcessWorld{}, threads, WindowLimits{.items = 8, .bytes = 256}, *G,
                              params, queries, parallel, {}, limit);
        const std::string label = "round " + std::to_string(round) + ", entries " +
                                  std::to_string(limit.entries) + ", nodes " +
                                  std::to_string(limit.nodes) + ", " + std::to_string(threads) +
                                  " threads";
        EXPECT_FALSE(summary.stopped) << label;
        EXPECT_EQ(summary.counters.written, one.counters.written) << label;
        EXPECT_EQ(summary.counters.nodes, one.counters.nodes) << label;
        ASSERT_EQ(parallel.lines, sequential.lines) << label;
      }
    }
  }
}

}  // namespace
}  // namespace parallel
