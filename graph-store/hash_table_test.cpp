// Tests of the adjacency hash tables: sizing, placement with linear probing and wrap-around,
// lookups, the report line, and repeated neighbours.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graph-store/graph.hpp"
#include "graph-store/test_graphs.hpp"

namespace {

using graph::graph_enum_t;

// A graph file in which vertex i of centres gets the leaves centres[i] leaves, numbered after
// all centres, each leaf of degree 1.
std::string centres_file(const std::vector<int>& centres) {
  int leaves = 0;
  for (const int degree : centres) {
    leaves += degree;
  }
  const int n = static_cast<int>(centres.size()) + leaves;
  std::string file = std::to_string(n) + " " + std::to_string(leaves) + "\n";
  int leaf = static_cast<int>(centres.size());
  for (std::size_t centre = 0; centre < centres.size(); ++centre) {
    for (int i = 0; i < centres[centre]; ++i) {
      file += std::to_string(centre) + " " + std::to_string(leaf++) + "\n";
    }
  }
  return file;
}

TEST(HashTableInit, SizesTablesByDegreeAndPlacesThemInVertexOrder) {
  // degree:               9   10   11   21   22
  const std::vector<graph_enum_t> sizes{0, 64, 128, 128, 256};
  const graph::GraphPtr G = graph_test::read_text(centres_file({9, 10, 11, 21, 22}), -1, 1000);
  EXPECT_EQ(graph::hash_table_summary(*G),
            "Hash table of size 576 used for 4 vertices, min degree 10, size factor 6\n");
  const graph_enum_t* next_table = G->hash_table;
  for (graph_enum_t u = 0; u < 5; ++u) {
    const graph::HashTable& vertex = G->hash[u];
    EXPECT_EQ(vertex.hash_size, sizes[u]) << "vertex " << u;
    if (vertex.hash_size == 0) {
      EXPECT_EQ(vertex.hash_list, nullptr) << "vertex " << u;
      continue;
    }
    EXPECT_EQ(vertex.hash_mask, vertex.hash_size - 1) << "vertex " << u;
    EXPECT_EQ(vertex.hash_list, next_table) << "vertex " << u;
    next_table += vertex.hash_size;
    // Every neighbour is in the table once; every other slot is empty.
    const auto used = std::count_if(vertex.hash_list, vertex.hash_list + vertex.hash_size,
                                    [](graph_enum_t slot) { return slot != -1; });
    EXPECT_EQ(used, G->vertex[u].degree) << "vertex " << u;
    for (const graph_enum_t v : graph_test::edge_list(*G, u)) {
      EXPECT_EQ(graph::hash_connected(*G, u, v), 1) << "vertex " << u << ", neighbour " << v;
    }
  }
  // Leaves have degree 1 and no table.
  EXPECT_EQ(G->hash[5].hash_size, 0);
  EXPECT_EQ(G->hash[5].hash_list, nullptr);
}

TEST(HashTableAdd, CollisionsProbeOnAndWrapToSlotZero) {
  std::array<graph_enum_t, 64> slots;
  slots.fill(-1);
  graph::HashTable vertex{};
  vertex.hash_list = slots.data();
  vertex.hash_size = 64;
  vertex.hash_mask = 63;
  for (const graph_enum_t v : {5, 69, 63, 127}) {
    graph::hash_table_add(vertex, v);
  }
  EXPECT_EQ(slots[5], 5);
  EXPECT_EQ(slots[6], 69);  // 69 AND 63 is 5, taken: the next slot
  EXPECT_EQ(slots[63], 63);
  EXPECT_EQ(slots[0], 127);  // 127 AND 63 is 63, taken: wraps to slot 0
  EXPECT_EQ(std::count(slots.begin(), slots.end(), -1), 60);
}

TEST(HashConnected, FindsProbedNeighboursAndStopsAtTheFirstEmptySlot) {
  // Vertex 0 has ten neighbours (a 64-slot table): 5, 69, 63, 127 and 10 to 15.
  std::string file = "140 10\n0 5\n0 69\n0 63\n0 127\n";
  for (int v = 10; v < 16; ++v) {
    file += "0 " + std::to_string(v) + "\n";
  }
  const graph::GraphPtr G = graph_test::read_hashed(file);
  const graph::HashTable& vertex = G->hash[0];
  ASSERT_EQ(vertex.hash_size, 64);
  EXPECT_EQ(vertex.hash_list[6], 69);
  EXPECT_EQ(vertex.hash_list[0], 127);
  const struct {
    graph_enum_t v;
    int expected;
  } lookups[] = {
      {5, 1},   {69, 1}, {63, 1},
      {127, 1}, {12, 1}, {133, 0},  // home slot 5: passes 5 and 69, stops at the empty slot 7
      {191, 0},                     // home slot 63: passes 63, wraps, passes 127, stops at slot 1
      {1, 0},   {64, 0}, {139, 0},
  };
  for (const auto& lookup : lookups) {
    EXPECT_EQ(graph::hash_connected(*G, 0, lookup.v), lookup.expected) << "v " << lookup.v;
  }
}

TEST(HashTableInit, ReportsAnEmptyTableWhenNoVertexQualifies) {
  const graph::GraphPtr G = graph_test::read_text(centres_file({9, 3}), -1, 1000);
  EXPECT_EQ(graph::hash_table_summary(*G),
            "Hash table of size 0 used for 0 vertices, min degree 10, size factor 6\n");
  for (graph_enum_t u = 0; u < G->num_vertices; ++u) {
    EXPECT_EQ(G->hash[u].hash_size, 0) << "vertex " << u;
  }
}

TEST(HashTableInit, RepeatedNeighbourFillsOneSlot) {
  // Vertex 0 has ten list entries, neighbour 1 twice; the table is sized by the entries.
  std::string file = "10 10\n0 1\n1 0\n";
  for (int v = 2; v < 10; ++v) {
    file += "0 " + std::to_string(v) + "\n";
  }
  const graph::GraphPtr G = graph_test::read_hashed(file);
  const graph::HashTable& vertex = G->hash[0];
  ASSERT_EQ(vertex.hash_size, 64);
  EXPECT_EQ(std::count(vertex.hash_list, vertex.hash_list + 64, 1), 1);
  EXPECT_EQ(vertex.hash_list[1], 1);
  EXPECT_EQ(vertex.hash_list[2], 2);  // 2 keeps its home slot
  EXPECT_EQ(graph::hash_connected(*G, 0, 1), 1);
}

TEST(HashTableInit, ManyRepeatsOfOneEdgeCostWhatOneEdgeCosts) {
  // 100,000 repeats of {0, 1}: each is found in one probe of a one-entry table, where entering
  // every repeat in a slot of its own probed quadratically.
  std::string file = "2 100000\n";
  for (int i = 0; i < 100000; ++i) {
    file += "0 1\n";
  }
  const graph::GraphPtr G = graph_test::read_hashed(file);
  const graph::HashTable& table = G->hash[0];
  EXPECT_EQ(table.hash_size, graph::graph_size_t{1} << 20);
  EXPECT_EQ(std::count(table.hash_list, table.hash_list + table.hash_size, 1), 1);
  EXPECT_EQ(graph::hash_connected(*G, 0, 1), 1);
  EXPECT_EQ(graph::hash_connected(*G, 1, 0), 1);
}

}  // namespace
