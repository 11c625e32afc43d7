// Seeding: turns one query vertex into the starting state of a search, with the vertex as the
// only member, every vertex within two hops that has not been a seed as a candidate, and every
// bound computed from scratch. This is the only place where bounds are computed in full.
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <limits>
#include <new>
#include <span>
#include <vector>

#include "common/failure.hpp"
#include "enumerator/search.hpp"
#include "enumerator/search_steps.hpp"

namespace korvex {
namespace {

// The values of a query vertex alone: the seed counts as a query vertex.
void seed_member(Search& search, graph_enum_t vertex) {
  Quasiclique& qc = search.qc;
  const double gamma = search.input->gamma;
  const double mu = search.input->mu;
  qc.v[0] = vertex;
  qc.gv[0] = (1 - mu) * gamma;
  qc.mv[0] = (1 - mu) * (1 - gamma);
  qc.dv[0] = 0;
  qc.e = 1 - mu;
  qc.s = 0;
  qc.c = 1;
  qc.n = 1;
  mark_t& marks = search.marks[static_cast<std::size_t>(vertex)];
  marks = static_cast<mark_t>((marks | seed_done_bit) & ~removal_mark);
}

std::span<const graph::Edge> list_of(const graph::Graph& G, graph_enum_t u) {
  const graph::Vertex& vertex = G.vertex[u];
  return {vertex.edge_list, static_cast<std::size_t>(vertex.degree)};
}

// The seed's second-order list, the vertices at distance exactly two, each once: first those
// below the seed in increasing order, then those above it in the order of discovery (by the
// seed's list, then by each neighbour's list). Every distinct neighbour's list is walked once,
// so repeated edges cost what one edge costs.
void find_second_order(Search& search, graph_enum_t vertex) {
  const graph::Graph& G = *search.input->G;
  SeedAdjacency& adjacency = search.adjacency;
  std::vector<graph_enum_t>& below = search.second_order_below;
  std::vector<graph_enum_t>& above = search.second_order_above;
  below.clear();
  above.clear();
  // near: the seed and its neighbours; walked: a neighbour whose list is done, or a vertex found.
  const std::uint32_t near = next_stamp(adjacency);
  adjacency.visit[static_cast<std::size_t>(vertex)] = near;
  for (const graph::Edge& edge : list_of(G, vertex)) {
    adjacency.visit[static_cast<std::size_t>(edge.vertex)] = near;
  }
  const std::uint32_t walked = next_stamp(adjacency);
  for (const graph::Edge& edge_w : list_of(G, vertex)) {
    const local_t w = edge_w.vertex;
    if (adjacency.visit[static_cast<std::size_t>(w)] == walked) {
      continue;
    }
    adjacency.visit[static_cast<std::size_t>(w)] = walked;
    for (const graph::Edge& edge_x : list_of(G, w)) {
      std::uint32_t& seen = adjacency.visit[static_cast<std::size_t>(edge_x.vertex)];
      if (seen == near || seen == walked) {
        continue;
      }
      seen = walked;
      (edge_x.vertex < vertex ? below : above).push_back(edge_x.vertex);
    }
  }
  std::sort(below.begin(), below.end());
}

// Grows the position arrays and the region's marks to at least positions elements,
// geometrically, so that growth is rare; it happens between seeds only.
void reserve_positions(Search& search, std::size_t positions) {
  Quasiclique& qc = search.qc;
  if (qc.v.size() >= positions && search.region_marks.size() >= positions) {
    return;
  }
  const std::size_t size = std::max(positions, 2 * qc.v.size());
  try {
    qc.v.resize(size);
    qc.gv.resize(size);
    qc.mv.resize(size);
    qc.dv.resize(size);
    qc.l.resize(size);
    search.region_marks.resize(size);
  } catch (const std::bad_alloc&) {
    common::fail_system(1, "Error allocating quasiclique set", ENOMEM);
  }
}

// Appends every vertex of entries that has not been a seed and is not placed yet. A self-loop
// entry names the seed, which is placed.
template <class Entries, class VertexOf>
void append_candidates(Search& search, const Entries& entries, VertexOf vertex_of) {
  Quasiclique& qc = search.qc;
  for (const auto& entry : entries) {
    const graph_enum_t u = vertex_of(entry);
    mark_t& marks = search.marks[static_cast<std::size_t>(u)];
    if ((marks & placed_bit) != 0) {
      continue;
    }
    if ((marks & seed_done_bit) != 0) {
      continue;
    }
    marks = static_cast<mark_t>((marks | placed_bit) & ~removal_mark);
    qc.v[static_cast<std::size_t>(qc.n)] = u;
    ++qc.n;
  }
}

// Numbers the region in position order, qc.l[p] = p (or the vertex number, with the whole graph
// as the region), each vertex with its query bit and without a removal mark.
void number_region(Search& search) {
  Quasiclique& qc = search.qc;
  const std::vector<mark_t>& query = search.input->query;
  const bool whole = search.adjacency.whole_graph;
  for (std::size_t p = 0; p < static_cast<std::size_t>(qc.n); ++p) {
    const local_t a = whole ? qc.v[p] : static_cast<local_t>(p);
    qc.l[p] = a;
    search.region_marks[static_cast<std::size_t>(a)] = query[static_cast<std::size_t>(qc.v[p])];
  }
}

// The candidates: the seed's neighbours in list order, then its second-order neighbours; a
// vertex listed twice (a repeated edge) is placed once. Then the region's adjacency answers.
void place_candidates(Search& search, graph_enum_t vertex) {
  const graph::Graph& G = *search.input->G;
  Quasiclique& qc = search.qc;
  find_second_order(search, vertex);
  const std::span<const graph::Edge> neighbours = list_of(G, vertex);
  reserve_positions(search, 2 + neighbours.size() + search.second_order_below.size() +
                                search.second_order_above.size());
  const auto same = [](graph_enum_t u) { return u; };
  search.marks[static_cast<std::size_t>(vertex)] |= placed_bit;
  append_candidates(search, neighbours, [](const graph::Edge& edge) { return edge.vertex; });
  append_candidates(search, search.second_order_below, same);
  append_candidates(search, search.second_order_above, same);
  // The region: the seed and the candidates in position order.
  const std::span<const graph_enum_t> region(qc.v.data(), static_cast<std::size_t>(qc.n));
  for (const graph_enum_t u : region) {
    search.marks[static_cast<std::size_t>(u)] &= static_cast<mark_t>(~placed_bit);
  }
  prepare_region(search.adjacency, G, region);
  number_region(search);
}

// The bounds of a candidate w adjacent to the seed, and its contributions to the seed's.
void start_adjacent(Search& search, int i, bool query) {
  Quasiclique& qc = search.qc;
  const double gamma = search.input->gamma;
  const double mu = search.input->mu;
  if (query) {
    qc.gv[0] += 1 - mu;
    qc.gv[i] = (gamma + 1) * (1 - mu);
    qc.mv[0] += 1 - gamma;
    qc.mv[i] = (2 - mu) * (1 - gamma);
    qc.e += 1 - mu;
  } else {
    qc.gv[0] += search.input->tolerances.prepgadjnqc;
    qc.gv[i] = (gamma + 1) * (1 - mu) - gamma;
    qc.mv[i] = (1 - mu) * (1 - gamma);
  }
  qc.dv[0] += 1 - gamma;
  qc.dv[i] = 1 - gamma;
}

// The bounds of a candidate w not adjacent to the seed, and its contributions to the seed's.
void start_non_adjacent(Search& search, int i, bool query) {
  Quasiclique& qc = search.qc;
  const double gamma = search.input->gamma;
  const double mu = search.input->mu;
  qc.dv[i] = -gamma;
  if (query) {
    qc.gv[i] = (1 - mu) * gamma;
    qc.mv[0] += search.input->tolerances.prepmnadjqc;
    qc.mv[i] = (2 - mu) * (1 - gamma) - mu;
    qc.e += 1 - mu;
  } else {
    qc.gv[i] = -gamma * mu;
    qc.mv[i] = (1 - gamma) - mu * (2 - gamma);
  }
}

// Every pair of w at position i with a candidate u at a higher position, counted in both
// directions. This quadratic pass is the hot part of seeding; it allocates nothing.
void add_pairs(Search& search, int i, bool w_query) {
  Quasiclique& qc = search.qc;
  const double gamma = search.input->gamma;
  const double mu = search.input->mu;
  const double prepgadjnqc = search.input->tolerances.prepgadjnqc;
  const double prepmnadjqc = search.input->tolerances.prepmnadjqc;
  const AdjacencyRow row = adjacency_row(search.adjacency, qc.l[i]);
  for (int j = i + 1; j < qc.n; ++j) {
    const local_t u = qc.l[j];
    const bool u_query = is_query(search, u);
    if (adjacent_in_row(search.adjacency, row, u) != 0) {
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
void compute_bounds(Search& search) {
  const graph::Graph& G = *search.input->G;
  Quasiclique& qc = search.qc;
  const double low_degree =
      search.input->gamma < 1
          ? search.input->gamma / (1 - search.input->gamma) - comparison_tolerance
          : std::numeric_limits<double>::infinity();
  const AdjacencyRow seed = adjacency_row(search.adjacency, qc.l[0]);
  for (int i = qc.n - 1; i >= 1; --i) {
    count_step(search);  // a seed of many candidates may take long: poll meanwhile
    const local_t w = qc.l[i];
    const bool query = is_query(search, w);
    if (adjacent_in_row(search.adjacency, seed, w) != 0) {
      start_adjacent(search, i, query);
    } else if (low_degree > static_cast<double>(G.vertex[qc.v[i]].degree)) {
      ++search.counters.lowdegcand;
      --qc.n;
      qc_swap(qc, i, qc.n);
      continue;
    } else {
      start_non_adjacent(search, i, query);
    }
    add_pairs(search, i, query);
  }
}

// Marks every candidate whose bounds already fail; each failing bound counts in its counter.
void prune_seeded(Search& search) {
  Quasiclique& qc = search.qc;
  Counters& counters = search.counters;
  for (int l = qc.c; l < qc.n; ++l) {
    if (fails(qc.dv[l])) {
      set_mark(search, qc.l[l]);
      ++counters.dvcand;
    }
    if (fails(qc.gv[l])) {
      set_mark(search, qc.l[l]);
      ++counters.gvcand;
    }
    if (fails(qc.mv[l])) {
      set_mark(search, qc.l[l]);
      ++counters.mvcand;
    }
  }
}

}  // namespace

void prepare_qc(Search& search, graph_enum_t vertex) {
  if (search.clock != nullptr) {
    pause_clock(*search.clock, &search.clock->preptime);
  }
  try {
    seed_member(search, vertex);
    place_candidates(search, vertex);
    compute_bounds(search);
  } catch (...) {
    // A stop inside a long seeding, or a failure: the clock runs on as it would have.
    if (search.clock != nullptr) {
      resume_clock(*search.clock);
    }
    throw;
  }
  search.qc.r = search.qc.n;
  search.qc.size = search.qc.n;
  prune_seeded(search);
  if (search.index != nullptr) {
    prepare_seed_containers(search.containers, *search.index, search.prior, search.adjacency,
                            search.qc);
  }
  if (search.clock != nullptr) {
    resume_clock(*search.clock);
  }
}

}  // namespace korvex
