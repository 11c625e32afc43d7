// Tests of the fast search through its library interface: the integer thresholds, the issue's
// small counterexample and the worked example against known answers, the stop hook, the seed
// order's independence of the query file's order, and the commit's containment decisions.
#include "fast-search/fast_search.hpp"

#include <algorithm>
#include <bit>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "testing/quasi_clique_oracle.hpp"
#include "testing/sparse_test_graph.hpp"
#include "testing/test_support.hpp"

namespace fast {
namespace {

using Set = std::vector<vertex_t>;  // members ascending

// Keeps the written sets (sorted) and the first member of each line.
class CollectingSink {
 public:
  void operator()(std::span<const vertex_t> members) {
    firsts.push_back(members.front());
    Set set(members.begin(), members.end());
    std::sort(set.begin(), set.end());
    sets.push_back(set);
  }
  std::vector<Set> sets;
  std::vector<vertex_t> firsts;
};

graph::GraphPtr read_edges(const std::string& text) {
  return graph::read_graph(::test_support::write_file("graph.txt", text), -1, -1);
}

std::set<Set> run(const graph::Graph& G, const Params& params, const std::vector<vertex_t>& queries,
                  CollectingSink& sink) {
  const Summary summary = run_fast_search(G, params, queries, sink);
  EXPECT_FALSE(summary.stopped);
  EXPECT_EQ(summary.counters.written, static_cast<std::int64_t>(sink.sets.size()));
  return {sink.sets.begin(), sink.sets.end()};
}

TEST(Thresholds, IntegerFormsKeepTheToleranceOfTheDensityTests) {
  // 0.6666666666666666 x 3 falls short of 2 by less than the tolerance: it behaves as 2/3.
  const Thresholds t = make_thresholds(Params{0.6666666666666666, 0.3, 1}, 12);
  EXPECT_EQ(t.need[1], 0);
  EXPECT_EQ(t.need[4], 2);
  EXPECT_EQ(t.need[7], 4);
  EXPECT_EQ(t.query_need[10], 3);  // 0.3 x 10 = 3.0000000000000004 - 1e-10
  EXPECT_EQ(t.size_cap[2], 4);     // need[4] = 2 <= 2 < need[5] = 3
  EXPECT_EQ(t.query_cap[1], 3);
  EXPECT_FALSE(t.hereditary);
  EXPECT_TRUE(make_thresholds(Params{1, 0.5, 3}, 10).hereditary);
}

// The members of a vertex mask, ascending.
Set members_of(std::uint32_t mask) {
  Set set;
  for (vertex_t v = 0; mask != 0; ++v, mask >>= 1) {
    if ((mask & 1U) != 0) {
      set.push_back(v);
    }
  }
  return set;
}

// The 10-vertex graph on which a published enumerator returns {0,1,2,5,6,8} and {0,1,4,5,6,8},
// both of which vertex 3 extends, at gamma 0.75 and minimum size 5.
constexpr const char* counterexample =
    "10 38\n0 1\n0 2\n0 3\n0 4\n0 6\n0 7\n0 8\n0 9\n1 2\n1 3\n1 4\n1 5\n1 6\n1 7\n1 8\n1 9\n"
    "2 3\n2 5\n2 6\n2 7\n2 9\n3 4\n3 5\n3 6\n3 7\n3 8\n4 5\n4 6\n4 7\n4 9\n5 6\n5 7\n5 8\n"
    "5 9\n6 7\n6 8\n6 9\n7 9\n";

TEST(FastSearch, CounterexampleGivesOnlyMaximalSets) {
  const graph::GraphPtr G = read_edges(counterexample);
  CollectingSink sink;
  const std::set<Set> found = run(*G, Params{0.75, 0.5, 5}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, sink);
  EXPECT_FALSE(found.contains(Set{0, 1, 2, 5, 6, 8}));
  EXPECT_FALSE(found.contains(Set{0, 1, 4, 5, 6, 8}));
  EXPECT_TRUE(found.contains(Set{0, 1, 2, 3, 5, 6, 8}));
  // The brute-force oracle: every maximal 3/4-quasi-clique of at least 5 vertices (every vertex
  // is a query vertex, so mu holds for every set).
  korvex::search_testing::Instance instance;
  instance.n = 10;
  instance.gamma = {3, 4};
  instance.mu = {1, 2};
  instance.min_size = 5;
  for (vertex_t v = 0; v < 10; ++v) {
    instance.queries.push_back(v);
    for (const graph::Edge& e : std::span(G->vertex[v].edge_list, G->vertex[v].degree)) {
      instance.edges.emplace_back(v, e.vertex);
    }
  }
  std::set<Set> expected;
  for (const std::uint32_t s : korvex::search_testing::maximal_quasi_cliques(instance)) {
    expected.insert(members_of(s));
  }
  EXPECT_EQ(found, expected);
}

// The quasi-cliques of G (at most 12 vertices) with params around queries, by brute force over
// the subsets: the maximal ones, and those that no single vertex extends but a larger one holds
// (the sets a search may find and must drop), as bit masks over the vertices.
struct BruteForce {
  std::vector<std::uint32_t> maximal;
  std::vector<std::uint32_t> held;
};
BruteForce brute_force(const graph::Graph& G, const Params& params,
                       const std::vector<vertex_t>& queries) {
  const int n = G.num_vertices;
  std::vector<std::uint32_t> adjacent(static_cast<std::size_t>(n), 0);
  for (vertex_t v = 0; v < n; ++v) {
    for (const graph::Edge& e : std::span(G.vertex[v].edge_list, G.vertex[v].degree)) {
      adjacent[static_cast<std::size_t>(v)] |= 1U << e.vertex;
    }
  }
  std::uint32_t query = 0;
  for (const vertex_t q : queries) {
    query |= 1U << q;
  }
  std::vector<std::uint8_t> quasi_clique(std::size_t{1} << n, 0);
  for (std::uint32_t s = 1; s < (1U << n); ++s) {
    const int size = std::popcount(s);
    bool dense = std::popcount(s & query) >= params.mu * size - 1e-10;
    for (int v = 0; v < n && dense; ++v) {
      dense = (s >> v & 1U) == 0 || std::popcount(adjacent[static_cast<std::size_t>(v)] & s) >=
                                        params.gamma * (size - 1) - 1e-10;
    }
    quasi_clique[s] = dense ? 1 : 0;
  }
  BruteForce result;
  for (std::uint32_t s = 1; s < (1U << n); ++s) {
    if ((s & query) == 0 || std::popcount(s) < params.min_size || quasi_clique[s] == 0) {
      continue;
    }
    bool extended = false;
    bool held = false;
    for (std::uint32_t t = s + 1; t < (1U << n); ++t) {
      if ((t & s) == s && quasi_clique[t] != 0) {
        held = true;
        extended = extended || std::popcount(t) == std::popcount(s) + 1;
      }
    }
    if (!held) {
      result.maximal.push_back(s);
    } else if (!extended) {
      result.held.push_back(s);
    }
  }
  return result;
}

// The maximality decision inside a seed, buffered and streaming (every seed past its buffer at
// once: its sets tested on the searching thread against its own kept sets, by the commit against
// the earlier seeds' sets): small random graphs whose only sets to drop are held by sets of an
// earlier seed alone, or by sets of their own seed alone, and sets that nothing holds. Each
// instance's output is the brute force's, and the table holds instances of each kind where the
// search found a set to drop.
TEST(FastSearch, SeedLocalMaximalityTestDecidesAsTheBruteForce) {
  enum Kind { own = 0, earlier = 1 };
  int dropped[2] = {0, 0};  // instances of each kind where a found set was dropped
  std::mt19937_64 random(29);
  const double gammas[] = {0.6, 0.7, 0.75, 0.8};
  for (int round = 0; round < 400 && (dropped[own] < 3 || dropped[earlier] < 3); ++round) {
    const vertex_t n = 9 + static_cast<vertex_t>(random() % 3);
    std::vector<std::pair<vertex_t, vertex_t>> edges;
    for (vertex_t u = 0; u < n; ++u) {
      for (vertex_t v = u + 1; v < n; ++v) {
        if (random() % 100 < 70) {
          edges.emplace_back(u, v);
        }
      }
    }
    const graph::GraphPtr G = read_edges(test_graphs::graph_text(n, edges));
    std::vector<vertex_t> queries(2 + random() % 2);
    std::generate(queries.begin(), queries.end(),
                  [&] { return static_cast<vertex_t>(random() % static_cast<std::uint32_t>(n)); });
    const Params params{gammas[round % 4], 0.2, 4};
    const BruteForce expected = brute_force(*G, params, queries);
    // The kind of every set to drop, from the seed order: its seed against its holders'.
    const PreparedGraph prepared = prepare_graph(*G, params, queries);
    const auto first_seed = [&](std::uint32_t mask) {
      std::size_t i = 0;
      while (i < prepared.seeds.size() && (mask >> prepared.seeds[i] & 1U) == 0) {
        ++i;
      }
      return i;
    };
    int kinds[2] = {0, 0};
    for (const std::uint32_t s : expected.held) {
      for (const std::uint32_t m : expected.maximal) {
        if ((m & s) == s) {
          ++kinds[first_seed(m) < first_seed(s) ? earlier : own];
        }
      }
    }
    std::set<Set> maximal;
    for (const std::uint32_t m : expected.maximal) {
      maximal.insert(members_of(m));
    }
    for (const StreamLimits limits : {StreamLimits{}, StreamLimits{.entries = 1}}) {
      CollectingSink sink;
      const Summary summary = run_fast_search(*G, params, queries, sink, {}, limits);
      const std::string label =
          "round " + std::to_string(round) + ", entries " + std::to_string(limits.entries);
      ASSERT_EQ(std::set<Set>(sink.sets.begin(), sink.sets.end()), maximal) << label;
      ASSERT_EQ(sink.sets.size(), maximal.size()) << label;
      if (summary.counters.found > summary.counters.written && limits.entries == 1 &&
          (kinds[own] == 0) != (kinds[earlier] == 0)) {
        ++dropped[kinds[own] == 0 ? earlier : own];
      }
    }
  }
  EXPECT_GE(dropped[own], 3) << "instances where a set of the seed itself held a found set";
  EXPECT_GE(dropped[earlier], 3) << "instances where an earlier seed's set held a found set";
}

TEST(FastSearch, WorkedExampleAndQueryListForms) {
  // 0 --- 1
  //  \   /
  //    2 --- 3     (the edge 0-1 twice, a self-loop at 3)
  const graph::GraphPtr G = read_edges("4 6\n0 1\n0 2\n1 2\n2 3\n1 0\n3 3\n");
  struct Case {
    const char* name;
    Params params;
    std::vector<vertex_t> queries;
    std::set<Set> expected;
  };
  const std::vector<Case> cases = {
      {"worked example", {0.5, 0.5, 1}, {0}, {{0, 1}, {0, 2}}},
      {"repeated query", {0.5, 0.5, 1}, {0, 0}, {{0, 1}, {0, 2}}},
      {"all queries", {0.5, 0.5, 1}, {3, 2, 1, 0}, {{0, 1, 2}, {0, 2, 3}, {1, 2, 3}}},
      {"triangle at gamma 1", {1, 0.5, 1}, {0, 1, 2, 3}, {{0, 1, 2}, {2, 3}}},
      {"minimum size above every set", {1, 0.5, 4}, {0, 1, 2, 3}, {}},
      {"isolated query alone", {1, 1, 1}, {3}, {{3}}},
      {"no query", {0.5, 0.5, 1}, {}, {}},
  };
  for (const Case& c : cases) {
    CollectingSink sink;
    EXPECT_EQ(run(*G, c.params, c.queries, sink), c.expected) << c.name;
    for (const vertex_t first : sink.firsts) {
      EXPECT_NE(std::find(c.queries.begin(), c.queries.end(), first), c.queries.end())
          << c.name << ": a line led by a vertex that is no query vertex";
    }
  }
}

// The preparation keeps the vertices within two hops of a query vertex, in numbers of their own
// that keep the graph's order, and peels them to the core of the subgraph they induce:
//
//   0 --- 1 --- 2 --- 3 --- 4 --- 5      7 (isolated)
//                           |   /
//                           6 -
TEST(Prepare, RegionIsTheQueriesTwoHopNeighbourhoodPeeledToItsCore) {
  const graph::GraphPtr G = read_edges("8 7\n0 1\n1 2\n2 3\n3 4\n4 5\n4 6\n5 6\n");
  struct Case {
    const char* name;
    Params params;
    std::vector<vertex_t> queries;
    std::vector<vertex_t> region;  // empty: the whole graph
    std::vector<vertex_t> seeds;   // as vertices of G
    std::vector<vertex_t> core;    // vertices of G with a list left
  };
  const std::vector<Case> cases = {
      {"end of the path", {0.5, 0.1, 1}, {0}, {0, 1, 2}, {0}, {0, 1, 2}},
      {"isolated query", {0.5, 0.1, 1}, {7}, {7}, {7}, {}},
      {"repeated queries",
       {0.5, 0.1, 1},
       {5, 0, 5, 0},
       {0, 1, 2, 3, 4, 5, 6},
       {0, 5},
       {0, 1, 2, 3, 4, 5, 6}},
      {"every vertex",
       {0.5, 0.1, 1},
       {7, 6, 5, 4, 3, 2, 1, 0},
       {},
       {7, 0, 1, 2, 3, 5, 6, 4},
       {0, 1, 2, 3, 4, 5, 6}},
      {"query outside the core", {1, 0.1, 3}, {0}, {0, 1, 2}, {}, {}},
      {"the triangle's core", {1, 0.1, 3}, {5, 2}, {0, 1, 2, 3, 4, 5, 6}, {5}, {4, 5, 6}},
      // A minimum size beyond the region, or beyond what mu lets the queries hold, is a run
      // without seeds whose thresholds are sized by the region, not by the minimum size.
      {"minimum size above the region", {0.5, 0.1, 4}, {0}, {0, 1, 2}, {}, {}},
      {"minimum size above mu's cap", {0.5, 0.5, 4}, {5}, {3, 4, 5, 6}, {}, {}},
      {"huge minimum size", {0.5, 0.5, 1000000}, {7, 6, 5, 4, 3, 2, 1, 0}, {}, {}, {}},
  };
  for (const Case& c : cases) {
    const PreparedGraph p = prepare_graph(*G, c.params, c.queries);
    EXPECT_EQ(p.original, c.region) << c.name;
    EXPECT_EQ(p.num_vertices,
              c.region.empty() ? G->num_vertices : static_cast<vertex_t>(c.region.size()))
        << c.name;
    EXPECT_EQ(p.seeds, c.seeds) << c.name;
    EXPECT_LE(p.thresholds.need.size(), static_cast<std::size_t>(p.num_vertices) + 3) << c.name;
    std::vector<vertex_t> core;
    for (vertex_t v = 0; v < p.num_vertices; ++v) {
      if (!p.adjacent(v).empty()) {
        core.push_back(p.graph_vertex(v));
      }
      const graph::Vertex& record = G->vertex[p.graph_vertex(v)];
      const std::span<const graph::Edge> edges(record.edge_list, record.degree);
      for (const vertex_t u : p.adjacent(v)) {
        EXPECT_TRUE(
            std::any_of(edges.begin(), edges.end(),
                        [&](const graph::Edge& e) { return e.vertex == p.graph_vertex(u); }))
            << c.name << ": no edge " << p.graph_vertex(v) << " - " << p.graph_vertex(u);
      }
    }
    EXPECT_EQ(core, c.core) << c.name;
    for (std::size_t i = 0; i < p.seeds.size(); ++i) {
      EXPECT_EQ(p.graph_vertex(p.local_seeds[i]), p.seeds[i]) << c.name;
    }
  }
}

// A graph file of n vertices: dense groups of 4 to 8 vertices over a background of about n
// random edges, vertex 0 a hub adjacent to every third vertex, a repeated edge and a self-loop,
// and the last three vertices isolated. The edges go to edges as listed in the file.
std::string sparse_graph(std::mt19937_64& random, vertex_t n,
                         std::vector<std::pair<vertex_t, vertex_t>>& edges) {
  edges = test_graphs::sparse_edges(random, n,
                                    {.hub_step = 3,
                                     .group_least = 4,
                                     .group_spread = 5,
                                     .vertices_per_group = 15,
                                     .isolated = 3});
  edges.emplace_back(edges.back().second, edges.back().first);
  edges.emplace_back(n - 4, n - 4);
  return test_graphs::graph_text(n, edges);
}

// The test's own two-hop neighbourhood of the queries, ascending, over an edge list.
std::vector<vertex_t> two_hop_region(vertex_t n,
                                     const std::vector<std::pair<vertex_t, vertex_t>>& edges,
                                     const std::vector<vertex_t>& queries) {
  std::vector<int> distance(static_cast<std::size_t>(n), 3);
  for (const vertex_t q : queries) {
    distance[static_cast<std::size_t>(q)] = 0;
  }
  for (int hop = 1; hop <= 2; ++hop) {
    std::vector<int> next = distance;
    for (const auto& [u, v] : edges) {
      for (const auto& [a, b] : {std::pair{u, v}, std::pair{v, u}}) {
        if (distance[static_cast<std::size_t>(a)] == hop - 1) {
          next[static_cast<std::size_t>(b)] = std::min(next[static_cast<std::size_t>(b)], hop);
        }
      }
    }
    distance = next;
  }
  std::vector<vertex_t> region;
  for (vertex_t v = 0; v < n; ++v) {
    if (distance[static_cast<std::size_t>(v)] <= 2) {
      region.push_back(v);
    }
  }
  return region;
}

// Lists long enough to be sorted on threads (repeated edges and self-loops among them), for
// the whole graph and for a region: the same prepared graph on 1, 3 and 8 threads, each list the
// sorted, repeat-free neighbours in the region without the vertex itself.
TEST(Prepare, ThreadsGiveTheSamePreparedGraph) {
  std::mt19937 random(5);
  constexpr vertex_t n = 3000;
  std::uniform_int_distribution<vertex_t> vertex(0, n - 1);
  std::vector<std::pair<vertex_t, vertex_t>> edges;
  for (int e = 0; e < 60000; ++e) {
    const vertex_t u = vertex(random);
    edges.emplace_back(u, e % 97 == 0 ? u : vertex(random));
    if (e % 13 == 0) {
      edges.push_back(edges.back());
    }
  }
  std::string text = std::to_string(n) + " " + std::to_string(edges.size()) + "\n";
  for (const auto& [u, v] : edges) {
    text += std::to_string(u) + " " + std::to_string(v) + "\n";
  }
  const graph::GraphPtr G = read_edges(text);
  std::vector<vertex_t> every(static_cast<std::size_t>(n));
  std::iota(every.begin(), every.end(), 0);
  const std::vector<vertex_t> few = {17, 2500, 17, 901};
  const Params params{0.5, 0.1, 2};
  for (const std::vector<vertex_t>* queries : {&std::as_const(every), &few}) {
    const PreparedGraph one = prepare_graph(*G, params, *queries, 1);
    for (const int threads : {3, 8}) {
      const PreparedGraph p = prepare_graph(*G, params, *queries, threads);
      EXPECT_EQ(p.original, one.original) << threads;
      EXPECT_EQ(p.offsets, one.offsets) << threads;
      EXPECT_EQ(p.neighbours, one.neighbours) << threads;
      EXPECT_EQ(p.seeds, one.seeds) << threads;
      EXPECT_EQ(p.seed_rank, one.seed_rank) << threads;
    }
    // Against the lists made directly, before the peeling (min size 2 keeps every vertex of
    // degree 1 or more).
    std::vector<vertex_t> local(static_cast<std::size_t>(n), -1);
    for (vertex_t v = 0; v < one.num_vertices; ++v) {
      local[static_cast<std::size_t>(one.graph_vertex(v))] = v;
    }
    for (vertex_t v = 0; v < one.num_vertices; ++v) {
      std::set<vertex_t> expected;
      const graph::Vertex& record = G->vertex[static_cast<std::size_t>(one.graph_vertex(v))];
      for (std::int64_t i = 0; i < static_cast<std::int64_t>(record.degree); ++i) {
        const vertex_t u = local[static_cast<std::size_t>(record.edge_list[i].vertex)];
        if (u >= 0 && u != v) {
          expected.insert(u);
        }
      }
      const std::span<const vertex_t> list = one.adjacent(v);
      ASSERT_EQ(std::vector<vertex_t>(list.begin(), list.end()),
                std::vector<vertex_t>(expected.begin(), expected.end()))
          << "vertex " << one.graph_vertex(v);
    }
  }
}

// A run around few query vertices prepares only their region: it must write exactly the lines
// (seeds, line order and all) of a run on the subgraph that the region induces, renumbered,
// whose region is that whole subgraph. The cases hold repeated and isolated query vertices,
// queries outside the core, and the hub, whose region is most of the graph.
TEST(FastSearch, RegionalPreparationWritesTheLinesOfTheRegionAlone) {
  const double gammas[] = {0.5, 0.6, 0.75, 0.9, 1};
  const double mus[] = {0.05, 0.1, 0.25, 0.5};
  std::mt19937_64 random(5);
  int partial = 0;
  for (int round = 0; round < 80; ++round) {
    const vertex_t n = 60 + static_cast<vertex_t>(random() % 60);
    std::vector<std::pair<vertex_t, vertex_t>> edges;
    const graph::GraphPtr G = read_edges(sparse_graph(random, n, edges));
    std::vector<vertex_t> queries(1 + random() % 4);
    std::generate(queries.begin(), queries.end(),
                  [&] { return static_cast<vertex_t>(random() % static_cast<std::uint32_t>(n)); });
    queries.push_back(round % 3 == 0 ? 0 : round % 3 == 1 ? n - 1 : queries.front());
    const Params params{gammas[round % 5], mus[(round / 5) % 4], 1 + (round / 20) % 4};
    const std::string label = "round " + std::to_string(round);

    const std::vector<vertex_t> region = two_hop_region(n, edges, queries);
    std::vector<vertex_t> local(static_cast<std::size_t>(n), -1);
    for (std::size_t i = 0; i < region.size(); ++i) {
      local[static_cast<std::size_t>(region[i])] = static_cast<vertex_t>(i);
    }
    std::string text;
    std::size_t kept = 0;
    for (const auto& [u, v] : edges) {
      if (local[static_cast<std::size_t>(u)] >= 0 && local[static_cast<std::size_t>(v)] >= 0) {
        text += std::to_string(local[static_cast<std::size_t>(u)]) + " " +
                std::to_string(local[static_cast<std::size_t>(v)]) + "\n";
        ++kept;
      }
    }
    const graph::GraphPtr H =
        read_edges(std::to_string(region.size()) + " " + std::to_string(kept) + "\n" + text);
    std::vector<vertex_t> local_queries;
    local_queries.reserve(queries.size());
    for (const vertex_t q : queries) {
      local_queries.push_back(local[static_cast<std::size_t>(q)]);
    }
    const bool whole = region.size() == static_cast<std::size_t>(n);
    EXPECT_EQ(prepare_graph(*G, params, queries).original, whole ? std::vector<vertex_t>{} : region)
        << label;
    EXPECT_TRUE(prepare_graph(*H, params, local_queries).original.empty()) << label;
    partial += whole ? 0 : 1;

    CollectingSink on_graph;
    CollectingSink on_region;
    run(*G, params, queries, on_graph);
    run(*H, params, local_queries, on_region);
    for (Set& set : on_region.sets) {
      for (vertex_t& v : set) {
        v = region[static_cast<std::size_t>(v)];
      }
    }
    for (vertex_t& v : on_region.firsts) {
      v = region[static_cast<std::size_t>(v)];
    }
    EXPECT_EQ(on_graph.sets, on_region.sets) << label;
    EXPECT_EQ(on_graph.firsts, on_region.firsts) << label;
  }
  EXPECT_GT(partial, 40);  // most regions are a part of their graph
}

// A seed past its StreamLimits (buffered entries or search nodes) starts again, larger branches
// first, and hands its sets over in parts (of one set each at one entry) to be tested as found:
// the same sets, each once, on sparse graphs with dense groups and on dense random graphs, around
// few and all query vertices; a stop inside a handing seed writes only sets of the whole run.
TEST(FastSearch, SeedsPastTheBufferHandTheSameSetsOverInParts) {
  const double gammas[] = {0.5, 0.6, 0.75, 0.9, 1};
  const double mus[] = {0.1, 0.5, 1};
  std::mt19937_64 random(17);
  std::int64_t total = 0;
  for (int round = 0; round < 60; ++round) {
    std::vector<std::pair<vertex_t, vertex_t>> edges;
    vertex_t n = 22;
    std::string text;
    if (round % 2 == 0) {
      n = 60 + static_cast<vertex_t>(random() % 40);
      text = sparse_graph(random, n, edges);
    } else {
      for (vertex_t u = 0; u < n; ++u) {
        for (vertex_t v = u + 1; v < n; ++v) {
          if (random() % 100 < 55) {
            edges.emplace_back(u, v);
          }
        }
      }
      text = test_graphs::graph_text(n, edges);
    }
    const graph::GraphPtr G = read_edges(text);
    std::vector<vertex_t> queries(static_cast<std::size_t>(n));
    std::iota(queries.begin(), queries.end(), 0);
    if (round % 4 >= 2) {
      queries.resize(3);
      std::generate(queries.begin(), queries.end(), [&] {
        return static_cast<vertex_t>(random() % static_cast<std::uint32_t>(n));
      });
    }
    const Params params{gammas[round % 5], mus[(round / 5) % 3], 1 + (round / 15) % 4};
    CollectingSink whole;
    const std::set<Set> expected = run(*G, params, queries, whole);
    total += static_cast<std::int64_t>(expected.size());
    const StreamLimits limits[] = {{.entries = 1}, {.entries = 40}, {.nodes = 1}, {.nodes = 30}};
    for (const StreamLimits& limit : limits) {
      const std::string label = "round " + std::to_string(round) + ", entries " +
                                std::to_string(limit.entries) + ", nodes " +
                                std::to_string(limit.nodes);
      CollectingSink parts;
      const Summary summary = run_fast_search(*G, params, queries, parts, {}, limit);
      EXPECT_FALSE(summary.stopped) << label;
      EXPECT_EQ(summary.counters.written, static_cast<std::int64_t>(parts.sets.size())) << label;
      EXPECT_EQ(std::set<Set>(parts.sets.begin(), parts.sets.end()), expected) << label;
      EXPECT_EQ(parts.sets.size(), expected.size()) << label << ": a set written twice";
      // Stopped in the middle, the run wrote sets of the whole run only, each once.
      CollectingSink stopped;
      int polls = 0;
      (void)run_fast_search(
          *G, params, queries, stopped, [&polls] { return ++polls > 3; }, limit);
      const std::set<Set> some(stopped.sets.begin(), stopped.sets.end());
      EXPECT_EQ(some.size(), stopped.sets.size()) << label;
      EXPECT_TRUE(std::includes(expected.begin(), expected.end(), some.begin(), some.end()))
          << label;
    }
    if (::testing::Test::HasFailure()) {
      return;
    }
  }
  EXPECT_GT(total, 2000);
}

TEST(FastSearch, StopHookEndsTheRunWithCompleteSeedsOnly) {
  const graph::GraphPtr G = read_edges(counterexample);
  const std::vector<vertex_t> all = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  CollectingSink full;
  const std::set<Set> everything = run(*G, Params{0.75, 0.5, 5}, all, full);
  for (int polls = 0; polls < 6; ++polls) {
    CollectingSink sink;
    int calls = 0;
    const Summary summary = run_fast_search(*G, Params{0.75, 0.5, 5}, all, sink,
                                            [&calls, polls] { return calls++ >= polls; });
    EXPECT_TRUE(summary.stopped) << polls;
    EXPECT_LE(summary.counters.seeds, polls);
    for (const Set& set : sink.sets) {
      EXPECT_TRUE(everything.contains(set)) << "stopped after " << polls << " polls";
    }
  }
}

// The commit writes a set when no set written before contains it, whether the seed's sets were
// settled first or not, and whether the seed's container rows answer or (with no room for rows)
// the index: random families of sets, each seed's sets holding the seed, against a direct
// containment check over the written sets.
TEST(Commit, RowsAndIndexDropExactlyTheContainedSets) {
  std::mt19937 random(7);
  for (int round = 0; round < 40; ++round) {
    const vertex_t n = 12 + static_cast<vertex_t>(random() % 20);
    std::vector<SeedSets> seeds;
    for (vertex_t seed = 0; seed < n; seed += 1 + static_cast<vertex_t>(random() % 3)) {
      SeedSets sets;
      sets.seed = seed;
      sets.complete = true;
      const int count = static_cast<int>(random() % 90);
      for (int i = 0; i < count; ++i) {
        // Members drawn from a few vertices near the seed, so that sets often nest.
        Set others;
        const int size = static_cast<int>(random() % 6);
        for (int j = 0; j < size; ++j) {
          const auto u = static_cast<vertex_t>((seed + 1 + random() % 7) % n);
          if (u != seed && std::find(others.begin(), others.end(), u) == others.end()) {
            others.push_back(u);
          }
        }
        std::sort(others.begin(), others.end());
        sets.members.push_back(seed);
        sets.members.insert(sets.members.end(), others.begin(), others.end());
        sets.ends.push_back(static_cast<std::int64_t>(sets.members.size()));
      }
      seeds.push_back(std::move(sets));
    }
    std::vector<Set> expected;
    for (const SeedSets& sets : seeds) {
      std::vector<Set> own;
      for (std::size_t i = 0; i < sets.ends.size(); ++i) {
        const auto first = i == 0 ? 0 : sets.ends[i - 1];
        own.emplace_back(sets.members.begin() + first, sets.members.begin() + sets.ends[i]);
      }
      std::stable_sort(own.begin(), own.end(),
                       [](const Set& a, const Set& b) { return a.size() > b.size(); });
      for (Set& set : own) {
        std::sort(set.begin(), set.end());
        const bool contained = std::any_of(expected.begin(), expected.end(), [&](const Set& w) {
          return std::includes(w.begin(), w.end(), set.begin(), set.end());
        });
        if (!contained) {
          expected.push_back(set);
        }
      }
    }
    // Rows numbered by vertex; seeds settled before the commit (with room for their rows, or
    // with none, which leaves them to the commit) or not.
    std::vector<std::int32_t> row_of(static_cast<std::size_t>(n));
    std::iota(row_of.begin(), row_of.end(), 0);
    for (const std::size_t settle_bytes : {std::size_t{0}, container_row_bytes}) {
      for (const std::size_t row_bytes : {container_row_bytes, std::size_t{0}, std::size_t{64}}) {
        Committer committer;
        init_committer(committer, n, make_thresholds(Params{0.75, 0.5, 1}, n));
        committer.row_bytes = row_bytes;
        CollectingSink sink;
        SettleScratch scratch;
        std::int64_t written = 0;
        for (SeedSets sets : seeds) {
          settle_seed_sets(sets, row_of, row_of.size(), settle_bytes, scratch);
          EXPECT_EQ(sets.settled, settle_bytes != 0 || sets.ends.empty());
          written += commit_seed(committer, sets, sink);
        }
        EXPECT_EQ(sink.sets, expected) << "round " << round << ", row bytes " << row_bytes
                                       << ", settled with " << settle_bytes;
        EXPECT_EQ(written, static_cast<std::int64_t>(expected.size()));
      }
    }
  }
}

// One seed with more containers than one summary word covers (64 x 64): of the sets of the seed
// and 7 of the vertices 1 .. 15 (6435, all written), the seed and 6 of them (every seventh,
// dropped) and the seed, 16 and 5 of them (every eleventh, written: none of the others holds 16).
TEST(Commit, ContainersPastTheFirstSummaryWord) {
  SeedSets sets;
  sets.seed = 0;
  sets.complete = true;
  std::vector<Set> expected;
  for (const int size : {7, 6, 5}) {
    for (std::uint32_t mask = 0; mask < (1U << 15); ++mask) {
      if (std::popcount(mask) != size || mask % (size == 7 ? 1 : size == 6 ? 7 : 11) != 0) {
        continue;
      }
      Set set = {0};
      for (vertex_t u = 1; u <= 15; ++u) {
        if ((mask >> (u - 1) & 1U) != 0) {
          set.push_back(u);
        }
      }
      if (size == 5) {
        set.push_back(16);
      }
      if (size != 6) {
        expected.push_back(set);
      }
      sets.members.insert(sets.members.end(), set.begin(), set.end());
      sets.ends.push_back(static_cast<std::int64_t>(sets.members.size()));
    }
  }
  for (const std::size_t row_bytes : {container_row_bytes, std::size_t{0}}) {
    Committer committer;
    init_committer(committer, 17, make_thresholds(Params{0.75, 0.5, 1}, 17));
    committer.row_bytes = row_bytes;
    CollectingSink sink;
    EXPECT_EQ(commit_seed(committer, sets, sink), static_cast<std::int64_t>(expected.size()));
    EXPECT_EQ(sink.sets, expected) << "row bytes " << row_bytes;
  }
}

}  // namespace
}  // namespace fast
