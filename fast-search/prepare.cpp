// The preparation of a fast search: the integer size thresholds, the queries' region (the
// vertices within two hops of a query vertex) as a compact sorted adjacency in its own numbers,
// the core of the region that every quasi-clique of the minimum size around a query lies in,
// and the seed order.
#include <algorithm>
#include <climits>
#include <cmath>
#include <new>

#include "common/run_threads.hpp"
#include "fast-search/fast_search.hpp"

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

// The largest set a run can hold: at most the vertices of its region, and at most the size t
// whose least query count (least_count(mu, t)) the distinct query vertices meet.
std::int64_t largest_reachable_size(double mu, std::int64_t distinct_queries,
                                    std::int64_t region_size) {
  const double by_queries = (static_cast<double>(distinct_queries) + tolerance) / mu + 1;
  return by_queries >= static_cast<double>(region_size)
             ? region_size
             : std::min(region_size, static_cast<std::int64_t>(by_queries));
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

// The vertices within two hops of a query vertex. A quasi-clique (gamma >= 0.5) that holds a
// query vertex q has diameter at most two inside itself, so it lies within two hops of q, and
// every neighbour that one of its members has in it lies there too: the subgraph induced by the
// region holds every set of the run with all the edges that decide it.
struct Region {
  common::ZeroedArray<vertex_t> local_of;  // per vertex of G: 1 + its number in the region, or 0
  std::vector<vertex_t> vertices;          // the region ascending: local number -> vertex of G
  bool whole = false;  // the region is all of G: local numbers are G's, vertices stays empty
};

// Collects the region of the queries. The per-vertex marks are pages mapped zero, so that a
// region of a few vertices in a large graph touches few of them.
void collect_region(const graph::Graph& G, std::span<const vertex_t> queries, Region& region) {
  const auto n = static_cast<std::size_t>(G.num_vertices);
  if (!region.local_of.allocate(n)) {
    throw std::bad_alloc();
  }
  std::vector<vertex_t>& found = region.vertices;
  found.clear();
  const auto mark = [&region, &found](vertex_t v) {
    if (region.local_of[static_cast<std::size_t>(v)] == 0) {
      region.local_of[static_cast<std::size_t>(v)] = 1;
      found.push_back(v);
    }
  };
  for (const vertex_t q : queries) {
    mark(q);
  }
  // The neighbours of the queries, then those of the vertices the first hop added.
  std::size_t begin = 0;
  for (int hop = 0; hop < 2; ++hop) {
    const std::size_t end = found.size();
    for (std::size_t i = begin; i < end && found.size() < n; ++i) {
      const graph::Vertex& record = G.vertex[static_cast<std::size_t>(found[i])];
      for (std::int64_t e = 0; e < static_cast<std::int64_t>(record.degree); ++e) {
        mark(record.edge_list[e].vertex);
      }
    }
    begin = end;
  }
  region.whole = found.size() == n;
  if (region.whole) {
    found = std::vector<vertex_t>();
    return;
  }
  std::sort(found.begin(), found.end());
  for (std::size_t i = 0; i < found.size(); ++i) {
    region.local_of[static_cast<std::size_t>(found[i])] = static_cast<vertex_t>(i + 1);
  }
}

// The CSR of the subgraph of G induced by the region, in local numbers, without self-loops and
// repeated edges, each list sorted. Local numbers keep the order of G's numbers, so every list
// is in the order of the whole graph's and a tie broken by vertex number is broken alike. Each
// list is made at the offset its degree gives (room for all of it), the lists of a range of
// vertices of about equal total degree on each of threads threads; then the lists move down to
// their final offsets, in order, unless none lost an entry.
template <class GraphVertex, class LocalVertex>
void fill_adjacency(const graph::Graph& G, PreparedGraph& p, GraphVertex graph_vertex,
                    LocalVertex local, int threads) {
  const auto n = static_cast<std::size_t>(p.num_vertices);
  std::vector<std::int64_t> room(n + 1, 0);
  for (std::size_t v = 0; v < n; ++v) {
    room[v + 1] = room[v] + static_cast<std::int64_t>(G.vertex[graph_vertex(v)].degree);
  }
  p.neighbours.resize(static_cast<std::size_t>(room[n]));
  p.offsets.assign(n + 1, 0);  // first the length of each list, at v + 1
  const int used = common::threads_for(static_cast<std::size_t>(room[n]), threads);
  const std::vector<std::size_t> bounds =
      common::balanced_ranges(std::span<const std::int64_t>(room), used);
  common::run_threads(used, [&](int t) {
    for (std::size_t v = bounds[static_cast<std::size_t>(t)];
         v < bounds[static_cast<std::size_t>(t) + 1]; ++v) {
      const graph::Vertex& record = G.vertex[graph_vertex(v)];
      vertex_t* const first = p.neighbours.data() + room[v];
      vertex_t* last = first;
      for (std::int64_t i = 0; i < static_cast<std::int64_t>(record.degree); ++i) {
        const vertex_t u = local(record.edge_list[i].vertex);
        if (u >= 0 && u != static_cast<vertex_t>(v)) {
          *last++ = u;
        }
      }
      std::sort(first, last);
      p.offsets[v + 1] = std::unique(first, last) - first;
    }
  });
  for (std::size_t v = 0; v < n; ++v) {
    p.offsets[v + 1] += p.offsets[v];
  }
  if (p.offsets[n] != room[n]) {
    // Each list moves down (its new offset is at most its room's), in vertex order.
    for (std::size_t v = 0; v < n; ++v) {
      if (p.offsets[v] < room[v]) {
        std::copy(p.neighbours.begin() + room[v],
                  p.neighbours.begin() + room[v] + (p.offsets[v + 1] - p.offsets[v]),
                  p.neighbours.begin() + p.offsets[v]);
      }
    }
  }
  p.neighbours.resize(static_cast<std::size_t>(p.offsets[n]));
}

void build_adjacency(const graph::Graph& G, const Region& region, PreparedGraph& p, int threads) {
  if (region.whole) {
    fill_adjacency(
        G, p, [](std::size_t v) { return v; }, [](vertex_t u) { return u; }, threads);
    return;
  }
  fill_adjacency(
      G, p, [&region](std::size_t v) { return static_cast<std::size_t>(region.vertices[v]); },
      [&region](vertex_t u) { return region.local_of[static_cast<std::size_t>(u)] - 1; }, threads);
}

// Removes, repeatedly, every vertex of fewer than min_degree neighbours, and compacts the lists
// to the vertices that remain. Returns the degeneracy order of the remaining vertices (each
// taken with the least degree among those left) as a rank per vertex, INT32_MAX for removed ones.
std::vector<std::int32_t> peel_to_core(PreparedGraph& p, std::int32_t min_degree) {
  const auto n = static_cast<std::size_t>(p.num_vertices);
  // Per vertex its degree among the vertices not yet taken and its position in order, side by
  // side: the peeling reads both of each neighbour, mostly from memory. Positions fit vertex_t.
  struct Place {
    std::int32_t degree;
    vertex_t position;
  };
  std::vector<Place> place(n);
  std::int32_t max_degree = 0;
  for (std::size_t v = 0; v < n; ++v) {
    place[v].degree = static_cast<std::int32_t>(p.offsets[v + 1] - p.offsets[v]);
    max_degree = std::max(max_degree, place[v].degree);
  }
  // Bucket order by degree (Matula and Beck): position, bucket starts, vertices by degree.
  std::vector<std::int64_t> start(static_cast<std::size_t>(max_degree) + 2, 0);
  for (std::size_t v = 0; v < n; ++v) {
    ++start[static_cast<std::size_t>(place[v].degree) + 1];
  }
  for (std::size_t d = 1; d < start.size(); ++d) {
    start[d] += start[d - 1];
  }
  std::vector<vertex_t> order(n);
  for (std::size_t v = 0; v < n; ++v) {
    place[v].position = static_cast<vertex_t>(start[static_cast<std::size_t>(place[v].degree)]++);
    order[static_cast<std::size_t>(place[v].position)] = static_cast<vertex_t>(v);
  }
  for (std::size_t d = start.size() - 1; d > 0; --d) {
    start[d] = start[d - 1];
  }
  start[0] = 0;
  std::vector<std::int32_t> rank(n, INT32_MAX);
  std::vector<std::uint8_t> in_core(n, 1);
  std::int32_t next_rank = 0;
  // How far ahead in a list the neighbours' places are fetched.
  constexpr std::size_t ahead = 8;
  for (std::size_t i = 0; i < n; ++i) {
    const vertex_t v = order[i];
    const std::int32_t dv = place[static_cast<std::size_t>(v)].degree;
    if (dv < min_degree) {
      in_core[static_cast<std::size_t>(v)] = 0;
    } else {
      rank[static_cast<std::size_t>(v)] = next_rank++;
    }
    const std::span<const vertex_t> neighbours = p.adjacent(v);
    for (std::size_t j = 0; j < neighbours.size(); ++j) {
      if (j + ahead < neighbours.size()) {
        __builtin_prefetch(&place[static_cast<std::size_t>(neighbours[j + ahead])]);
      }
      const auto uu = static_cast<std::size_t>(neighbours[j]);
      const std::int32_t du = place[uu].degree;
      if (place[uu].position <= static_cast<std::int64_t>(i) || du <= dv) {
        continue;  // already taken, or not above v's bucket
      }
      // Move u to the front of its bucket, then shift the bucket start past it.
      const std::int64_t front =
          std::max(start[static_cast<std::size_t>(du)], static_cast<std::int64_t>(i) + 1);
      const vertex_t w = order[static_cast<std::size_t>(front)];
      std::swap(order[static_cast<std::size_t>(front)],
                order[static_cast<std::size_t>(place[uu].position)]);
      place[static_cast<std::size_t>(w)].position = place[uu].position;
      place[uu].position = static_cast<vertex_t>(front);
      start[static_cast<std::size_t>(du)] = front + 1;
      place[uu].degree = du - 1;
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
                            std::span<const vertex_t> queries, int threads) {
  PreparedGraph p;
  p.params = params;
  Region region;
  collect_region(G, queries, region);
  p.num_vertices = region.whole ? G.num_vertices : static_cast<vertex_t>(region.vertices.size());
  build_adjacency(G, region, p, threads);
  const auto local = [&region](vertex_t q) {
    return region.whole ? q : region.local_of[static_cast<std::size_t>(q)] - 1;
  };
  p.query.assign(static_cast<std::size_t>(p.num_vertices), 0);
  std::int64_t distinct_queries = 0;
  for (const vertex_t q : queries) {
    std::uint8_t& mark = p.query[static_cast<std::size_t>(local(q))];
    distinct_queries += mark == 0 ? 1 : 0;
    mark = 1;
  }
  // Every array below is sized by the minimum size at most once it is bounded by the region:
  // a minimum size no set of the run can reach is a run without seeds, whatever its value.
  const std::int64_t reachable =
      largest_reachable_size(params.mu, distinct_queries, p.num_vertices);
  if (params.min_size > reachable) {
    Params bounded = params;
    bounded.min_size = static_cast<std::int32_t>(reachable + 1);
    p.thresholds = make_thresholds(bounded, bounded.min_size);
    p.seed_rank.assign(static_cast<std::size_t>(p.num_vertices), INT32_MAX);
    p.offsets.assign(static_cast<std::size_t>(p.num_vertices) + 1, 0);
    p.neighbours = std::vector<vertex_t>();
    p.original = std::move(region.vertices);
    return p;
  }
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
  // Seeds: the distinct query vertices of the core, in degeneracy order.
  p.seed_rank.assign(static_cast<std::size_t>(p.num_vertices), INT32_MAX);
  for (const vertex_t q : queries) {
    const vertex_t v = local(q);
    if (rank[static_cast<std::size_t>(v)] != INT32_MAX &&
        p.seed_rank[static_cast<std::size_t>(v)] == INT32_MAX) {
      p.seed_rank[static_cast<std::size_t>(v)] = 0;
      p.local_seeds.push_back(v);
    }
  }
  std::sort(p.local_seeds.begin(), p.local_seeds.end(), [&rank](vertex_t a, vertex_t b) {
    return rank[static_cast<std::size_t>(a)] < rank[static_cast<std::size_t>(b)];
  });
  p.original = std::move(region.vertices);
  for (std::size_t i = 0; i < p.local_seeds.size(); ++i) {
    p.seed_rank[static_cast<std::size_t>(p.local_seeds[i])] = static_cast<std::int32_t>(i);
    p.seeds.push_back(p.graph_vertex(p.local_seeds[i]));
  }
  return p;
}

}  // namespace fast
