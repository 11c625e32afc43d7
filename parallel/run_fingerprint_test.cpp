// The fingerprints that the processes of a job compare: the same for every thread count, and
// another one for any change in what the searches read.
#include "parallel/run_fingerprint.hpp"

#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "testing/test_support.hpp"

namespace parallel {
namespace {

// A random numbered graph of n vertices and m edge records, repeats and self-loops included.
graph::GraphPtr random_graph(int n, int m, unsigned seed) {
  // The generator is seeded from the argument alone, so two calls with the same n, m and seed give
  // equal graphs. The tests below rely on this to get fresh copies.
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> vertex(0, n - 1);
  std::string text = std::to_string(n) + " " + std::to_string(m) + "\n";
  for (int i = 0; i < m; ++i) {
    text += std::to_string(vertex(random)) + " " + std::to_string(vertex(random)) + "\n";
  }
  return graph::read_graph(test_support::write_file("fingerprint.txt", text));
}

TEST(GraphFingerprint, IsTheSameOnEveryThreadCount) {
  const graph::GraphPtr G = random_graph(300, 1200, 1);
  // The 300 vertices make 300 blocks of 1, 43 blocks of 7 (the last holding 6) or a single block,
  // which leaves one worker whatever threads says. The block size enters the digest, so one is
  // taken anew for each size.
  for (const std::size_t block : {std::size_t{1}, std::size_t{7}, std::size_t{1} << 14}) {
    const std::uint64_t one = graph_fingerprint(*G, 1, block);
    for (const int threads : {2, 3, 8}) {
      EXPECT_EQ(graph_fingerprint(*G, threads, block), one) << block << ", " << threads;
    }
  }
}

TEST(GraphFingerprint, ChangesWithTheListsAndThePresenceOfVertices) {
  struct Case {
    const char* name;
    std::function<void(graph::Graph&)> change;
    bool same;
  };
  // The first vertex with two differing entries at the head of its list: exchanging two equal ones
  // would leave the digest as it was. The loop has no bound, so the graph must hold such a vertex.
  const auto first_with_two = [](const graph::Graph& G) {
    graph::graph_enum_t v = 0;
    while (G.vertex[v].degree < 2 ||
           G.vertex[v].edge_list[0].vertex == G.vertex[v].edge_list[1].vertex) {
      ++v;
    }
    return v;
  };
  const std::vector<Case> cases = {
      {"an entry of a list", [](graph::Graph& G) { ++G.vertex[5].edge_list[0].vertex; }, false},
      {"two entries of a list exchanged",
       [&](graph::Graph& G) {
         const graph::Vertex& record = G.vertex[first_with_two(G)];
         std::swap(record.edge_list[0], record.edge_list[1]);
       },
       false},
      // The entries in one sequence are the same; only where one list ends moves.
      {"the last entry of a list given to the next one",
       [&](graph::Graph& G) {
         const graph::graph_enum_t v = first_with_two(G);
         // The degree is lowered first, so that edge_list + degree then points at the entry given
         // away: from degree 3 it drops to 2, and the next list starts at entry 2. This needs the
         // next vertex's list to follow directly in memory.
         --G.vertex[v].degree;
         G.vertex[v + 1].edge_list = G.vertex[v].edge_list + G.vertex[v].degree;
         ++G.vertex[v + 1].degree;
       },
       false},
      {"a vertex absent", [](graph::Graph& G) { G.active[9] = 0; }, false},
      {"present marked as a builder marks it", [](graph::Graph& G) { G.active[9] = -1; }, true},
  };
  const std::uint64_t before = graph_fingerprint(*random_graph(300, 1200, 2), 2);
  for (const Case& c : cases) {
    // Each case changes a graph of its own, built with the seed that before was taken from, so
    // that changes do not pile up.
    const graph::GraphPtr G = random_graph(300, 1200, 2);
    c.change(*G);
    EXPECT_EQ(graph_fingerprint(*G, 2) == before, c.same) << c.name;
  }
}

TEST(RunFingerprint, ChangesWithEveryParameterTheQueriesAndTheSearch) {
  const graph::GraphPtr G = random_graph(50, 200, 3);
  const graph::GraphPtr other = random_graph(50, 200, 4);
  struct Run {
    const graph::Graph* G;
    double gamma = 0.75, mu = 0.5;
    int min_size = 3;
    std::vector<graph::graph_enum_t> queries{4, 8, 15};
  };
  const auto classic = [](const Run& run) {
    korvex::SearchInput input;
    input.G = run.G;
    input.gamma = run.gamma;
    input.mu = run.mu;
    input.min_qc_size = run.min_size;
    return classic_fingerprint(input, run.queries, 2);
  };
  const auto fast = [](const Run& run) {
    return fast_fingerprint(*run.G, {.gamma = run.gamma, .mu = run.mu, .min_size = run.min_size},
                            run.queries, 2);
  };
  const Run base{G.get()};
  // Each run departs from base in one field; the fields before it are spelled out because the
  // initializers are positional. The reordered queries keep their number and members, so only
  // their order can change the digest.
  const std::vector<std::pair<const char*, Run>> changes = {
      {"graph", Run{other.get()}},
      {"gamma", Run{G.get(), 0.8}},
      {"mu", Run{G.get(), 0.75, 0.6}},
      {"minimum size", Run{G.get(), 0.75, 0.5, 4}},
      {"query order", Run{G.get(), 0.75, 0.5, 3, {8, 4, 15}}},
      {"a query fewer", Run{G.get(), 0.75, 0.5, 3, {4, 8}}},
  };
  // Without these two checks, a fingerprint that varied from call to call would pass every
  // inequality below.
  EXPECT_EQ(classic(Run{G.get()}), classic(base));
  EXPECT_EQ(fast(Run{G.get()}), fast(base));
  EXPECT_NE(classic(base), fast(base));
  for (const auto& [name, run] : changes) {
    EXPECT_NE(classic(run), classic(base)) << name;
    EXPECT_NE(fast(run), fast(base)) << name;
  }
}

}  // namespace
}  // namespace parallel
