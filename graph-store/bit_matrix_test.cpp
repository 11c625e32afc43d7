// Tests of the triangular bit matrices and the second-order lists: small graphs with their
// expected lists and counts, the row layout, a slow oracle on random graphs, and the refusal of
// matrices that cannot fit in memory.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graph.hpp"
#include "test_graphs.hpp"
#include "zeroed_array.hpp"

namespace {

using graph::graph_enum_t;
using List = std::vector<graph_enum_t>;

struct SecondOrderCase {
  const char* name;
  const char* file;
  std::vector<List> n2_lists;
  graph_enum_t num_n2s;
  graph_enum_t max_n2_size;
};

TEST(AdjMatrixInit, SmallGraphsGiveTheirSecondOrderLists) {
  const SecondOrderCase cases[] = {
      // 0 - 1 - 2
      {"path", "3 2\n0 1\n1 2\n", {{2}, {}, {0}}, 2, 3},
      {"triangle", "3 3\n0 1\n1 2\n2 0\n", {{}, {}, {}}, 0, 3},
      //     1
      //     |
      // 4 - 0 - 2      every leaf has the three others, ascending
      //     |
      //     3
      {"star",
       "5 4\n0 1\n0 2\n0 3\n0 4\n",
       {{}, {2, 3, 4}, {1, 3, 4}, {1, 2, 4}, {1, 2, 3}},
       12,
       5},
      {"self-loop alone", "1 1\n0 0\n", {{}}, 0, 3},
      {"no edges", "3 0\n", {{}, {}, {}}, 0, 1},
      {"no vertices", "0 0\n", {}, 0, 0},
      // 3 - 0 - 1 - 6, and 3 - 5, 3 - 4: vertex 0 finds its partners larger than itself in
      // the order of its own pass (through 3: 5 then 4; through 1: 6), not ascending.
      {"discovery order",
       "7 5\n0 3\n0 1\n3 5\n3 4\n1 6\n",
       {{5, 4, 6}, {3}, {}, {1}, {0, 5}, {0, 4}, {0}},
       10,
       6},
  };
  for (const SecondOrderCase& c : cases) {
    const graph::GraphPtr G = graph_test::read_text(c.file);
    ASSERT_EQ(G->num_vertices, static_cast<graph_enum_t>(c.n2_lists.size())) << "graph: " << c.name;
    for (graph_enum_t u = 0; u < G->num_vertices; ++u) {
      EXPECT_EQ(graph_test::n2_list(*G, u), c.n2_lists[u])
          << "graph: " << c.name << ", vertex " << u;
    }
    EXPECT_EQ(G->num_n2s, c.num_n2s) << "graph: " << c.name;
    EXPECT_EQ(G->max_n2_size, c.max_n2_size) << "graph: " << c.name;
  }
}

TEST(AdjMatrixInit, PathAndEdgelessGraphBits) {
  // 0 - 1 - 2: every pair is within two hops, only {0, 2} is not adjacent.
  const graph::GraphPtr path = graph_test::read_text("3 2\n0 1\n1 2\n");
  for (graph_enum_t u = 0; u < 3; ++u) {
    for (graph_enum_t v = 0; v < 3; ++v) {
      EXPECT_EQ(graph::matrix_n2(*path, u, v), 1) << u << " " << v;
      const int adjacent = (u != v && u + v != 2) ? 1 : 0;
      EXPECT_EQ(graph::matrix_connected(*path, u, v), adjacent) << u << " " << v;
    }
  }
  // Without edges only the two-hop diagonal is set.
  const graph::GraphPtr edgeless = graph_test::read_text("3 0\n");
  for (graph_enum_t u = 0; u < 3; ++u) {
    for (graph_enum_t v = 0; v < 3; ++v) {
      EXPECT_EQ(graph::matrix_connected(*edgeless, u, v), 0) << u << " " << v;
      EXPECT_EQ(graph::matrix_n2(*edgeless, u, v), u == v ? 1 : 0) << u << " " << v;
    }
  }
  // A self-loop sets the adjacency diagonal.
  const graph::GraphPtr loop = graph_test::read_text("2 1\n1 1\n");
  EXPECT_EQ(graph::matrix_connected(*loop, 1, 1), 1);
  EXPECT_EQ(graph::matrix_connected(*loop, 0, 0), 0);
}

TEST(AdjMatrixInit, RowsAreTriangularAndPackedInOneBlock) {
  // 65 vertices, one edge {0, 64}: row 64 is the first with two words.
  const graph::GraphPtr G = graph_test::read_text("65 1\n0 64\n");
  graph::graph_matrix_t* const* rows = G->adjacency_matrix;
  EXPECT_EQ(rows[0], G->sides.adjacency_words.data());
  for (graph_enum_t i = 0; i < 64; ++i) {
    EXPECT_EQ(rows[i + 1] - rows[i], 1) << "row " << i;
  }
  EXPECT_EQ(G->sides.adjacency_words.size(), 65U * 65U / 128U + 65U);
  EXPECT_EQ(G->sides.n2_words.size(), 65U * 65U / 128U + 65U);
  EXPECT_EQ(rows[64][0], 1U);  // column 0 of row 64
  EXPECT_EQ(rows[64][1], 0U);
  EXPECT_EQ(G->n2_matrix[64][1], 1U);  // the diagonal {64, 64}: column 64, word 1, bit 0
  EXPECT_EQ(graph::matrix_n2(*G, 0, 64), 1);
  EXPECT_EQ(graph::matrix_n2(*G, 64, 0), 1);
  EXPECT_EQ(graph::matrix_n2(*G, 0, 1), 0);
  EXPECT_EQ(graph::matrix_connected(*G, 64, 0), 1);
  EXPECT_EQ(graph::matrix_connected(*G, 63, 0), 0);
}

TEST(AdjMatrixAdd, SetsTheOneBitOfThePair) {
  const graph::GraphPtr G = graph_test::read_text("130 0\n");
  graph::adj_matrix_add(*G, 3, 129);
  EXPECT_EQ(G->adjacency_matrix[129][0], graph::graph_matrix_t{1} << 3);
  graph::adj_matrix_add(*G, 129, 127);
  EXPECT_EQ(G->adjacency_matrix[129][1], graph::graph_matrix_t{1} << 63);
  graph::adj_matrix_add(*G, 127, 129);  // the same pair, from the other end
  EXPECT_EQ(G->adjacency_matrix[129][1], graph::graph_matrix_t{1} << 63);
  EXPECT_EQ(G->adjacency_matrix[129][2], 0U);
}

// The expected second-order list of v, from the definition: the vertices at distance exactly
// two, first those smaller than v ascending, then the larger ones in the order v's own pass
// meets them (v's list order, then each neighbour's list order).
List oracle_n2_list(const std::vector<List>& lists, graph_enum_t v) {
  const std::set<graph_enum_t> neighbours(lists[v].begin(), lists[v].end());
  std::set<graph_enum_t> two_hop;
  for (const graph_enum_t w : lists[v]) {
    two_hop.insert(lists[w].begin(), lists[w].end());
  }
  List result;
  for (const graph_enum_t x : two_hop) {
    if (x < v && !neighbours.contains(x)) {
      result.push_back(x);
    }
  }
  for (const graph_enum_t w : lists[v]) {
    for (const graph_enum_t x : lists[w]) {
      if (x > v && !neighbours.contains(x) &&
          std::find(result.begin(), result.end(), x) == result.end()) {
        result.push_back(x);
      }
    }
  }
  return result;
}

TEST(AdjMatrixInit, MatchesTheDefinitionOnRandomGraphs) {
  const struct {
    int n;
    int m;
  } sizes[] = {{1, 3}, {5, 4}, {20, 15}, {40, 100}, {70, 90}, {130, 400}, {200, 3000}};
  unsigned seed = 0;
  for (const auto& size : sizes) {
    for (int round = 0; round < 4; ++round, ++seed) {
      const graph::GraphPtr G =
          graph_test::read_text(graph_test::random_graph_text(size.n, size.m, seed));
      const std::string label = "n " + std::to_string(size.n) + ", seed " + std::to_string(seed);
      std::vector<List> lists(size.n);
      for (graph_enum_t u = 0; u < size.n; ++u) {
        lists[u] = graph_test::edge_list(*G, u);
      }
      graph_enum_t num_n2s = 0;
      graph_enum_t max_n2_size = 0;
      for (graph_enum_t u = 0; u < size.n; ++u) {
        const List expected = oracle_n2_list(lists, u);
        ASSERT_EQ(graph_test::n2_list(*G, u), expected) << label << ", vertex " << u;
        num_n2s += static_cast<graph_enum_t>(expected.size());
        max_n2_size = std::max(
            max_n2_size, G->vertex[u].degree + static_cast<graph_enum_t>(expected.size()) + 1);
        const std::set<graph_enum_t> n2(expected.begin(), expected.end());
        for (graph_enum_t v = 0; v < size.n; ++v) {
          const bool adjacent = std::count(lists[u].begin(), lists[u].end(), v) > 0;
          ASSERT_EQ(graph::matrix_connected(*G, u, v), adjacent ? 1 : 0)
              << label << ": " << u << " " << v;
          const bool near = u == v || adjacent || n2.contains(v);
          ASSERT_EQ(graph::matrix_n2(*G, u, v), near ? 1 : 0) << label << ": " << u << " " << v;
        }
      }
      EXPECT_EQ(G->num_n2s, num_n2s) << label;
      EXPECT_EQ(G->max_n2_size, max_n2_size) << label;
    }
  }
}

TEST(AdjMatrixInit, RefusesMatricesBeyondPhysicalMemoryAtOnce) {
  // 2^21 vertices: each matrix takes about 2^42 / 16 bytes, far beyond ordinary machines.
  constexpr graph_enum_t n = graph_enum_t{1} << 21;
  const std::uint64_t words = std::uint64_t{n} * std::uint64_t{n} / 128 + std::uint64_t{n};
  if (words * 16 <= common::physical_memory_bytes()) {
    GTEST_SKIP() << "this machine could hold the matrices";
  }
  const graph::GraphPtr G = graph::make_graph(n, 0);
  const common::Failure failure = graph_test::failure_of([&] { graph::adj_matrix_init(*G); });
  EXPECT_EQ(failure.message(), "0: Out of memory, adjacency matrix size " +
                                   std::to_string(8 * words) + ": " + std::strerror(ENOMEM) + "\n");
  EXPECT_EQ(failure.status(), 1);
  EXPECT_EQ(G->adjacency_matrix, nullptr);
}

}  // namespace
