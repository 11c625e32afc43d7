// Tests of the per-seed adjacency answers: the bit matrices and the sorted lists against the
// graph's own lists on random graphs and regions, two hops through a vertex outside the region,
// and repeated edges at the cost of one.
#include "enumerator/seed_adjacency.hpp"

#include <algorithm>
#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/search_test_support.hpp"

namespace korvex {
namespace {

// A random graph file of n vertices and m records (repeats and self-loops as they fall).
std::string random_graph(int n, int m, unsigned seed) {
  std::mt19937 random(seed);
  std::string text = std::to_string(n) + " " + std::to_string(m) + "\n";
  for (int i = 0; i < m; ++i) {
    text += std::to_string(random() % n) + " " + std::to_string(random() % n) + "\n";
  }
  return text;
}

graph::GraphPtr read(const std::string& text) {
  return graph::read_graph(::test_support::write_file("graph.txt", text), -1, -1);
}

// Distance at most two in G, from the lists alone.
bool within_two(const graph::Graph& G, graph_enum_t u, graph_enum_t v) {
  if (u == v || graph::list_connected(G, u, v) != 0) {
    return true;
  }
  const graph::Vertex& vertex = G.vertex[u];
  for (graph_enum_t i = 0; i < vertex.degree; ++i) {
    if (graph::list_connected(G, vertex.edge_list[i].vertex, v) != 0) {
      return true;
    }
  }
  return false;
}

void expect_answers(SeedAdjacency& adjacency, const graph::Graph& G,
                    const std::vector<graph_enum_t>& region, const std::string& label) {
  prepare_region(adjacency, G, region);
  const auto local = [&adjacency](graph_enum_t u) {
    return adjacency.local[static_cast<std::size_t>(u)];
  };
  for (const graph_enum_t w : region) {
    const row_word_t* row = two_hop_row(adjacency, G, local(w));
    const AdjacencyRow adjacent_to_w = adjacency_row(adjacency, local(w));
    for (const graph_enum_t u : region) {
      const int expected = u == w ? 1 : graph::list_connected(G, w, u);
      ASSERT_EQ(adjacent(adjacency, local(w), local(u)), expected)
          << label << ": " << w << " " << u;
      if (u != w) {
        ASSERT_EQ(adjacent_in_row(adjacency, adjacent_to_w, local(u)), expected)
            << label << ": " << w << " " << u;
      }
      ASSERT_EQ(in_row(row, local(u)), within_two(G, w, u)) << label << ": " << w << " " << u;
    }
  }
}

TEST(SeedAdjacency, MatricesAndListsAnswerAsTheGraphOnRandomRegions) {
  for (unsigned seed = 0; seed < 8; ++seed) {
    const graph::GraphPtr G = read(random_graph(90, 200 + 60 * static_cast<int>(seed), seed));
    std::mt19937 random(seed);
    for (const std::size_t matrix_bytes : {default_matrix_bytes, std::size_t{0}}) {
      SeedAdjacency adjacency;
      adjacency.matrix_bytes = matrix_bytes;
      init_seed_adjacency(adjacency, G->num_vertices, 16);
      for (int round = 0; round < 5; ++round) {
        std::vector<graph_enum_t> all(90);
        for (graph_enum_t u = 0; u < 90; ++u) {
          all[static_cast<std::size_t>(u)] = u;
        }
        std::shuffle(all.begin(), all.end(), random);
        all.resize(10 + random() % 80);
        expect_answers(adjacency, *G, all,
                       "seed " + std::to_string(seed) + (matrix_bytes == 0 ? " lists" : " matrix"));
        EXPECT_EQ(adjacency.use_matrix, matrix_bytes != 0);
      }
    }
  }
}

TEST(SeedAdjacency, TwoHopsThroughAVertexOutsideTheRegion) {
  //  1 - 0 - 3
  //  |       |
  //  2 - 5 - 4      5 is three hops from 0, so outside 0's region; 2 and 4 meet through it.
  const graph::GraphPtr G = read("6 6\n0 1\n1 2\n0 3\n3 4\n2 5\n4 5\n");
  for (const std::size_t matrix_bytes : {default_matrix_bytes, std::size_t{0}}) {
    SeedAdjacency adjacency;
    adjacency.matrix_bytes = matrix_bytes;
    init_seed_adjacency(adjacency, G->num_vertices, 0);
    const std::vector<graph_enum_t> region{0, 1, 3, 2, 4};
    expect_answers(adjacency, *G, region, matrix_bytes == 0 ? "lists" : "matrix");
    // Local numbers in region order: 2 is 3, 4 is 4.
    const row_word_t* row = two_hop_row(adjacency, *G, 3);
    EXPECT_TRUE(in_row(row, 4));
    EXPECT_EQ(adjacent(adjacency, 3, 4), 0);
    EXPECT_EQ(adjacency.local[5], -1);
  }
}

TEST(SeedAdjacency, RepeatedEdgesCostWhatOneEdgeCosts) {
  // Two vertices joined 200,000 times: each list is walked once per row and once per second-
  // order search, so the run is linear in the records (quadratic would be 4 * 10^10 steps).
  std::string graph = "2 200000\n";
  for (int i = 0; i < 200000; ++i) {
    graph += i % 2 == 0 ? "0 1\n" : "1 0\n";
  }
  search_testing::RunFiles files;
  korvex::Run run;
  search_testing::set_up_run(run, files, graph, std::vector<graph_enum_t>{1, 0}, "0.5", "0.5");
  run_queries(run, nullptr);
  (void)search_testing::capture_stdout([&run] { finish_run(run); });
  EXPECT_EQ(::test_support::read_file(files.file("out.txt")), "1 0\n");
}

}  // namespace
}  // namespace korvex
