// Helpers of the graph store's tests: graph files written from text, and the lists of a graph as
// vectors, so that expectations can be written as tables.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/failure.hpp"
#include "graph-store/graph.hpp"
#include "testing/test_support.hpp"

namespace graph_test {

constexpr std::int64_t no_limit = std::numeric_limits<std::int64_t>::max();

using test_support::write_file;

// Reads the graph whose file holds text; the cut-offs choose the side structure (by default
// none).
inline graph::GraphPtr read_text(const std::string& text, std::int64_t matrix_cutoff = no_limit,
                                 std::int64_t hash_cutoff = no_limit) {
  return graph::read_graph(write_file("graph.txt", text), matrix_cutoff, hash_cutoff);
}

// The graph read with lists only: no hash table.
inline graph::GraphPtr read_lists_only(const std::string& text) { return read_text(text, -1, -1); }

// The graph read with hash tables.
inline graph::GraphPtr read_hashed(const std::string& text) {
  testing::internal::CaptureStdout();
  graph::GraphPtr G = read_text(text, -1, no_limit);
  testing::internal::GetCapturedStdout();
  return G;
}

inline std::vector<graph::graph_enum_t> edge_list(const graph::Graph& G, graph::graph_enum_t u) {
  std::vector<graph::graph_enum_t> list;
  for (const graph::Edge& edge : std::span(G.vertex[u].edge_list, G.vertex[u].degree)) {
    list.push_back(edge.vertex);
  }
  return list;
}

// The text of a random graph file of n vertices and m edge records, fixed by seed. Self-loops
// and repeated edges occur as they fall.
inline std::string random_graph_text(int n, int m, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> vertex(0, n - 1);
  std::string text = std::to_string(n) + " " + std::to_string(m) + "\n";
  for (int i = 0; i < m; ++i) {
    const int u = vertex(random);
    const int v = vertex(random);
    text += std::to_string(u) + " " + std::to_string(v) + "\n";
  }
  return text;
}

// The failure that calling f raises, or a test failure when it raises none.
template <class F>
common::Failure failure_of(F&& f) {
  try {
    f();
  } catch (const common::Failure& failure) {
    return failure;
  }
  ADD_FAILURE() << "no failure raised";
  return {"", 0};
}

}  // namespace graph_test
