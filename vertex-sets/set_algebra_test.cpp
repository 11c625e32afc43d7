// Tests of velmo's set algebra, membership, comparison, iteration and printing: tables of set
// pairs with their expected results, payloads checked slot by slot, a randomised comparison with
// the standard library's merges, and the moves of a union at the block's end.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <random>
#include <set>

#include <gtest/gtest.h>

#include "vertex-sets/test_sets.hpp"
#include "vertex-sets/velmo.hpp"

namespace {

using namespace velmo;
using namespace velmo_test;

// The slots of the union of `a` (side 0) and `b` (side 1): a common id keeps the payload of `a`.
Slots union_slots(const Ids& a, const Ids& b) {
  const std::set<std::uint32_t> in_a(a.begin(), a.end());
  Ids ids;
  std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(ids));
  Slots slots;
  for (const std::uint32_t id : ids) {
    slots.emplace_back(id, payload(id, in_a.count(id) != 0 ? 0 : 1));
  }
  return slots;
}

// Runs the three operations on fresh pool copies of `a` (side 0) and `b` (side 1), checking the
// results' slots and that `b` is left as it was.
void check_algebra(const Ids& a, const Ids& b, const Ids& intersection, const Ids& minus,
                   const std::string& label) {
  const PVertexSet set_b = make_set(b, 1);
  PVertexSet set_a = make_set(a, 0);
  const PVertexSet united = setUnion(set_a, set_b);
  EXPECT_EQ(united, set_a) << label;
  EXPECT_EQ(slots_of(united), union_slots(a, b)) << "union of " << label;
  EXPECT_EQ(current_block[1].p, united) << label;

  set_a = make_set(a, 0);
  setIntersection(set_a, set_b);
  EXPECT_EQ(slots_of(set_a), slots_with(intersection, 0)) << "intersection of " << label;

  set_a = make_set(a, 0);
  setMinus(set_a, set_b);
  EXPECT_EQ(slots_of(set_a), slots_with(minus, 0)) << "difference of " << label;
  EXPECT_EQ(slots_of(set_b), slots_with(b, 1)) << label;
}

TEST_F(Pool, AlgebraOnSetPairs) {
  struct Case {
    const char* name;
    Ids a, b, intersection, minus;
  };
  const Case cases[] = {
      {"interleaved with one common id", {1, 3, 5}, {2, 3, 6}, {3}, {1, 5}},
      {"empty b", {1, 2}, {}, {}, {1, 2}},
      {"empty a", {}, {4, 7}, {}, {}},
      {"both empty", {}, {}, {}, {}},
      {"equal ids", {2, 4, 6}, {2, 4, 6}, {2, 4, 6}, {}},
      {"a inside b", {3}, {1, 3, 5}, {3}, {}},
      {"b inside a", {1, 3, 5, 7}, {3, 7}, {3, 7}, {1, 5}},
      {"b all below a", {10, 11}, {1, 2}, {}, {10, 11}},
      {"b all above a", {1, 2}, {10, 11}, {}, {1, 2}},
      {"common ids at both ends", {0, 5, 9}, {0, 6, 9}, {0, 9}, {5}},
      {"ids from 2^31 up",
       {5, 0x80000000, 0xFFFFFFFF},
       {0x7FFFFFFF, 0x80000000},
       {0x80000000},
       {5, 0xFFFFFFFF}},
  };
  for (const Case& c : cases) {
    check_algebra(c.a, c.b, c.intersection, c.minus, c.name);
  }
}

// Random pairs of sorted sets over small and large id ranges, against the standard merges.
TEST_F(Pool, AlgebraMatchesStandardMerges) {
  std::mt19937 random(20240607);
  for (int round = 0; round < 200; ++round) {
    const std::uint32_t range = round % 2 == 0 ? 40 : 0xFFFFFFFF;
    std::uniform_int_distribution<std::uint32_t> id(0, range);
    std::uniform_int_distribution<int> size(0, 60);
    std::set<std::uint32_t> a_ids;
    std::set<std::uint32_t> b_ids;
    for (int i = size(random); i > 0; --i) a_ids.insert(id(random));
    for (int i = size(random); i > 0; --i) b_ids.insert(id(random));
    const Ids a(a_ids.begin(), a_ids.end());
    const Ids b(b_ids.begin(), b_ids.end());
    Ids intersection;
    Ids minus;
    std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(intersection));
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(minus));
    check_algebra(a, b, intersection, minus, "round " + std::to_string(round));
    cleanup();
    init();
  }
}

TEST_F(Pool, AlgebraWithItself) {
  const Ids ids = {1, 4, 9};
  PVertexSet set = make_set(ids, 0);
  set = setUnion(set, set);
  EXPECT_EQ(slots_of(set), slots_with(ids, 0));
  setIntersection(set, set);
  EXPECT_EQ(slots_of(set), slots_with(ids, 0));
  setMinus(set, set);
  EXPECT_EQ(set->p, set + 1);
}

// The union moves `a` when its end index plus the size of `b` is above 9,999, even when `b`
// adds nothing.
TEST_F(Pool, SetUnionMovesWhenAllOfBWouldPassIndex9999) {
  struct Case {
    std::ptrdiff_t end;
    bool moves;
  };
  const Ids b_ids = {0, 1, 2};
  for (const Case c : {Case{9996, false}, Case{9997, true}}) {
    cleanup();
    init();
    const PVertexSet b = make_set(b_ids, 1);
    const PVertexSet a = fill_to(c.end);
    const Slots before = slots_of(a);
    const PVertexSet old_block = current_block;

    const PVertexSet united = setUnion(a, b);
    EXPECT_EQ(slots_of(united), before) << "end " << c.end;
    EXPECT_EQ(current_block[1].p, united);
    if (c.moves) {
      EXPECT_EQ(current_block[0].p, old_block);
      EXPECT_EQ(united, current_block + 2);
      EXPECT_EQ(vs_frame_pointer, united);
    } else {
      EXPECT_EQ(united, a);
    }
  }
}

// A moved set of 6,000 vertices united with 5,000 of which 4,000 are common: the result, 7,000
// vertices, fits behind slot 2, although both sets together do not.
TEST_F(Pool, SetUnionOfLargeOverlappingSetsStaysInsideTheBlock) {
  const Ids a_ids = id_range(0, 11998, 2);
  Ids b_ids = id_range(0, 7998, 2);
  const Ids odd = id_range(20001, 21999, 2);
  b_ids.insert(b_ids.end(), odd.begin(), odd.end());
  const PVertexSet b = deepCopy(make_set(b_ids, 1));
  cleanup();
  init();
  PVertexSet a = make_set(a_ids, 0);
  const PVertexSet old_block = current_block;

  a = setUnion(a, b);
  EXPECT_NE(current_block, old_block);
  EXPECT_EQ(a, current_block + 2);
  EXPECT_EQ(slots_of(a), union_slots(a_ids, b_ids));
  EXPECT_EQ(index_of(a->p), 7003);
  std::free(b);
}

TEST_F(Pool, ContainsVertexOnEmptyAndOneVertexSets) {
  const PVertexSet empty = newVertexSet();
  for (const std::uint32_t id : {0U, 7U, 0xFFFFFFFFU}) {
    EXPECT_EQ(containsVertex(vs{id, nullptr}, empty), 0) << id;
  }
  const PVertexSet seven = make_set({7}, 0);
  EXPECT_EQ(containsVertex(vs{7, nullptr}, seven), -1);
  EXPECT_EQ(containsVertex(vs{6, nullptr}, seven), 0);
  EXPECT_EQ(containsVertex(vs{8, nullptr}, seven), 0);
}

// Sets of every size up to 40 and one large set with ids from 2^31 up: every member is found,
// and no id between two members or beyond either end.
TEST_F(Pool, ContainsVertexFindsEveryMemberAndNothingElse) {
  std::vector<Ids> sets;
  for (std::uint32_t size = 1; size <= 40; ++size) {
    sets.push_back(id_range(2, 2 * size, 2));
  }
  Ids large = id_range(10, 20000, 10);
  large.insert(large.end(), {0x80000000, 0x80000002, 0xFFFFFFFE});
  sets.push_back(large);

  for (const Ids& ids : sets) {
    const PVertexSet set = make_set(ids, 0);
    for (const std::uint32_t id : ids) {
      EXPECT_EQ(containsVertex(vs{id, nullptr}, set), -1) << id << " in a set of " << ids.size();
      EXPECT_EQ(containsVertex(vs{id + 1, nullptr}, set), 0) << id + 1 << " of " << ids.size();
      EXPECT_EQ(containsVertex(vs{id - 1, nullptr}, set), 0) << id - 1 << " of " << ids.size();
    }
  }
}

TEST_F(Pool, SetEqualAndSubsetOnSetPairs) {
  struct Case {
    Ids a, b;
    int equal, a_in_b;
  };
  const Case cases[] = {
      {{}, {}, 1, 1},
      {{}, {1}, 0, 1},
      {{1}, {}, 0, 0},
      {{1, 2}, {1, 2}, 1, 1},
      {{1, 2}, {1, 3}, 0, 0},
      {{2}, {1, 2, 3}, 0, 1},
      {{1, 4}, {1, 2, 3, 4, 5}, 0, 1},
      {{1, 2, 3}, {2}, 0, 0},
      {{0, 3}, {1, 2, 3}, 0, 0},
      {{1, 6}, {1, 2, 3, 4, 5}, 0, 0},
      {{3, 5}, {1, 2, 3, 4}, 0, 0},
      {{0x7FFFFFFF}, {0x80000000}, 0, 0},
  };
  for (const Case& c : cases) {
    // Side 1 for `b`: equal ids with different payloads are equal sets.
    const PVertexSet a = make_set(c.a, 0);
    const PVertexSet b = make_set(c.b, 1);
    const std::string label = testing::PrintToString(c.a) + " and " + testing::PrintToString(c.b);
    EXPECT_EQ(setEqual(a, b), c.equal) << label;
    EXPECT_EQ(setEqual(b, a), c.equal) << label;
    EXPECT_EQ(subset(a, b), c.a_in_b) << label;
  }
}

TEST_F(Pool, IteratorWalksVerticesAsTheyWereWhenMade) {
  const PVertexSet empty = newVertexSet();
  PVertexSetIterator* iter = getVertexIterator(empty);
  EXPECT_EQ(iter->next, iter->end);
  std::free(iter);

  PVertexSet set = make_set({4, 9}, 1);
  iter = getVertexIterator(set);
  set = addVertex(vs{12, nullptr}, set);  // added after the iterator was made: not visited
  Slots walked;
  while (iter->next < iter->end) {
    const PVertex vertex = getNext(iter);
    walked.emplace_back(vertex.v, vertex.p);
  }
  EXPECT_EQ(walked, slots_with({4, 9}, 1));
  EXPECT_EQ(ids_of(set), (Ids{4, 9, 12}));
  std::free(iter);
}

TEST_F(Pool, IteratorOfMovedSetWalksItsOldPlace) {
  (void)fill_to(9997);
  PVertexSet set = make_set({3, 5}, 1);
  ASSERT_EQ(index_of(set->p), VS_BLOCK_SLOTS);
  PVertexSetIterator* iter = getVertexIterator(set);
  const PVertexSet old_place = set;
  set = addVertex(vs{4, nullptr}, set);
  ASSERT_NE(set, old_place);
  EXPECT_EQ(iter->next, old_place + 1);
  EXPECT_EQ(getNext(iter).p, payload(3, 1));
  EXPECT_EQ(getNext(iter).v, 5U);
  EXPECT_EQ(iter->next, iter->end);
  std::free(iter);
}

TEST_F(Pool, PrintvsWritesIdsEachFollowedByBlank) {
  struct Case {
    Ids ids;
    std::string printed;
  };
  const Case cases[] = {
      {{}, "\n"},
      {{1, 2}, "1 2 \n"},
      {{0, 2147483648U, 4294967295U}, "0 2147483648 4294967295 \n"},
  };
  for (const Case& c : cases) {
    const PVertexSet set = make_set(c.ids, 0);
    testing::internal::CaptureStdout();
    printvs(set);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
  }
}

}  // namespace
