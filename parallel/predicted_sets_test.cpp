// The predicted family of a classic run: each seed's earlier sets and own sets, and the
// comparison of two families that decides whether a seed is searched again.
#include "parallel/predicted_sets.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "parallel/family_of.hpp"
#include "testing/test_support.hpp"

namespace parallel {
namespace {

using testing_support::family_of;

TEST(SameFamily, IgnoresTheOrderOfSetsAndMembersAndNothingElse) {
  struct Case {
    const char* name;
    std::vector<std::vector<graph_enum_t>> a, b;
    bool same;
  };
  const std::vector<Case> cases = {
      {"both empty", {}, {}, true},
      {"sets and members reordered", {{1, 2, 3}, {4, 5}}, {{5, 4}, {3, 1, 2}}, true},
      {"one member differs", {{1, 2, 3}, {4, 5}}, {{1, 2, 3}, {4, 6}}, false},
      {"same sizes, members moved between sets", {{1, 2}, {3, 4, 5}}, {{1, 3}, {2, 4, 5}}, false},
      {"repeats count", {{1, 2}, {1, 2}, {3}}, {{1, 2}, {3}, {3}}, false},
      {"repeats in other places", {{1, 2}, {3}, {2, 1}, {4}}, {{4}, {2, 1}, {3}, {1, 2}}, true},
      {"a set more", {{1, 2}}, {{1, 2}, {}}, false},
  };
  // One comparison for every case, so that what a case leaves in its buffers must not count
  // in the next.
  FamilyComparison reused;
  for (const Case& c : cases) {
    EXPECT_EQ(same_family(family_of(c.a), family_of(c.b)), c.same) << c.name;
    EXPECT_EQ(same_family(family_of(c.b), family_of(c.a)), c.same) << c.name;
    EXPECT_EQ(reused.same(family_of(c.a), family_of(c.b)), c.same) << c.name;
    EXPECT_EQ(reused.same(family_of(c.b), family_of(c.a)), c.same) << c.name;
  }
}

// Query file 7, 3, 5, 3: a set's seed is its first member in that order. The sets come in
// any order (the fast search writes them in an order of its own): as listed and reversed.
TEST(PredictedSets, EachSeedGetsTheEarlierSetsThatHoldItAndItsOwn) {
  const std::vector<graph_enum_t> query = {7, 3, 5, 3};
  std::vector<std::vector<graph_enum_t>> listed = {{3, 5}, {5, 7}, {3, 5, 7}, {5, 6}, {1, 2}};
  const std::vector<std::vector<std::vector<graph_enum_t>>> earlier = {
      {}, {{3, 5, 7}}, {{5, 7}, {3, 5, 7}, {3, 5}}, {{3, 5, 7}, {3, 5}}};
  const std::vector<std::vector<std::vector<graph_enum_t>>> own = {
      {{5, 7}, {3, 5, 7}}, {{3, 5}}, {{5, 6}}, {}};
  for (int pass = 0; pass < 2; ++pass) {
    const PredictedSets predicted(family_of(listed), query, 8);
    ASSERT_TRUE(predicted.valid());
    FamilyComparison comparison;
    for (std::size_t item = 0; item < query.size(); ++item) {
      ItemResult out;
      predicted.copy_earlier_sets(query, item, out);
      EXPECT_TRUE(same_family(out, family_of(earlier[item]))) << "earlier sets of item " << item;
      ItemResult mine;
      predicted.copy_own_sets(item, mine);
      EXPECT_TRUE(same_family(mine, family_of(own[item]))) << "own sets of item " << item;
      EXPECT_TRUE(predicted.own_sets_are(item, family_of(own[item]), comparison)) << item;
      // A set more, or another seed's sets, are not item's own.
      auto more = own[item];
      more.push_back({1, 2});
      EXPECT_FALSE(predicted.own_sets_are(item, family_of(more), comparison)) << item;
      EXPECT_FALSE(predicted.own_sets_are(item, family_of(own[(item + 1) % 4]), comparison))
          << item;
    }
    std::reverse(listed.begin(), listed.end());
  }
}

// A family large enough for the tables to be built on threads: every seed's earlier and own
// sets as one thread builds them, and as a scan of the family finds them, in set order.
TEST(PredictedSets, TablesBuiltOnThreadsHoldTheSameSets) {
  std::mt19937 random(11);
  constexpr graph_enum_t num_vertices = 3000;
  std::vector<graph_enum_t> query(num_vertices);
  std::iota(query.begin(), query.end(), 0);
  std::shuffle(query.begin(), query.end(), random);
  query.resize(2500);         // some vertices are no query vertex
  query.push_back(query[7]);  // and one is twice
  std::vector<std::vector<graph_enum_t>> family(9000);
  for (auto& set : family) {
    std::uniform_int_distribution<graph_enum_t> vertex(0, num_vertices - 1);
    for (int i = 0; i < 8; ++i) {
      set.push_back(vertex(random));
    }
    std::ranges::sort(set);
    set.erase(std::unique(set.begin(), set.end()), set.end());
  }
  const ItemResult sets = family_of(family);
  ASSERT_GE(sets.vertices.size(), std::size_t{1} << 16);
  std::vector<std::size_t> first_position(num_vertices, query.size());
  for (std::size_t i = query.size(); i-- > 0;) {
    first_position[static_cast<std::size_t>(query[i])] = i;
  }
  // The reference: each set's seed, and the sets of each vertex.
  std::vector<std::vector<std::size_t>> holding(num_vertices);
  std::vector<std::vector<std::size_t>> own_sets(query.size() + 1);
  std::vector<std::size_t> first(family.size(), query.size());
  for (std::size_t k = 0; k < family.size(); ++k) {
    for (const graph_enum_t u : family[k]) {
      first[k] = std::min(first[k], first_position[static_cast<std::size_t>(u)]);
      holding[static_cast<std::size_t>(u)].push_back(k);
    }
    own_sets[first[k]].push_back(k);
  }
  for (const int threads : {1, 3, 8}) {
    const PredictedSets predicted(sets, query, num_vertices, threads);
    std::vector<std::uint64_t> numbers;
    for (std::size_t item = 0; item < query.size(); ++item) {
      std::vector<std::vector<graph_enum_t>> earlier;
      std::vector<std::vector<graph_enum_t>> own;
      for (const std::size_t k : holding[static_cast<std::size_t>(query[item])]) {
        if (first[k] < item) {
          earlier.push_back(family[k]);
        }
      }
      for (const std::size_t k : own_sets[item]) {
        own.push_back(family[k]);
      }
      predicted.earlier_sets(query, item, numbers);
      ASSERT_TRUE(std::ranges::is_sorted(numbers)) << threads << " threads, item " << item;
      ItemResult picked;
      for (const std::uint64_t k : numbers) {
        picked.add_set(predicted.sets().set(static_cast<std::size_t>(k)));
      }
      ASSERT_TRUE(same_family(picked, family_of(earlier))) << threads << " threads, item " << item;
      ItemResult mine;
      predicted.copy_own_sets(item, mine);
      ASSERT_TRUE(same_family(mine, family_of(own))) << threads << " threads, item " << item;
    }
  }
}

// Builds a prediction whose per-vertex tables (2^27 vertices) cannot fit under an address-space
// limit of what is in use plus 64 MB; exits with 0 when it is no prediction, holding no sets.
[[noreturn]] void predict_beyond_the_limit() {
  const std::vector<graph_enum_t> query = {3, 1, 2};
  ItemResult family = family_of({{1, 2, 3}, {2, 3}});
  test_support::limit_address_space(std::size_t{64} << 20);
  const PredictedSets predicted(std::move(family), query, graph_enum_t{1} << 27, 2);
  ItemResult earlier;
  predicted.copy_earlier_sets(query, 2, earlier);
  const bool none =
      !predicted.valid() && predicted.sets().num_sets() == 0 && earlier.num_sets() == 0;
  std::_Exit(none ? 0 : 2);
}

// Tables that do not fit in memory give no prediction, and the run goes on searching each seed
// again at its commit, where the failed allocation ended the run.
TEST(PredictedSetsDeathTest, TablesThatDoNotFitGiveNoPrediction) {
  if (test_support::sanitized) {
    GTEST_SKIP() << "the address sanitizer does not run under an address-space limit";
  }
  EXPECT_EXIT(predict_beyond_the_limit(), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace parallel
