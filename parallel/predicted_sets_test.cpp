// The predicted family of a classic run: each seed's earlier sets and own sets, and the
// comparison of two families that decides whether a seed is searched again.
#include "predicted_sets.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace parallel {
namespace {

ItemResult family_of(const std::vector<std::vector<graph_enum_t>>& sets) {
  ItemResult family;
  for (const auto& set : sets) {
    family.add_set(set);
  }
  return family;
}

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

}  // namespace
}  // namespace parallel
