// Tests of the adjacency queries: the same answers from every side structure, the identity rule,
// and the refusal of two-hop questions without the matrix.
#include <string>

#include <gtest/gtest.h>

#include "graph.hpp"
#include "test_graphs.hpp"

namespace {

using graph::graph_enum_t;

TEST(Connected, SameAnswersFromMatricesHashTablesAndLists) {
  for (unsigned seed = 0; seed < 6; ++seed) {
    // Dense enough that many vertices reach degree 10 and get a hash table.
    const std::string file = graph_test::random_graph_text(60, 400, seed);
    const graph::GraphPtr with_matrices = graph_test::read_text(file);
    const graph::GraphPtr with_tables = graph_test::read_hashed(file);
    const graph::GraphPtr with_lists = graph_test::read_lists_only(file);
    for (graph_enum_t u = 0; u < 60; ++u) {
      for (graph_enum_t v = 0; v < 60; ++v) {
        const int expected = graph::connected(*with_matrices, u, v);
        ASSERT_EQ(graph::connected(*with_tables, u, v), expected) << seed << ": " << u << " " << v;
        ASSERT_EQ(graph::connected(*with_lists, u, v), expected) << seed << ": " << u << " " << v;
        ASSERT_EQ(graph::connected(*with_matrices, v, u), expected)
            << seed << ": " << u << " " << v;
        if (u != v) {
          ASSERT_EQ(graph::list_connected(*with_lists, u, v), expected)
              << seed << ": " << u << " " << v;
        }
      }
    }
  }
}

TEST(Connected, AVertexIsConnectedToItselfWithoutASelfLoop) {
  const std::string file = "5 2\n0 1\n1 2\n";
  const graph::GraphPtr with_matrices = graph_test::read_text(file);
  const graph::GraphPtr with_lists = graph_test::read_lists_only(file);
  for (const graph::Graph* G : {with_matrices.get(), with_lists.get()}) {
    EXPECT_EQ(graph::connected(*G, 3, 3), 1);
    EXPECT_EQ(graph::list_connected(*G, 3, 3), 0);
  }
  EXPECT_EQ(graph::two_connected(*with_matrices, 3, 3), 1);
  EXPECT_EQ(graph::two_connected(*with_lists, 3, 3), 1);
}

TEST(Connected, HashTableOfTheFirstVertexOrListOfALowDegreeOne) {
  // Vertex 0 has degree 12 (a table), vertex 5 degree 1 (its list).
  std::string file = "13 12\n";
  for (int v = 1; v <= 12; ++v) {
    file += "0 " + std::to_string(v) + "\n";
  }
  const graph::GraphPtr G = graph_test::read_hashed(file);
  ASSERT_NE(G->vertex[0].hash_size, 0);
  ASSERT_EQ(G->vertex[5].hash_size, 0);
  EXPECT_EQ(graph::connected(*G, 0, 5), 1);
  EXPECT_EQ(graph::connected(*G, 5, 0), 1);
  EXPECT_EQ(graph::connected(*G, 5, 6), 0);
}

TEST(TwoConnected, AnswersFromTheTwoHopMatrix) {
  // 0 - 1 - 2   3
  const graph::GraphPtr G = graph_test::read_text("4 2\n0 1\n1 2\n");
  EXPECT_EQ(graph::connected(*G, 0, 2), 0);
  EXPECT_EQ(graph::two_connected(*G, 0, 2), 1);
  EXPECT_EQ(graph::two_connected(*G, 2, 0), 1);
  EXPECT_EQ(graph::two_connected(*G, 0, 1), 1);
  EXPECT_EQ(graph::two_connected(*G, 0, 3), 0);
}

TEST(TwoConnected, RefusedWithoutTheMatrix) {
  const std::string file = "3 2\n0 1\n1 2\n";
  for (const graph::GraphPtr& G :
       {graph_test::read_lists_only(file), graph_test::read_hashed(file)}) {
    const common::Failure failure =
        graph_test::failure_of([&] { (void)graph::two_connected(*G, 0, 2); });
    EXPECT_EQ(failure.message(),
              "Two-connectivity only implemented for matrices!  Graph is too large.\n");
    EXPECT_EQ(failure.status(), 1);
  }
}

}  // namespace
