// The fast search on threads against its run on one thread, through the library: the same lines
// in the same order, also when seeds pass the buffer and hand their sets over in parts while
// other seeds are searched; a stop ends the lines after a whole seed, and a sink that fails ends
// the run with its failure.
#include "parallel/fast_parallel.hpp"

#include <algorithm>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fast-search/encoding.hpp"
#include "testing/sparse_test_graph.hpp"
#include "testing/test_support.hpp"

namespace parallel {
namespace {

using fast::vertex_t;

class LinesSink {
 public:
  void operator()(std::span<const vertex_t> members) {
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
    queries.reserve(static_cast<std::size_t>(n));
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
        const std::string label =
            "round " + std::to_string(round) + ", entries " + std::to_string(limit.entries) +
            ", nodes " + std::to_string(limit.nodes) + ", " + std::to_string(threads) + " threads";
        EXPECT_FALSE(summary.stopped) << label;
        // Every counter, by the list the encoding walks: the position of the first that differs.
        EXPECT_EQ(
            common::first_differing_field(summary.counters, one.counters, fast::counter_fields),
            fast::counter_words)
            << label;
        ASSERT_EQ(parallel.lines, sequential.lines) << label;
      }
    }
  }
}

// One seed with thousands of sets in a dense random graph, past its buffer so that it streams in
// parts, tested against its own kept sets on the searching thread: the same lines in the same
// order on every thread count, and the same sets as the buffered run.
TEST(FastParallel, OneSeedStreamingManySetsGivesTheSequentialLines) {
  std::mt19937_64 random(41);
  const int n = 30;
  std::vector<std::pair<int, int>> edges;
  for (int u = 0; u < n; ++u) {
    for (int v = u + 1; v < n; ++v) {
      if (random() % 100 < 75) {
        edges.emplace_back(u, v);
      }
    }
  }
  const graph::GraphPtr G = graph::read_graph(
      ::test_support::write_file("graph.txt", fast::test_graphs::graph_text(n, edges)), -1, -1);
  const std::vector<vertex_t> queries = {0, 1};
  const fast::Params params{0.7, 0.1, 4};
  LinesSink buffered;
  (void)fast::run_fast_search(*G, params, queries, buffered);
  ASSERT_GT(buffered.lines.size(), 1000U);
  const auto sorted = [](std::vector<std::vector<vertex_t>> lines) {
    for (std::vector<vertex_t>& line : lines) {
      std::sort(line.begin(), line.end());
    }
    std::sort(lines.begin(), lines.end());
    return lines;
  };
  const fast::StreamLimits limit{.entries = 256};
  LinesSink sequential;
  (void)fast::run_fast_search(*G, params, queries, sequential, {}, limit);
  EXPECT_EQ(sorted(sequential.lines), sorted(buffered.lines));
  for (const int threads : {1, 2, 3, 8}) {
    LinesSink parallel;
    const fast::Summary summary =
        run_fast_parallel(ProcessWorld{}, threads, WindowLimits{.items = 2, .bytes = 256}, *G,
                          params, queries, parallel, {}, limit);
    EXPECT_FALSE(summary.stopped) << threads << " threads";
    ASSERT_EQ(parallel.lines, sequential.lines) << threads << " threads";
  }
}

// A graph of many seeds with sets, every vertex a query, and its sequential lines.
struct StopCase {
  graph::GraphPtr G;
  std::vector<vertex_t> queries;
  fast::Params params{0.6, 0.25, 3};
  std::vector<std::vector<vertex_t>> lines;
};

StopCase stop_case() {
  std::mt19937_64 random(5);
  const int n = 160;
  const fast::test_graphs::SparseShape shape{.hub_step = 3, .vertices_per_group = 12};
  StopCase c;
  c.G = graph::read_graph(
      ::test_support::write_file(
          "graph.txt",
          fast::test_graphs::graph_text(n, fast::test_graphs::sparse_edges(random, n, shape))),
      -1, -1);
  for (vertex_t v = 0; v < n; ++v) {
    c.queries.push_back(v);
  }
  LinesSink sequential;
  (void)fast::run_fast_search(*c.G, c.params, c.queries, sequential);
  c.lines = sequential.lines;
  return c;
}

// The stop hook is asked after every seed written: a run told to stop at its k-th question
// writes the sequential lines of whole seeds up to that point, the summary counting them.
TEST(FastParallel, AStopEndsTheLinesAfterAWholeSeed) {
  const StopCase c = stop_case();
  ASSERT_GT(c.lines.size(), 40U);
  for (const int threads : {2, 8}) {
    for (const int asked : {1, 3, 10, 40}) {
      LinesSink parallel;
      int questions = 0;
      const fast::StopHook stop = [&] { return ++questions >= asked; };
      const fast::Summary summary = run_fast_parallel(ProcessWorld{}, threads, WindowLimits{}, *c.G,
                                                      c.params, c.queries, parallel, stop);
      const std::string label =
          std::to_string(threads) + " threads, stop at question " + std::to_string(asked);
      EXPECT_TRUE(summary.stopped) << label;
      const std::size_t n = parallel.lines.size();
      ASSERT_LE(n, c.lines.size()) << label;
      EXPECT_TRUE(std::equal(parallel.lines.begin(), parallel.lines.end(), c.lines.begin()))
          << label;
      EXPECT_EQ(summary.counters.written, static_cast<std::int64_t>(n)) << label;
      // Whole seeds only: the next line (if any) is of another seed (a seed's lines begin with it).
      if (n > 0 && n < c.lines.size()) {
        EXPECT_NE(c.lines[n][0], c.lines[n - 1][0]) << label;
      }
    }
  }
}

// A sink that fails at its k-th set ends the run with that failure, the lines before it written.
TEST(FastParallel, AFailingSinkEndsTheRunWithItsFailure) {
  class FailingSink : public LinesSink {
   public:
    explicit FailingSink(std::size_t at) : at_(at) {}
    void operator()(std::span<const vertex_t> members) {
      if (lines.size() == at_) {
        throw std::runtime_error("sink failed");
      }
      LinesSink::operator()(members);
    }

   private:
    std::size_t at_;
  };
  const StopCase c = stop_case();
  for (const int threads : {1, 3, 8}) {
    for (const std::size_t at : {std::size_t{0}, std::size_t{7}, c.lines.size() - 1}) {
      FailingSink sink(at);
      EXPECT_THROW((void)run_fast_parallel(ProcessWorld{}, threads, WindowLimits{}, *c.G, c.params,
                                           c.queries, sink, {}),
                   std::runtime_error)
          << threads << " threads, failing at " << at;
      ASSERT_EQ(sink.lines.size(), at);
      EXPECT_TRUE(std::equal(sink.lines.begin(), sink.lines.end(), c.lines.begin()));
    }
  }
}

}  // namespace
}  // namespace parallel
