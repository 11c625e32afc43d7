// Tests of the adjacency queries over every side structure.
#include <gtest/gtest.h>

#include "graph.hpp"
#include "test_graphs.hpp"

namespace {

TEST(Queries, PathAnswersWithMatrices) {
  // 0 - 1 - 2
  const graph::GraphPtr G = graph_test::read_text("3 2\n0 1\n1 2\n");
  EXPECT_EQ(graph::connected(*G, 0, 2), 0);
  EXPECT_EQ(graph::connected(*G, 1, 2), 1);
  EXPECT_EQ(graph::two_connected(*G, 0, 2), 1);
  EXPECT_EQ(graph::two_connected(*G, 2, 0), 1);
}

}  // namespace
