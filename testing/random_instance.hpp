// Random small instances of the search for the tests: graphs of up to 14 vertices with one to
// three planted dense groups over a sparse background, some repeated edges and self-loops, query
// vertices in random order with repeats, and gamma and mu as fractions. A seed fixes an instance.
#pragma once

#include <bit>
#include <cstdint>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "graph-store/graph.hpp"

namespace korvex::search_testing {

using graph::graph_enum_t;

using vertex_mask = std::uint32_t;  // a vertex set of a graph of at most 14 vertices

struct Fraction {
  int p;
  int q;
  [[nodiscard]] std::string text() const {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.17g", static_cast<double>(p) / q);
    return buffer;
  }
};

// One random instance: the graph file's edge lines (repeats and self-loops kept), the query
// vertex file's entries in order, the parameters and the minimum size.
struct Instance {
  int n = 0;
  std::vector<std::pair<int, int>> edges;
  std::vector<graph_enum_t> queries;
  Fraction gamma{1, 2};
  Fraction mu{1, 2};
  int min_size = 1;

  [[nodiscard]] std::string graph_file() const {
    std::ostringstream text;
    text << n << ' ' << edges.size() << '\n';
    for (const auto& [u, v] : edges) {
      text << u << ' ' << v << '\n';
    }
    return text.str();
  }
  [[nodiscard]] std::string describe() const {
    std::ostringstream text;
    text << "gamma " << gamma.p << '/' << gamma.q << ", mu " << mu.p << '/' << mu.q << ", min size "
         << min_size << ", queries";
    for (const graph_enum_t q : queries) {
      text << ' ' << q;
    }
    text << "\n" << graph_file();
    return text.str();
  }
};

class Random {
 public:
  explicit Random(std::uint64_t seed) : engine_(seed) {}
  int below(int bound) { return static_cast<int>(engine_() % static_cast<std::uint64_t>(bound)); }
  bool chance(int percent) { return below(100) < percent; }

 private:
  std::mt19937_64 engine_;
};

// A graph with one to three planted dense groups over a sparse background.
inline Instance random_instance(std::uint64_t seed) {
  Random random(seed);
  Instance instance;
  const int n = 3 + random.below(12);
  instance.n = n;
  std::vector<vertex_mask> groups(1 + random.below(3));
  for (vertex_mask& group : groups) {
    const int size = 3 + random.below(n - 2 < 5 ? n - 2 : 5);
    while (std::popcount(group) < size) {
      group |= vertex_mask{1} << random.below(n);
    }
  }
  const int inside = 70 + 15 * random.below(3);
  const int outside = 5 + 10 * random.below(3);
  for (int u = 0; u < n; ++u) {
    for (int v = u + 1; v < n; ++v) {
      const vertex_mask pair = (vertex_mask{1} << u) | (vertex_mask{1} << v);
      bool together = false;
      for (const vertex_mask group : groups) {
        together = together || (group & pair) == pair;
      }
      if (random.chance(together ? inside : outside)) {
        instance.edges.emplace_back(random.chance(50) ? std::pair{u, v} : std::pair{v, u});
      }
    }
  }
  if (random.chance(30) && !instance.edges.empty()) {
    for (int extra = 1 + random.below(4); extra > 0; --extra) {
      const auto repeated = instance.edges[random.below(static_cast<int>(instance.edges.size()))];
      instance.edges.emplace_back(repeated.second, repeated.first);
      const int looped = random.below(n);
      instance.edges.emplace_back(looped, looped);
    }
  }
  for (std::size_t i = instance.edges.size(); i > 1; --i) {
    std::swap(instance.edges[i - 1], instance.edges[random.below(static_cast<int>(i))]);
  }
  for (int count = 1 + random.below(n + 2); count > 0; --count) {
    instance.queries.push_back(random.below(n));  // with repeats, in random order
  }
  const int gamma_q = 2 + random.below(9);
  instance.gamma = {(gamma_q + 1) / 2 + random.below(gamma_q - (gamma_q + 1) / 2 + 1), gamma_q};
  const int mu_q = 1 + random.below(10);
  instance.mu = {1 + random.below(mu_q), mu_q};
  instance.min_size = 1 + random.below(4);
  return instance;
}

}  // namespace korvex::search_testing
