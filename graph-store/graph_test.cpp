// Tests of the single block and of the operations on it: construction, release, printing and
// low-degree deletion.
#include "graph-store/graph.hpp"

#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "common/failure.hpp"
#include "graph-store/test_graphs.hpp"

namespace {

using graph::graph_enum_t;

TEST(MakeGraph, EmptyGraphHasHeaderOnly) {
  const graph::GraphPtr G = graph::make_graph(0, 0);
  EXPECT_EQ(G->num_vertices, 0);
  EXPECT_EQ(G->num_active_vertices, 0);
  EXPECT_EQ(G->num_edges, 0);
  EXPECT_EQ(G->graph_size, G->edge_offset);
  EXPECT_EQ(reinterpret_cast<const char*>(G->edge_array),
            reinterpret_cast<const char*>(G.get()) + G->edge_offset);
}

TEST(MakeGraph, OneBlockHoldsHeaderVerticesAndEdges) {
  const graph::GraphPtr G = graph::make_graph(3, 2);
  const auto* block = reinterpret_cast<const char*>(G.get());
  // The vertex records follow the header directly, the edge array follows the records.
  const auto* vertices = reinterpret_cast<const char*>(G->vertex);
  EXPECT_GE(vertices - block, static_cast<std::ptrdiff_t>(sizeof(graph::Graph)));
  EXPECT_EQ(G->edge_offset,
            (vertices - block) + 3 * static_cast<std::ptrdiff_t>(sizeof(graph::Vertex)));
  EXPECT_EQ(reinterpret_cast<const char*>(G->edge_array), block + G->edge_offset);
  // Then one presence flag per vertex.
  EXPECT_EQ(G->graph_size, G->edge_offset + 4 * graph::graph_size_t{sizeof(graph::Edge)} + 3);
  EXPECT_EQ(reinterpret_cast<const char*>(G->active),
            block + G->edge_offset + 4 * static_cast<std::ptrdiff_t>(sizeof(graph::Edge)));
  EXPECT_EQ(G->graph_size, graph::graph_block_size(3, 2));
  EXPECT_EQ(G->num_vertices, 3);
  EXPECT_EQ(G->num_active_vertices, 3);
  EXPECT_EQ(G->num_edges, 2);
  EXPECT_EQ(G->max_degree, 0);
  EXPECT_EQ(G->hash_table, nullptr);
  EXPECT_EQ(G->hash, nullptr);
  for (graph_enum_t i = 0; i < 3; ++i) {
    EXPECT_EQ(G->active[i], -1) << "vertex " << i;
    EXPECT_EQ(G->vertex[i].degree, 0) << "vertex " << i;
  }
}

TEST(MakeGraph, RefusesNegativeSizesMoreThan32BitVerticesAndBlocksBeyondTheMemoryLimit) {
  using graph::graph_size_t;
  constexpr graph_size_t huge = graph_size_t{1} << 62;
  const struct {
    graph_size_t nvertices;
    graph_size_t nedges;
    std::string message;
    bool out_of_memory;  // an allocation refused, told apart by its type
  } cases[] = {
      {-1, 0, "Unable to allocate graph of -1 vertices and 0 edges: negative size\n", false},
      {0, -1, "Unable to allocate graph of 0 vertices and -1 edges: negative size\n", false},
      {2147483648, 0,
       "Unable to allocate graph of 2147483648 vertices and 0 edges: vertex numbers are 32-bit, "
       "so at most 2147483647 vertices\n",
       false},
      // Beyond what 64 bits can count, and so beyond any limit.
      {1, huge, "Unable to allocate graph of size 9223372036854775807\n", true},
  };
  for (const auto& c : cases) {
    const common::Failure failure =
        graph_test::failure_of([&] { (void)graph::make_graph(c.nvertices, c.nedges); });
    EXPECT_EQ(failure.status(), 1) << c.nvertices << " " << c.nedges;
    EXPECT_EQ(failure.message(), c.message);
    bool out_of_memory = false;
    try {
      (void)graph::make_graph(c.nvertices, c.nedges);
    } catch (const common::OutOfMemory&) {
      out_of_memory = true;
    } catch (const common::Failure&) {
    }
    EXPECT_EQ(out_of_memory, c.out_of_memory) << c.nvertices << " " << c.nedges;
  }
  // The largest graph the sizes allow has a block size of its own, in 64 bits.
  EXPECT_GT(graph::graph_block_size(2147483647, graph_size_t{1} << 31), graph_size_t{1} << 34);
}

TEST(FreeGraph, AcceptsNullAndGraphsWithEverySideStructure) {
  graph::free_graph(nullptr);
  graph::GraphPtr with_lists = graph_test::read_text("0 0\n");
  with_lists.reset();
  graph::GraphPtr with_tables = graph_test::read_hashed(graph_test::random_graph_text(30, 200, 1));
  EXPECT_NE(with_tables->hash_table, nullptr);
  with_tables.reset();  // the sanitizer build checks that nothing leaks or is freed twice
}

TEST(PrintGraph, PrintsEveryStoredEdgeOnceFromItsSmallerEnd) {
  const struct {
    const char* file;
    const char* printed;
  } cases[] = {
      // The self-loop is not printed; the header keeps its count.
      {"3 3\n0 1\n1 1\n1 2\n", "3\t3\n0\t1\n1\t2\n"},
      // A repeated edge is printed as often as it is stored, in list order of the smaller end.
      {"3 3\n2 0\n0 1\n0 2\n", "3\t3\n0\t2\n0\t1\n0\t2\n"},
      // A rejected record leaves the header's count.
      {"2 2\n0 1\n0 5\n", "2\t2\n0\t1\n"},
      {"0 0\n", "0\t0\n"},
  };
  for (const auto& c : cases) {
    const graph::GraphPtr G = graph_test::read_lists_only(c.file);
    testing::internal::CaptureStdout();
    graph::print_graph(*G);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed) << "file: " << c.file;
  }
}

TEST(DeleteLowerDegreeVertices, ClearsVerticesBelowKMinusOne) {
  //   1   3        degrees: 0:3 1:1 2:1 3:1 4:0 5:0
  //    \ /
  //     0 - 2    4    5
  const std::string file = "6 3\n0 1\n0 2\n3 0\n";
  const struct {
    graph_enum_t k;
    std::vector<graph_enum_t> cleared;
  } cases[] = {
      {std::numeric_limits<graph_enum_t>::min(), {}},
      {0, {}},
      {1, {}},
      {2, {4, 5}},
      {3, {1, 2, 3, 4, 5}},
      {5, {0, 1, 2, 3, 4, 5}},
  };
  for (const auto& c : cases) {
    const graph::GraphPtr G = graph_test::read_lists_only(file);
    graph::delete_lower_degree_vertices(*G, c.k);
    std::vector<graph_enum_t> cleared;
    for (graph_enum_t i = 0; i < G->num_vertices; ++i) {
      if (G->active[i] == 0) {
        cleared.push_back(i);
      } else {
        EXPECT_EQ(G->active[i], 1) << "k " << c.k << ", vertex " << i;
      }
    }
    EXPECT_EQ(cleared, c.cleared) << "k " << c.k;
    EXPECT_EQ(G->num_active_vertices, 6 - static_cast<graph_enum_t>(c.cleared.size()))
        << "k " << c.k;
    // A second call finds the same vertices and does not count them again.
    graph::delete_lower_degree_vertices(*G, c.k);
    EXPECT_EQ(G->num_active_vertices, 6 - static_cast<graph_enum_t>(c.cleared.size()))
        << "k " << c.k << ", second call";
  }
}

}  // namespace
