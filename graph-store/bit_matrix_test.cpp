// Tests of the bit matrices and the second-order lists.
#include <gtest/gtest.h>

#include "graph.hpp"
#include "test_graphs.hpp"

namespace {

using graph::graph_enum_t;
using List = std::vector<graph_enum_t>;

TEST(AdjMatrix, PathHasTwoHopPairAtItsEnds) {
  // 0 - 1 - 2
  const graph::GraphPtr G = graph_test::read_text("3 2\n0 1\n1 2\n");
  EXPECT_EQ(graph_test::n2_list(*G, 0), (List{2}));
  EXPECT_EQ(graph_test::n2_list(*G, 1), (List{}));
  EXPECT_EQ(graph_test::n2_list(*G, 2), (List{0}));
  EXPECT_EQ(G->num_n2s, 2);
  EXPECT_EQ(G->max_n2_size, 3);
  EXPECT_EQ(graph::matrix_connected(*G, 0, 2), 0);
  EXPECT_EQ(graph::matrix_n2(*G, 2, 0), 1);
}

}  // namespace
