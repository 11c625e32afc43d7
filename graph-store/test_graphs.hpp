// Helpers of the graph store's tests: graph files written from text, and the lists of a graph as
// vectors, so that expectations can be written as tables.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "failure.hpp"
#include "graph.hpp"

namespace graph_test {

constexpr std::int64_t no_limit = std::numeric_limits<std::int64_t>::max();

// Writes content to a file of the test's temporary directory and returns its path.
inline std::string write_file(const std::string& name, const std::string& content) {
  const std::string path =
      (std::filesystem::path(testing::TempDir()) / ("graph_test_" + name)).string();
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

// Reads the graph whose file holds text; the cut-offs choose the side structure (by default the
// bit matrices).
inline graph::GraphPtr read_text(const std::string& text, std::int64_t matrix_cutoff = no_limit,
                                 std::int64_t hash_cutoff = no_limit) {
  return graph::read_graph(write_file("graph.txt", text), matrix_cutoff, hash_cutoff);
}

// The graph read with lists only: no matrix, no hash table.
inline graph::GraphPtr read_lists_only(const std::string& text) { return read_text(text, -1, -1); }

// The graph read with hash tables and no matrix.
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

inline std::vector<graph::graph_enum_t> n2_list(const graph::Graph& G, graph::graph_enum_t u) {
  const graph::Vertex& vertex = G.vertex[u];
  return {vertex.n2_list, vertex.n2_list + vertex.n2_size};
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
  return common::Failure("", 0);
}

}  // namespace graph_test
