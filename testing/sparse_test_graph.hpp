// Sparse random graphs for the tests of the fast search around few query vertices, whose
// two-hop regions are a part of the graph: vertex 0 a hub adjacent to every hub_step-th vertex,
// dense groups of random vertices (85 % of their pairs joined) over a background of about n
// random edges, and the last few vertices in no edge.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace fast::test_graphs {

struct SparseShape {
  int hub_step = 4;     // the hub's neighbours: every hub_step-th vertex
  int group_least = 6;  // a group has group_least to group_least + group_spread - 1 vertices
  int group_spread = 7;
  int vertices_per_group = 20;  // one group per this many vertices
  int isolated = 2;             // the last vertices, in no edge
};

// The edges of such a graph of n vertices, in the order drawn.
inline std::vector<std::pair<int, int>> sparse_edges(std::mt19937_64& random, int n,
                                                     const SparseShape& shape) {
  std::vector<std::pair<int, int>> edges;
  const int used = n - shape.isolated;
  const auto draw = [&random, used] { return 1 + static_cast<int>(random() % (used - 1)); };
  for (int v = shape.hub_step; v < used; v += shape.hub_step) {
    edges.emplace_back(0, v);
  }
  for (int g = 0; g < used / shape.vertices_per_group; ++g) {
    std::vector<int> group(static_cast<std::size_t>(shape.group_least) +
                           random() % static_cast<std::uint64_t>(shape.group_spread));
    std::generate(group.begin(), group.end(), draw);
    for (std::size_t i = 0; i < group.size(); ++i) {
      for (std::size_t j = i + 1; j < group.size(); ++j) {
        if (group[i] != group[j] && random() % 100 < 85) {
          edges.emplace_back(group[i], group[j]);
        }
      }
    }
  }
  for (int i = 0; i < used; ++i) {
    const int u = draw();
    const int v = draw();
    if (u != v) {
      edges.emplace_back(u, v);
    }
  }
  return edges;
}

// The graph file of n vertices with these edges.
inline std::string graph_text(int n, const std::vector<std::pair<int, int>>& edges) {
  std::string text = std::to_string(n) + " " + std::to_string(edges.size()) + "\n";
  for (const auto& [u, v] : edges) {
    text += std::to_string(u) + " " + std::to_string(v) + "\n";
  }
  return text;
}

}  // namespace fast::test_graphs
