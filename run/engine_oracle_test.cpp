// The fast search against the classic search's brute-force enumerator, on the same random
// small graphs (planted dense groups, random query order with repeats, some repeated edges and
// self-loops): it must find exactly the maximal (mu, gamma)-quasi-cliques with at least the
// minimum size, each once, each set led by a query vertex. It lives above both engines, as
// neither engine's tests may reach into the other.
#include <algorithm>
#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/test_support.hpp"
#include "enumerator/quasi_clique_oracle.hpp"
#include "enumerator/random_instance.hpp"
#include "fast-search/fast_search.hpp"

namespace {

using korvex::search_testing::Instance;
using korvex::search_testing::maximal_quasi_cliques;
using korvex::search_testing::random_instance;
using korvex::search_testing::vertex_mask;

// Collects the sets of a fast search, as masks, with the first member of each line.
class MaskSink : public fast::SetSink {
 public:
  void write_set(std::span<const fast::vertex_t> members) override {
    vertex_mask s = 0;
    for (const fast::vertex_t u : members) {
      EXPECT_EQ(s >> u & 1U, 0U) << "vertex " << u << " twice in a set";
      s |= vertex_mask{1} << u;
    }
    EXPECT_TRUE(sets.insert(s).second) << "written twice: " << s;
    firsts.push_back(members.front());
  }
  std::set<vertex_mask> sets;
  std::vector<fast::vertex_t> firsts;
};

// Runs the fast search on the instance: the same sets as the oracle, each line led by a query
// vertex of its set. Returns whether the queries' region was a part of the graph (the search
// then ran on the region alone, in numbers of its own).
bool check_fast_instance(std::uint64_t seed) {
  const Instance instance = random_instance(seed);
  SCOPED_TRACE("instance " + std::to_string(seed) + ": " + instance.describe());
  const std::string path = ::test_support::write_file("graph.txt", instance.graph_file());
  const graph::GraphPtr G = graph::read_graph(path, -1, -1);
  const fast::Params params{static_cast<double>(instance.gamma.p) / instance.gamma.q,
                            static_cast<double>(instance.mu.p) / instance.mu.q, instance.min_size};
  MaskSink sink;
  const fast::Summary summary = fast::run_fast_search(*G, params, instance.queries, sink);
  EXPECT_FALSE(summary.stopped);
  EXPECT_EQ(sink.sets, maximal_quasi_cliques(instance));
  EXPECT_EQ(summary.counters.written, static_cast<std::int64_t>(sink.sets.size()));
  for (const fast::vertex_t first : sink.firsts) {
    EXPECT_NE(std::find(instance.queries.begin(), instance.queries.end(), first),
              instance.queries.end())
        << "line led by " << first << ", no query vertex";
  }
  return !fast::prepare_graph(*G, params, instance.queries).original.empty();
}

TEST(EngineOracle, FastSearchFindsExactlyTheMaximalQuasiCliquesOnRandomGraphs) {
  int regional = 0;
  for (std::uint64_t seed = 1; seed <= 3000; ++seed) {
    regional += check_fast_instance(seed) ? 1 : 0;
    if (::testing::Test::HasFailure()) {
      return;
    }
  }
  EXPECT_GT(regional, 500);  // many instances search their queries' region alone
}

}  // namespace
