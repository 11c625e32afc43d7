// Tests of the adjacency query: the same answers from hash tables and lists, and the identity
// rule.
#include <string>

#include <gtest/gtest.h>

#include "graph-store/graph.hpp"
#include "graph-store/test_graphs.hpp"

namespace {

using graph::graph_enum_t;

TEST(Connected, SameAnswersFromHashTablesAndLists) {
  for (unsigned seed = 0; seed < 6; ++seed) {
    // Dense enough that many vertices reach degree 10 and get a hash table.
    const std::string file = graph_test::random_graph_text(60, 400, seed);
    const graph::GraphPtr with_tables = graph_test::read_hashed(file);
    const graph::GraphPtr with_lists = graph_test::read_lists_only(file);
    for (graph_enum_t u = 0; u < 60; ++u) {
      for (graph_enum_t v = 0; v < 60; ++v) {
        const int expected = u == v ? 1 : graph::list_connected(*with_lists, u, v);
        ASSERT_EQ(graph::connected(*with_tables, u, v), expected) << seed << ": " << u << " " << v;
        ASSERT_EQ(graph::connected(*with_lists, u, v), expected) << seed << ": " << u << " " << v;
        ASSERT_EQ(graph::connected(*with_tables, v, u), expected) << seed << ": " << u << " " << v;
      }
    }
  }
}

TEST(Connected, AVertexIsConnectedToItselfWithoutASelfLoop) {
  const std::string file = "5 2\n0 1\n1 2\n";
  const graph::GraphPtr with_lists = graph_test::read_lists_only(file);
  EXPECT_EQ(graph::connected(*with_lists, 3, 3), 1);
  EXPECT_EQ(graph::list_connected(*with_lists, 3, 3), 0);
}

TEST(Connected, HashTableOfTheFirstVertexOrListOfALowDegreeOne) {
  // Vertex 0 has degree 12 (a table), vertex 5 degree 1 (its list).
  std::string file = "13 12\n";
  for (int v = 1; v <= 12; ++v) {
    file += "0 " + std::to_string(v) + "\n";
  }
  const graph::GraphPtr G = graph_test::read_hashed(file);
  ASSERT_NE(G->hash[0].hash_size, 0);
  ASSERT_EQ(G->hash[5].hash_size, 0);
  EXPECT_EQ(graph::connected(*G, 0, 5), 1);
  EXPECT_EQ(graph::connected(*G, 5, 0), 1);
  EXPECT_EQ(graph::connected(*G, 5, 6), 0);
}

}  // namespace
