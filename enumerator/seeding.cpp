// Seeding: turns one query vertex into the starting state of a search, with the vertex as the
// only member, every vertex within two hops that has not been a seed as a candidate, and every
// bound computed from scratch. This is the only place where bounds are computed in full.
#include <cassert>
#include <cstddef>
#include <limits>
#include <span>

#include "search.hpp"
#include "search_steps.hpp"

namespace korvex {
namespace {

// Bit 4 of Vertex::active, which the search uses nowhere else: set on a vertex while seeding
// places the candidates, so that a vertex listed twice in the seed's adjacency list (a repeated
// edge in the graph file) is placed once. Seeding clears it again before it returns.
constexpr graph_enum_t placed_bit = 4;

// The values of a query vertex alone: the seed counts as a query vertex.
void seed_member(Run& run, graph_enum_t vertex) {
  const graph::Graph& G = *run.G;
  Quasiclique& qc = run.qc;
  const double gamma = run.gamma;
  const double mu = run.mu;
  qc.v[0] = vertex;
  qc.gv[0] = (1 - mu) * gamma;
  qc.mv[0] = (1 - mu) * (1 - gamma);
  qc.dv[0] = 0;
  qc.e = 1 - mu;
  qc.s = 0;
  qc.c = 1;
  qc.n = 1;
  G.vertex[vertex].active |= seed_done_bit;
  G.vertex[vertex].active &= ~removal_mark;
}

// Appends every vertex of entries that has not been a seed and is not placed yet. A self-loop
// entry names the seed, which carries the seed-done bit.
template <class Entries, class VertexOf>
void append_candidates(Run& run, const Entries& entries, VertexOf vertex_of) {
  const graph::Graph& G = *run.G;
  Quasiclique& qc = run.qc;
  for (const auto& entry : entries) {
    const graph_enum_t u = vertex_of(entry);
    graph_enum_t& active = G.vertex[u].active;
    if ((active & (seed_done_bit | placed_bit)) != 0) {
      continue;
    }
    active = (active | placed_bit) & ~removal_mark;
    qc.v[qc.n] = u;
    ++qc.n;
  }
}

// The candidates: the seed's neighbours in list order, then its second-order neighbours.
void place_candidates(Run& run, graph_enum_t vertex) {
  const graph::Graph& G = *run.G;
  const graph::Vertex& seed = G.vertex[vertex];
  // The run sized the arrays for the largest closed two-hop neighbourhood.
  assert(static_cast<std::size_t>(seed.degree) + static_cast<std::size_t>(seed.n2_size) <
         run.qc.v.size());
  append_candidates(run, std::span<const graph::Edge>(seed.edge_list, seed.degree),
                    [](const graph::Edge& edge) { return edge.vertex; });
  append_candidates(run, std::span<const graph_enum_t>(seed.n2_list, seed.n2_size),
                    [](graph_enum_t u) { return u; });
  for (int i = 1; i < run.qc.n; ++i) {
    G.vertex[run.qc.v[i]].active &= ~placed_bit;
  }
}

// The bounds of a candidate w adjacent to the seed, and its contributions to the seed's.
void start_adjacent(Run& run, int i, bool query) {
  Quasiclique& qc = run.qc;
  const double gamma = run.gamma;
  const double mu = run.mu;
  if (query) {
    qc.gv[0] += 1 - mu;
    qc.gv[i] = (gamma + 1) * (1 - mu);
    qc.mv[0] += 1 - gamma;
    qc.mv[i] = (2 - mu) * (1 - gamma);
    qc.e += 1 - mu;
  } else {
    qc.gv[0] += run.tolerances.prepgadjnqc;
    qc.gv[i] = (gamma + 1) * (1 - mu) - gamma;
    qc.mv[i] = (1 - mu) * (1 - gamma);
  }
  qc.dv[0] += 1 - gamma;
  qc.dv[i] = 1 - gamma;
}

// The bounds of a candidate w not adjacent to the seed, and its contributions to the seed's.
void start_non_adjacent(Run& run, int i, bool query) {
  Quasiclique& qc = run.qc;
  const double gamma = run.gamma;
  const double mu = run.mu;
  qc.dv[i] = -gamma;
  if (query) {
    qc.gv[i] = (1 - mu) * gamma;
    qc.mv[0] += run.tolerances.prepmnadjqc;
    qc.mv[i] = (2 - mu) * (1 - gamma) - mu;
    qc.e += 1 - mu;
  } else {
    qc.gv[i] = -gamma * mu;
    qc.mv[i] = (1 - gamma) - mu * (2 - gamma);
  }
}

// Every pair of w at position i with a candidate u at a higher position, counted in both
// directions. This quadratic pass is the hot part of seeding; it allocates nothing.
void add_pairs(Run& run, int i, bool w_query) {
  const graph::Graph& G = *run.G;
  Quasiclique& qc = run.qc;
  const double gamma = run.gamma;
  const double mu = run.mu;
  const double prepgadjnqc = run.tolerances.prepgadjnqc;
  const double prepmnadjqc = run.tolerances.prepmnadjqc;
  const graph_enum_t w = qc.v[i];
  for (int j = i + 1; j < qc.n; ++j) {
    const graph_enum_t u = qc.v[j];
    const bool u_query = is_query(G, u);
    if (graph::connected(G, u, w) != 0) {
      qc.dv[i] += 1 - gamma;
      qc.dv[j] += 1 - gamma;
      if (u_query) {
        qc.gv[i] += 1 - mu;
        qc.mv[i] += 1 - gamma;
      } else {
        qc.gv[i] += prepgadjnqc;
      }
      if (w_query) {
        qc.gv[j] += 1 - mu;
        qc.mv[j] += 1 - gamma;
      } else {
        qc.gv[j] += prepgadjnqc;
      }
    } else {
      if (u_query) {
        qc.mv[i] += prepmnadjqc;
      }
      if (w_query) {
        qc.mv[j] += prepmnadjqc;
      }
    }
  }
}

// All bounds from scratch, for the positions from the last down to 1. A non-neighbour of the
// seed of too low a degree is dropped for good: it cannot share a quasi-clique with the seed,
// since that needs |S| - 1 >= 1 / (1 - gamma) and so gamma / (1 - gamma) neighbours. Going down
// makes the drop free: the vertex at i has not given or received a contribution yet, and the
// vertex moved into i from the end has been processed and still meets all lower positions.
void compute_bounds(Run& run, graph_enum_t vertex) {
  const graph::Graph& G = *run.G;
  Quasiclique& qc = run.qc;
  const double low_degree = run.gamma < 1 ? run.gamma / (1 - run.gamma) - comparison_tolerance
                                          : std::numeric_limits<double>::infinity();
  for (int i = qc.n - 1; i >= 1; --i) {
    const graph_enum_t w = qc.v[i];
    const bool query = is_query(G, w);
    if (graph::connected(G, vertex, w) != 0) {
      start_adjacent(run, i, query);
    } else if (low_degree > G.vertex[w].degree) {
      ++run.counters.lowdegcand;
      --qc.n;
      qc_swap(qc, i, qc.n);
      continue;
    } else {
      start_non_adjacent(run, i, query);
    }
    add_pairs(run, i, query);
  }
}

// Marks every candidate whose bounds already fail; each failing bound counts in its counter.
void prune_seeded(Run& run) {
  const graph::Graph& G = *run.G;
  Quasiclique& qc = run.qc;
  Counters& counters = run.counters;
  for (int l = qc.c; l < qc.n; ++l) {
    if (fails(qc.dv[l])) {
      set_mark(G, qc.v[l]);
      ++counters.dvcand;
    }
    if (fails(qc.gv[l])) {
      set_mark(G, qc.v[l]);
      ++counters.gvcand;
    }
    if (fails(qc.mv[l])) {
      set_mark(G, qc.v[l]);
      ++counters.mvcand;
    }
  }
}

}  // namespace

void prepare_qc(Run& run, graph_enum_t vertex) {
  pause_clock(run.clock, &run.clock.preptime);
  seed_member(run, vertex);
  place_candidates(run, vertex);
  compute_bounds(run, vertex);
  run.qc.r = run.qc.n;
  run.qc.size = run.qc.n;
  prune_seeded(run);
  resume_clock(run.clock);
}

}  // namespace korvex
