// Tests of the single block and of the operations on it: construction, printing, low-degree
// deletion.
#include "graph.hpp"

#include <gtest/gtest.h>

#include "failure.hpp"
#include "test_graphs.hpp"

namespace {

TEST(MakeGraph, EmptyGraphHasHeaderOnly) {
  const graph::GraphPtr G = graph::make_graph(0, 0);
  EXPECT_EQ(G->num_vertices, 0);
  EXPECT_EQ(G->num_active_vertices, 0);
  EXPECT_EQ(G->num_edges, 0);
  EXPECT_EQ(G->graph_size, G->edge_offset);
  EXPECT_EQ(reinterpret_cast<const char*>(G->edge_array),
            reinterpret_cast<const char*>(G.get()) + G->edge_offset);
}
}  // namespace
