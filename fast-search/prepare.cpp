// The preparation of a fast search: the integer size thresholds, the compact sorted adjacency,
// the core that every quasi-clique of the minimum size lies in, and the seed order.
#include <algorithm>
#include <climits>
#include <cmath>

#include "fast_search.hpp"

namespace fast {
namespace {

constexpr double tolerance = 1e-10;

// The least integer count c >= 0 with c >= factor x units - tolerance, as the comparison of the
// classic search makes it.
std::int32_t least_count(double factor, std::int32_t units) {
  const double bound = factor * units - tolerance;
  auto c = static_cast<std::int32_t>(std::max(0.0, std::ceil(bound)));
  while (c > 0 && static_cast<double>(c - 1) >= bound) {
    --c;
  }
  while (static_cast<double>(c) < bound) {
    ++c;
  }
  return c;
}

// The smallest common-neighbour count of a pair of members of a set of at least L vertices,
// for every L (suffix minima over the sizes t >= L): an adjacent pair shares at least
// 2 need[t] - t neighbours, a non-adjacent one 2 need[t] - t + 2 among the t - 2 others, and a
// non-adjacent pair needs room for one non-neighbour each.
void set_pair_bounds(Thresholds& t) {
  const auto sizes = static_cast<std::size_t>(t.max_size) + 2;
  t.adjacent_from.assign(sizes, 0);
  t.distant_from.assign(sizes, INT32_MAX);
  std::int32_t adjacent = INT32_MAX;
  std::int32_t distant = INT32_MAX;
  for (std::int32_t size = t.max_size; size >= 0; --size) {
    if (size >= 2) {
      const std::int32_t need = t.need[static_cast<std::size_t>(size)];
      adjacent = std::min(adjacent, std::max(0, 2 * need - size));
      if (size - 1 - need >= 1 && 2 * need - size + 2 <= size - 2) {
        distant = std::min(distant, std::max(0, 2 * need - size + 2));
      }
    }
    t.adjacent_from[static_cast<std::size_t>(size)] = adjacent == INT32_MAX ? 0 : adjacent;
    t.distant_from[static_cast<std::size_t>(size)] = distant;
  }
  t.adjacent_common = t.adjacent_from[static_cast<std::size_t>(t.min_size)];
  t.distant_common = t.distant_from[static_cast<std::size_t>(t.min_size)];
}

// The CSR of G without self-loops and repeated edges, each list sorted.
void build_adjacency(const graph::Graph& G, PreparedGraph& p) {
  const auto n = static_cast<std::size_t>(G.num_vertices);
  p.offsets.assign(n + 1, 0);
  std::int64_t total = 0;
  for (std::size_t v = 0; v < n; ++v) {
    total += static_cast<std::int64_t>(G.vertex[v].degree);
  }
  p.neighbours.resize(static_cast<std::size_t>(total));
  std::int64_t end = 0;
  for (std::size_t v = 0; v < n; ++v) {
    const graph::Vertex& record = G.vertex[v];
    const std::int64_t begin = end;
    for (std::int64_t i = 0; i < static_cast<std::int64_t>(record.degree); ++i) {
      const vertex_t u = record.edge_list[i].vertex;
      if (u != static_cast<vertex_t>(v)) {
        p.neighbours[static_cast<std::size_t>(end++)] = u;
      }
    }
    auto* first = p.neighbours.data() + begin;
    std::sort(first, p.neighbours.data() + end);
    end = begin + (std::unique(first, p.neighbours.data() + end) - first);
    p.offsets[v + 1] = end;
  }
  p.neighbours.resize(static_cast<std::size_t>(end));
}

// Removes, repeatedly, every vertex of fewer than min_degree neighbours, and compacts the lists
// to the vertices that remain. Returns the degeneracy order of the remaining vertices (each
// taken with the least degree among those left) as a rank per vertex, INT32_MAX for removed ones.
std::vector<std::int32_t> peel_to_core(PreparedGraph& p, std::int32_t min_degree) {
  const auto n = static_cast<std::size_t>(p.num_vertices);
  std::vector<std::int32_t> degree(n);
  std::int32_t max_degree = 0;
  for (std::size_t v = 0; v < n; ++v) {
    degree[v] = static_cast<std::int32_t>(p.offsets[v + 1] - p.offsets[v]);
    max_degree = std::max(max_degree, degree[v]);
  }
  // Bucket order by degree (Matula and Beck): position, bucket starts, vertices by degree.
  std::vector<std::int64_t> start(static_cast<std::size_t>(max_degree) + 2, 0);
  for (std::size_t v = 0; v < n; ++v) {
    ++start[static_cast<std::size_t>(degree[v]) + 1];
  }
  for (std::size_t d = 1; d < start.size(); ++d) {
    start[d] += start[d - 1];
  }
  std::vector<vertex_t> order(n);
  std::vector<std::int64_t> position(n);
  for (std::size_t v = 0; v < n; ++v) {
    position[v] = start[static_cast<std::size_t>(degree[v])]++;
    order[static_cast<std::size_t>(position[v])] = static_cast<vertex_t>(v);
  }
  for (std::size_t d = start.size() - 1; d > 0; --d) {
    start[d] = start[d - 1];
  }
  start[0] = 0;
  std::vector<std::int32_t> rank(n, INT32_MAX);
  std::vector<std::uint8_t> in_core(n, 1);
  std::int32_t next_rank = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const vertex_t v = order[i];
    const std::int32_t dv = degree[static_cast<std::size_t>(v)];
    if (dv < min_degree) {
      in_core[static_cast<std::size_t>(v)] = 0;
    } else {
      rank[static_cast<std::size_t>(v)] = next_rank++;
    }
    for (const vertex_t u : p.adjacent(v)) {
      const auto uu = static_cast<std::size_t>(u);
      const std::int32_t du = degree[uu];
      if (position[uu] <= static_cast<std::int64_t>(i) || du <= dv) {
        continue;  // already taken, or not above v's bucket
      }
      // Move u to the front of its bucket, then shift the bucket start past it.
      const std::int64_t front =
          std::max(start[static_cast<std::size_t>(du)], static_cast<std::int64_t>(i) + 1);
      const vertex_t w = order[static_cast<std::size_t>(front)];
      std::swap(order[static_cast<std::size_t>(front)],
                order[static_cast<std::size_t>(position[uu])]);
      position[static_cast<std::size_t>(w)] = position[uu];
      position[uu] = front;
      start[static_cast<std::size_t>(du)] = front + 1;
      degree[uu] = du - 1;
    }
  }
  // Keep the lists of core vertices, and in them the core neighbours only.
  std::int64_t end = 0;
  std::int64_t begin = 0;
  for (std::size_t v = 0; v < n; ++v) {
    const std::int64_t old_end = p.offsets[v + 1];
    if (in_core[v] != 0) {
      for (std::int64_t i = begin; i < old_end; ++i) {
        const vertex_t u = p.neighbours[static_cast<std::size_t>(i)];
        if (in_core[static_cast<std::size_t>(u)] != 0) {
          p.neighbours[static_cast<std::size_t>(end++)] = u;
        }
      }
    }
    begin = old_end;
    p.offsets[v + 1] = end;
  }
  p.neighbours.resize(static_cast<std::size_t>(end));
  return rank;
}

}  // namespace

Thresholds make_thresholds(const Params& params, std::int32_t max_size) {
  Thresholds t;
  t.min_size = std::max<std::int32_t>(params.min_size, 1);
  t.max_size = std::max<std::int32_t>(max_size, 1);
  const auto sizes = static_cast<std::size_t>(t.max_size) + 2;
  t.need.resize(sizes);
  t.query_need.resize(sizes);
  for (std::size_t size = 0; size < sizes; ++size) {
    const auto s = static_cast<std::int32_t>(size);
    t.need[size] = size == 0 ? 0 : least_count(params.gamma, s - 1);
    t.query_need[size] = least_count(params.mu, s);
  }
  // size_cap by degree and query_cap by query count, each up to max_size: both tests are
  // non-decreasing in the size, so one pass with a rising size serves every count.
  t.size_cap.assign(sizes, 0);
  t.query_cap.assign(sizes, 0);
  std::size_t by_degree = 0;
  std::size_t by_queries = 0;
  for (std::size_t count = 0; count < sizes; ++count) {
    const auto c = static_cast<std::int32_t>(count);
    while (by_degree < static_cast<std::size_t>(t.max_size) && t.need[by_degree + 1] <= c) {
      ++by_degree;
    }
    while (by_queries < static_cast<std::size_t>(t.max_size) && t.query_need[by_queries + 1] <= c) {
      ++by_queries;
    }
    t.size_cap[count] = static_cast<std::int32_t>(by_degree);
    t.query_cap[count] = static_cast<std::int32_t>(by_queries);
  }
  set_pair_bounds(t);
  t.hereditary = true;
  for (std::size_t size = 1; size < sizes; ++size) {
    t.hereditary = t.hereditary && t.need[size] == static_cast<std::int32_t>(size) - 1;
  }
  return t;
}

PreparedGraph prepare_graph(const graph::Graph& G, const Params& params,
                            std::span<const vertex_t> queries) {
  PreparedGraph p;
  p.params = params;
  p.num_vertices = G.num_vertices;
  build_adjacency(G, p);
  const std::int32_t min_size = std::max<std::int32_t>(params.min_size, 1);
  const Thresholds base = make_thresholds(params, min_size);
  const std::vector<std::int32_t> rank =
      peel_to_core(p, base.need[static_cast<std::size_t>(min_size)]);
  // A quasi-clique of t members needs need[t] <= its least degree in the core, and t <= n.
  std::int64_t max_degree = 0;
  std::int64_t core_size = 0;
  for (std::size_t v = 0; v < static_cast<std::size_t>(p.num_vertices); ++v) {
    max_degree = std::max(max_degree, p.offsets[v + 1] - p.offsets[v]);
    core_size += rank[v] != INT32_MAX ? 1 : 0;
  }
  const std::int64_t bound =
      std::max<std::int64_t>(std::min<std::int64_t>(core_size, 2 * max_degree + 1), min_size);
  p.thresholds = make_thresholds(params, static_cast<std::int32_t>(bound));
  p.query.assign(static_cast<std::size_t>(p.num_vertices), 0);
  for (const vertex_t q : queries) {
    p.query[static_cast<std::size_t>(q)] = 1;
  }
  // Seeds: the distinct query vertices of the core, in degeneracy order.
  p.seed_rank.assign(static_cast<std::size_t>(p.num_vertices), INT32_MAX);
  for (const vertex_t q : queries) {
    if (rank[static_cast<std::size_t>(q)] != INT32_MAX &&
        p.seed_rank[static_cast<std::size_t>(q)] == INT32_MAX) {
      p.seed_rank[static_cast<std::size_t>(q)] = 0;
      p.seeds.push_back(q);
    }
  }
  std::sort(p.seeds.begin(), p.seeds.end(), [&rank](vertex_t a, vertex_t b) {
    return rank[static_cast<std::size_t>(a)] < rank[static_cast<std::size_t>(b)];
  });
  for (std::size_t i = 0; i < p.seeds.size(); ++i) {
    p.seed_rank[static_cast<std::size_t>(p.seeds[i])] = static_cast<std::int32_t>(i);
  }
  return p;
}

}  // namespace fast
