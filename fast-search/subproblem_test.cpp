// The subproblem of a seed against a plain construction from its definition (two-hop path
// counts by list intersection, peeling to a fixpoint by rounds), and the per-thread table of
// the subproblem's vertices against a standard map.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <iterator>
#include <numeric>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include <gtest/gtest.h>

#include "fast-search/workspace.hpp"

namespace fast {
namespace {

// A prepared graph of n vertices over random edges of the given probability, with dense groups
// of group vertices (pairs joined with probability 0.9) so that some seeds survive peeling; every
// vertex a query vertex and a seed, in a random order.
PreparedGraph random_prepared(std::mt19937_64& random, int n, double p, int group,
                              const Params& params) {
  std::vector<std::vector<vertex_t>> lists(static_cast<std::size_t>(n));
  const auto join = [&lists](int u, int v) {
    lists[static_cast<std::size_t>(u)].push_back(v);
    lists[static_cast<std::size_t>(v)].push_back(u);
  };
  std::uniform_real_distribution<double> coin(0, 1);
  for (int u = 0; u < n; ++u) {
    for (int v = u + 1; v < n; ++v) {
      // Integer division cuts the vertices into consecutive blocks: with n 60 and group 8,
      // vertices 0 to 7 form the first block and 56 to 59 a shorter last one.
      const bool grouped = u / group == v / group;
      if (coin(random) < (grouped ? 0.9 : p)) {
        join(u, v);
      }
    }
  }
  PreparedGraph prepared;
  prepared.params = params;
  prepared.num_vertices = n;
  // With the leading 0 there are n + 1 offsets, so the list of v runs from offsets[v] up to
  // offsets[v + 1], and an isolated vertex gets an empty range.
  prepared.offsets.push_back(0);
  for (std::vector<vertex_t>& list : lists) {
    // The set_intersection in plain_subproblem requires ascending lists.
    std::sort(list.begin(), list.end());
    prepared.neighbours.insert(prepared.neighbours.end(), list.begin(), list.end());
    prepared.offsets.push_back(static_cast<std::int64_t>(prepared.neighbours.size()));
  }
  prepared.thresholds = make_thresholds(params, n);
  prepared.query.assign(static_cast<std::size_t>(n), 1);
  prepared.local_seeds.resize(static_cast<std::size_t>(n));
  std::iota(prepared.local_seeds.begin(), prepared.local_seeds.end(), 0);
  std::shuffle(prepared.local_seeds.begin(), prepared.local_seeds.end(), random);
  prepared.seed_rank.assign(static_cast<std::size_t>(n), 0);
  // seed_rank is the inverse of the shuffled order: local_seeds {2, 0, 1} gives seed_rank {1, 2,
  // 0}. The ranks decide which vertices count as earlier seeds.
  for (std::size_t i = 0; i < prepared.local_seeds.size(); ++i) {
    prepared.seed_rank[static_cast<std::size_t>(prepared.local_seeds[i])] =
        static_cast<std::int32_t>(i);
    prepared.seeds.push_back(prepared.local_seeds[i]);
  }
  return prepared;
}

// The subproblem from its definition: its vertices in their positions (empty when the seed
// cannot stay) and, per position, the positions of its neighbours.
struct PlainSubproblem {
  std::vector<vertex_t> vertex;
  std::vector<std::vector<std::int32_t>> neighbours;
};

// Works on vertex numbers with linear searches and shares no table, slot or queue with
// build_subproblem, so that an error there is not repeated here. Its index layout matches that of
// collect: the seed at 0, its neighbours up to neighbours_end, then the distant vertices in
// ascending order.
PlainSubproblem plain_subproblem(const PreparedGraph& p, vertex_t seed) {
  const Thresholds& t = p.thresholds;
  const std::span<const vertex_t> adjacent = p.adjacent(seed);
  std::vector<vertex_t> vertex{seed};
  vertex.insert(vertex.end(), adjacent.begin(), adjacent.end());
  const std::size_t neighbours_end = vertex.size();
  // A distant_common of INT32_MAX admits no vertex at distance two, so the loop does not run at
  // all, just as collect returns early.
  for (vertex_t w = 0; w < p.num_vertices && t.distant_common != INT32_MAX; ++w) {
    if (std::find(vertex.begin(), vertex.begin() + static_cast<std::ptrdiff_t>(neighbours_end),
                  w) != vertex.begin() + static_cast<std::ptrdiff_t>(neighbours_end)) {
      continue;
    }
    std::vector<vertex_t> common;
    std::set_intersection(adjacent.begin(), adjacent.end(), p.adjacent(w).begin(),
                          p.adjacent(w).end(), std::back_inserter(common));
    if (static_cast<std::int32_t>(common.size()) >= t.distant_common) {
      vertex.push_back(w);
    }
  }
  // Tells whether v is among the entries from .. to - 1 that are still alive. The range 1 ..
  // neighbours_end restricts the search to neighbours of the seed, which gives the common count.
  const auto in = [&](vertex_t v, std::size_t from, std::size_t to,
                      const std::vector<bool>& alive) {
    for (std::size_t i = from; i < to; ++i) {
      if (alive[i] && vertex[i] == v) {
        return true;
      }
    }
    return false;
  };
  std::vector<bool> alive(vertex.size(), true);
  const std::int32_t need = t.need[static_cast<std::size_t>(t.min_size)];
  for (bool changed = true; changed;) {
    changed = false;
    // Each round judges all vertices by the state at its start and writes removals to next.
    // Removals only lower the counts, so the vertices left at the end do not depend on the order,
    // and peel's queue must reach the same set.
    std::vector<bool> next = alive;
    for (std::size_t i = 0; i < vertex.size(); ++i) {
      std::int32_t degree = 0;
      std::int32_t common = 0;
      for (const vertex_t u : p.adjacent(vertex[i])) {
        degree += in(u, 0, vertex.size(), alive) ? 1 : 0;
        common += in(u, 1, neighbours_end, alive) ? 1 : 0;
      }
      // The seed at index 0 falls under the first case too, but the test i > 0 below exempts it
      // from the common bound; only its degree can remove it.
      const std::int32_t common_need = i < neighbours_end ? t.adjacent_common : t.distant_common;
      if (alive[i] && (degree < need || (i > 0 && common < common_need))) {
        next[i] = false;
        changed = true;
      }
    }
    alive = next;
  }
  PlainSubproblem plain;
  if (!alive[0]) {
    return plain;
  }
  const std::int32_t rank = p.seed_rank[static_cast<std::size_t>(seed)];
  // Two passes keep the order inside each group: for a seed of rank 3, the vertices of rank 3 and
  // above come first, then those of ranks 0 to 2. The seed has index 0 and its own rank, so it
  // stays at position 0.
  for (const bool eligible : {true, false}) {
    for (std::size_t i = 0; i < vertex.size(); ++i) {
      if (alive[i] && (p.seed_rank[static_cast<std::size_t>(vertex[i])] >= rank) == eligible) {
        plain.vertex.push_back(vertex[i]);
      }
    }
  }
  for (const vertex_t v : plain.vertex) {
    std::vector<std::int32_t> row;
    for (const vertex_t u : p.adjacent(v)) {
      const auto at = std::find(plain.vertex.begin(), plain.vertex.end(), u);
      if (at != plain.vertex.end()) {
        row.push_back(static_cast<std::int32_t>(at - plain.vertex.begin()));
      }
    }
    // Positions do not follow vertex numbers once earlier seeds are moved to the end, so the row
    // is sorted again before it is compared with the bits.
    std::sort(row.begin(), row.end());
    plain.neighbours.push_back(row);
  }
  return plain;
}

TEST(Subproblem, SameAsTheDefinitionOnRandomGraphs) {
  // NOLINTNEXTLINE(clang-analyzer-optin.performance.Padding): a few cases, fields in table order
  struct Case {
    int n;
    double p;
    int group;
    double gamma;
    std::int32_t min_size;
  };
  const Case cases[] = {{60, 0.08, 8, 0.9, 5},
                        {80, 0.15, 10, 0.8, 6},
                        {120, 0.04, 12, 0.6, 4},
                        {50, 0.3, 6, 1.0, 4},
                        {90, 0.1, 9, 0.5, 3}};
  // One generator serves all cases in turn, so adding, changing or reordering a case also changes
  // the graphs of those after it.
  std::mt19937_64 random(20240917);
  for (const Case& c : cases) {
    Params params;
    params.gamma = c.gamma;
    params.mu = 0.5;
    params.min_size = c.min_size;
    const PreparedGraph p = random_prepared(random, c.n, c.p, c.group, params);
    // One workspace serves every seed of the case, so buffers left longer by a bigger subproblem
    // are also put to use for smaller ones.
    Workspace workspace;
    WorkspaceData& data = *workspace.data;
    int alive = 0;
    for (std::size_t s = 0; s < p.local_seeds.size(); ++s) {
      const std::string label = "n " + std::to_string(c.n) + ", gamma " + std::to_string(c.gamma) +
                                ", seed " + std::to_string(s);
      const PlainSubproblem plain = plain_subproblem(p, p.local_seeds[s]);
      Counters counters;
      // The result is dropped because false has two meanings: the seed was peeled away, or too few
      // eligible or query vertices remain. Only the first sets size to 0, and the rows are
      // compared in the second case too.
      static_cast<void>(build_subproblem(p, s, data, counters));
      // Fatal, since the loop below indexes plain by positions up to data.size.
      ASSERT_EQ(data.size, static_cast<std::int32_t>(plain.vertex.size())) << label;
      alive += data.size > 0 ? 1 : 0;
      for (std::int32_t i = 0; i < data.size; ++i) {
        const auto ii = static_cast<std::size_t>(i);
        EXPECT_EQ(data.vertex[ii], plain.vertex[ii]) << label;
        // The table must hold the positions after renumbering, not those given out while
        // collecting.
        EXPECT_EQ(data.local.position(plain.vertex[ii]), i) << label;
        std::vector<std::int32_t> row;
        for_each_bit(data.row(i), data.words, [&row](std::int32_t q) { row.push_back(q); });
        EXPECT_EQ(row, plain.neighbours[ii]) << label << ", position " << i;
      }
      // The next seed starts from an empty table, as search_seed leaves it.
      data.local.clear();
      data.size = 0;
    }
    // Without a surviving seed the comparisons above would match empty against empty and prove
    // nothing.
    EXPECT_GT(alive, 0) << "n " << c.n << ": no seed kept a subproblem";
  }
}

TEST(LocalTable, AgreesWithAMapThroughGrowthAndClears) {
  std::mt19937_64 random(7);
  LocalTable table;
  for (int round = 0; round < 40; ++round) {
    std::unordered_map<vertex_t, std::int32_t> map;
    // From a small start the table grows several times in some rounds and not in others.
    table.reset(round % 4 == 0 ? 1 : 200);
    const int inserts = static_cast<int>(random() % 3000);
    // A small range makes many inserts hit a vertex already present, while a large one gives
    // mostly distinct vertices and so more growth.
    const auto range = static_cast<vertex_t>(1 + random() % 100000);
    for (int i = 0; i < inserts; ++i) {
      const auto v = static_cast<vertex_t>(random() % static_cast<std::uint64_t>(range));
      // Values run from -25 to 24. Negative ones matter because collect counts paths in them: a
      // slot at -3 stands for -1 - (-3) = 2 paths and is not yet a position.
      const auto value = static_cast<std::int32_t>(random() % 50) - 25;
      table.insert(v).value = value;
      map[v] = value;
    }
    // A vertex inserted twice must be listed once in used, also after the table has grown.
    ASSERT_EQ(table.used.size(), map.size()) << "round " << round;
    for (vertex_t v = 0; v < std::min<vertex_t>(range, 5000); ++v) {
      const auto at = map.find(v);
      // An absent vertex and one with a negative value must both read as -1.
      const std::int32_t expected = at == map.end() || at->second < 0 ? -1 : at->second;
      ASSERT_EQ(table.position(v), expected) << "round " << round << ", vertex " << v;
    }
    table.clear();
    // Goes over the map rather than the range, so vertices from 5000 up are checked as well. The
    // next round reuses the same table.
    for (const auto& [v, value] : map) {
      ASSERT_EQ(table.position(v), -1) << "round " << round << ", vertex " << v;
    }
  }
}

}  // namespace
}  // namespace fast
