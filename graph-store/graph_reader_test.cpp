// Tests of the numbered graph file reader: the lists it builds, the bad-vertex report, the
// choice of side structure, and the refusal of files it cannot read.
#include <gtest/gtest.h>

#include "graph.hpp"
#include "test_graphs.hpp"

namespace {

using graph::graph_enum_t;
using List = std::vector<graph_enum_t>;

TEST(ReadGraph, ListsFollowFileOrderInBothOrientations) {
  // 0 --- 2
  //  \   /
  //   \ /
  //    1
  const graph::GraphPtr G = graph_test::read_text("3 3\n0 2\n0 1\n2 1\n");
  EXPECT_EQ(graph_test::edge_list(*G, 0), (List{2, 1}));
  EXPECT_EQ(graph_test::edge_list(*G, 1), (List{0, 2}));
  EXPECT_EQ(graph_test::edge_list(*G, 2), (List{0, 1}));
  EXPECT_EQ(G->max_degree, 2);
  for (graph_enum_t u = 0; u < 3; ++u) {
    EXPECT_EQ(G->vertex[u].active, 1) << "vertex " << u;
  }
}

}  // namespace
