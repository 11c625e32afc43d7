// The set-up of a korvex run once its inputs are read: the query marks, the connections of the
// search, the search state, the maximality index and the tolerances, in that order.
#include "enumerator/run_setup.hpp"

#include <algorithm>
#include <cerrno>
#include <new>
#include <utility>

#include "common/failure.hpp"
#include "enumerator/search.hpp"

namespace korvex {

namespace {

// The largest region for which set-up sizes the search's buffers; a seed with a larger closed
// two-hop neighbourhood grows them when it is prepared.
constexpr std::size_t presized_positions = 4096;

// An upper bound on the closed two-hop neighbourhood of any vertex, from the largest degree
// alone (1 + d + d (d - 1) for d = max_degree), at most the vertex count.
std::size_t two_hop_bound(const graph::Graph& G) {
  const auto n = static_cast<std::size_t>(G.num_vertices);
  const auto d = static_cast<std::size_t>(G.max_degree);
  if (d >= n) {
    return n;
  }
  return std::min(n, 1 + d * d);
}

// Sizes one array of the search state, with the array's own message when that fails.
template <class Array>
void allocate_array(Array& array, std::size_t size, const char* message) {
  try {
    array.resize(size);
  } catch (const std::bad_alloc&) {
    common::fail_system(1, message, ENOMEM);
  }
}

}  // namespace

void init_search(Search& search, const SearchInput& input) {
  search.input = &input;
  const graph::Graph& G = *input.G;
  const std::size_t region = std::min(two_hop_bound(G), presized_positions);
  const std::size_t positions = region + 1;
  allocate_array(search.qc.v, positions, "Error allocating quasiclique set");
  allocate_array(search.qc.gv, positions, "Error allocating g_v array");
  allocate_array(search.qc.mv, positions, "Error allocating m_v array");
  allocate_array(search.qc.dv, positions, "Error allocating d_v array");
  allocate_array(search.qc.l, positions, "Error allocating quasiclique set");
  allocate_array(search.region_marks, positions, "Error allocating quasiclique set");
  try {
    search.marks.assign(input.query.begin(), input.query.end());
    init_seed_adjacency(search.adjacency, G.num_vertices, region);
    use_whole_graph(search.adjacency, G);
    if (search.adjacency.whole_graph) {
      // The region's marks are kept by vertex number.
      search.region_marks.resize(std::max(positions, static_cast<std::size_t>(G.num_vertices)));
    }
    search.second_order_below.reserve(region);
    search.second_order_above.reserve(region);
  } catch (const std::bad_alloc&) {
    common::fail_system(1, "Error allocating the search's per-vertex state", ENOMEM);
  }
  containment::init_recent(search.recent, G.num_vertices, positions);
  init_seed_containers(search.containers, default_container_bytes);
  search.counters = Counters{};
  restart_countdown(search);
}

void mark_queries(Run& run) {
  try {
    run.input.query.assign(static_cast<std::size_t>(run.G->num_vertices), 0);
  } catch (const std::bad_alloc&) {
    common::fail_system(1, "Error allocating memory for query vertex set", ENOMEM);
  }
  for (const graph_enum_t vertex : run.query) {
    run.input.query[static_cast<std::size_t>(vertex)] = query_bit;
  }
}

Tolerances derive_tolerances(double gamma, double mu) {
  const double x = (1 - mu) - gamma;
  Tolerances t;
  if (x > 0) {
    t.prepgadjnqc = t.remgadjnq = t.prepmnadjqc = t.remmnadjq = x;
  } else {
    t.addgadjnq = t.addmnadjq = -x;
  }
  return t;
}

void connect_search(Run& run) {
  Search& search = run.search;
  search.index = &run.commit.index;
  search.sink = {commit_qc, &run.commit};
  search.control = &run.control;
  search.clock = &run.commit.clock;
  run.commit.control = &run.control;
}

void set_up_search(Run& run, graph::GraphPtr G, double gamma, double mu, int min_qc_size,
                   std::vector<graph_enum_t> queries) {
  run.G = std::move(G);
  SearchInput& input = run.input;
  input.G = run.G.get();
  input.gamma = gamma;
  input.mu = mu;
  input.min_qc_size = min_qc_size;
  run.query = std::move(queries);
  mark_queries(run);
  connect_search(run);
  init_search(run.search, run.input);
  containment::init_index(run.commit.index, run.G->num_vertices);
  input.tolerances = derive_tolerances(input.gamma, input.mu);
}

}  // namespace korvex
