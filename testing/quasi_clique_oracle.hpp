// The brute-force oracle of the search: every maximal (mu, gamma)-quasi-clique of a small
// instance, found by testing every vertex subset in exact integer arithmetic (gamma and mu as
// fractions). Slow and obviously correct; the tests and the whole-run fuzz target hold korvex's
// output against it.
#pragma once

#include <bit>
#include <set>
#include <vector>

#include "testing/random_instance.hpp"

namespace korvex::search_testing {

// Every maximal (mu, gamma)-quasi-clique with at least min_size vertices, by brute force.
inline std::set<vertex_mask> maximal_quasi_cliques(const Instance& instance) {
  const int n = instance.n;
  std::vector<vertex_mask> adjacent(n, 0);
  for (const auto& [u, v] : instance.edges) {
    if (u != v) {
      adjacent[u] |= vertex_mask{1} << v;
      adjacent[v] |= vertex_mask{1} << u;
    }
  }
  vertex_mask query = 0;
  for (const graph_enum_t q : instance.queries) {
    query |= vertex_mask{1} << q;
  }
  const vertex_mask all = (vertex_mask{1} << n) - 1;
  std::vector<char> is_qc(all + 1, 0);
  for (vertex_mask s = 1; s <= all; ++s) {
    const int size = std::popcount(s);
    // At least mu |S| query members and, for each member, gamma (|S| - 1) neighbours in S.
    bool ok = std::popcount(s & query) * instance.mu.q >= instance.mu.p * size;
    for (int u = 0; ok && u < n; ++u) {
      if ((s >> u & 1U) != 0) {
        ok = std::popcount(adjacent[u] & s) * instance.gamma.q >= instance.gamma.p * (size - 1);
      }
    }
    is_qc[s] = ok ? 1 : 0;
  }
  // above[s]: some quasi-clique contains s (superset sums over the subset lattice).
  std::vector<char> above(is_qc);
  for (int b = 0; b < n; ++b) {
    for (vertex_mask s = 0; s <= all; ++s) {
      if ((s >> b & 1U) == 0) {
        above[s] = static_cast<char>(above[s] | above[s | vertex_mask{1} << b]);
      }
    }
  }
  std::set<vertex_mask> result;
  for (vertex_mask s = 1; s <= all; ++s) {
    bool maximal = is_qc[s] != 0 && std::popcount(s) >= instance.min_size;
    for (int x = 0; maximal && x < n; ++x) {
      maximal = (s >> x & 1U) != 0 || above[s | vertex_mask{1} << x] == 0;
    }
    if (maximal) {
      result.insert(s);
    }
  }
  return result;
}

}  // namespace korvex::search_testing
