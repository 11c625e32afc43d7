// Tests of the containment index: hand-made families for the lowest container, skip, identical
// sets, sets of one vertex and repeats; random families against a brute-force containment check;
// reuse after clear; vertex numbers up to 2147483647; sets recorded by bit rows; and the failure
// of growth.
#include "containment-index/containment_index.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/failure.hpp"
#include "testing/test_support.hpp"

namespace {

using containment::vertex_t;
using Family = std::vector<std::vector<vertex_t>>;

// The lowest number of a set of family other than skip that holds all of tested, or -1.
std::int64_t brute_container(const Family& family, const std::vector<vertex_t>& tested,
                             std::int64_t skip) {
  for (std::size_t k = 0; k < family.size(); ++k) {
    const auto& set = family[k];
    const bool holds = std::all_of(tested.begin(), tested.end(), [&set](vertex_t u) {
      return std::find(set.begin(), set.end(), u) != set.end();
    });
    if (holds && static_cast<std::int64_t>(k) != skip) {
      return static_cast<std::int64_t>(k);
    }
  }
  return -1;
}

void record(containment::Index& index, const Family& family) {
  for (std::size_t k = 0; k < family.size(); ++k) {
    ASSERT_EQ(containment::add_set(index, family[k]), static_cast<std::int64_t>(k));
  }
  ASSERT_EQ(containment::num_sets(index), static_cast<std::int64_t>(family.size()));
}

//   set 0: {1 2 3 4}   set 1: {2 3}   set 2: {1 2 3 4 5}   set 3: {1 2 3 4}   set 4: {7}
//   set 5: {}          set 6: {3 3 9} (3 given twice)
TEST(ContainmentIndex, AnswersTheLowestContainerOtherThanSkip) {
  const Family family = {{4, 3, 2, 1}, {2, 3}, {5, 1, 2, 3, 4}, {1, 2, 3, 4}, {7}, {}, {3, 3, 9}};
  containment::Index index;
  containment::init_index(index, 10);
  record(index, family);
  struct Case {
    std::vector<vertex_t> tested;
    std::int64_t skip;
    std::int64_t expected;
  };
  const std::vector<Case> cases = {{{3, 2}, -1, 0},
                                   {{3, 2}, 0, 1},
                                   {{2, 3}, 1, 0},
                                   {{1, 2, 3, 4}, 0, 2},
                                   {{4, 1, 2, 3}, 2, 0},
                                   {{5}, -1, 2},
                                   {{5}, 2, -1},
                                   {{1, 2, 3, 4, 5}, 2, -1},
                                   {{7}, -1, 4},
                                   {{7}, 4, -1},
                                   {{6}, -1, -1},
                                   {{0, 1}, -1, -1},
                                   {{3, 9}, -1, 6},
                                   {{9, 9, 3}, -1, 6},
                                   {{1, 5, 1}, -1, 2},
                                   {{1, 2, 3, 4, 7}, -1, -1},
                                   {{2, 3, 2, 3, 2}, -1, 0}};
  for (const Case& c : cases) {
    std::string label = "tested:";
    for (const vertex_t u : c.tested) {
      label += ' ';
      label += std::to_string(u);
    }
    label += ", skip " + std::to_string(c.skip);
    EXPECT_EQ(containment::find_container(index, c.tested, c.skip), c.expected) << label;
    EXPECT_EQ(brute_container(family, c.tested, c.skip), c.expected) << label << " (oracle)";
    const bool distinct = std::all_of(c.tested.begin(), c.tested.end(), [&c](vertex_t u) {
      return std::count(c.tested.begin(), c.tested.end(), u) == 1;
    });
    if (c.skip == -1 && distinct) {
      EXPECT_EQ(containment::has_container(index, c.tested), c.expected >= 0) << label;
    }
  }
  EXPECT_EQ(containment::sets_holding(index, 3), (std::vector<std::int64_t>{0, 1, 2, 3, 6}));
  EXPECT_TRUE(containment::sets_holding(index, 0).empty());
}

TEST(ContainmentIndex, EmptyIndexHoldsNothing) {
  containment::Index index;
  containment::init_index(index, 3);
  const std::vector<vertex_t> tested = {0};
  EXPECT_EQ(containment::find_container(index, tested), -1);
  EXPECT_FALSE(containment::has_container(index, tested));
  EXPECT_EQ(containment::num_sets(index), 0);
  containment::Index empty_range;
  containment::init_index(empty_range, 0);
  EXPECT_EQ(containment::add_set(empty_range, {}), 0);
  EXPECT_EQ(containment::num_sets(empty_range), 1);
}

// Random families: num_sets sets of min_size .. max_size vertices out of num_vertices, each
// vertex number v stored as offset + v * stride, so that the high cases reach 2147483647.
struct RandomCase {
  const char* name;
  int num_vertices;
  int num_sets;
  int min_size;
  int max_size;
  std::int64_t offset;
  std::int64_t stride;
  std::uint32_t seed;
};

class ContainmentRandom : public testing::TestWithParam<RandomCase> {};

Family random_family(const RandomCase& c, std::mt19937& random) {
  std::vector<vertex_t> all(static_cast<std::size_t>(c.num_vertices));
  for (std::size_t v = 0; v < all.size(); ++v) {
    all[v] = static_cast<vertex_t>(c.offset + static_cast<std::int64_t>(v) * c.stride);
  }
  Family family;
  std::uniform_int_distribution<int> size(c.min_size, c.max_size);
  for (int k = 0; k < c.num_sets; ++k) {
    std::shuffle(all.begin(), all.end(), random);
    // Every fifth set repeats an earlier one, some in another order: identical sets.
    if (k % 5 == 4) {
      family.push_back(family[random() % family.size()]);
      std::shuffle(family.back().begin(), family.back().end(), random);
    } else {
      family.emplace_back(all.begin(), all.begin() + size(random));
    }
  }
  return family;
}

// Tested sets: half are parts of recorded sets (so that containers exist), half random.
std::vector<vertex_t> random_tested(const Family& family, const RandomCase& c, std::mt19937& random,
                                    int t) {
  std::vector<vertex_t> tested;
  if (t % 2 == 0) {
    tested = family[random() % family.size()];
    std::shuffle(tested.begin(), tested.end(), random);
    tested.resize(1 + random() % tested.size());  // every set has min_size >= 1 vertices
  } else {
    const auto size = 1 + random() % std::min(4, c.num_vertices);
    while (tested.size() < size) {
      const auto u = static_cast<vertex_t>(c.offset + (random() % c.num_vertices) * c.stride);
      if (std::find(tested.begin(), tested.end(), u) == tested.end()) {
        tested.push_back(u);
      }
    }
  }
  return tested;
}

TEST_P(ContainmentRandom, MatchesBruteForce) {
  const RandomCase& c = GetParam();
  std::mt19937 random(c.seed);
  containment::Index index;
  // The recent containers are asked too: kept from question to question and across clear (a
  // record set up for another range, as for the largest numbers, is not used).
  containment::Recent recent;
  const std::int64_t top = c.offset + (c.num_vertices - 1) * c.stride;
  if (top < INT32_MAX) {
    containment::init_index(index, static_cast<vertex_t>(top + 1));
    containment::init_recent(recent, static_cast<vertex_t>(top + 1), 10);
  } else {
    containment::init_index(index);
  }
  // Two rounds over one index: the second after clear, over a new family.
  for (int round = 0; round < 2; ++round) {
    if (round == 1) {
      containment::clear(index);
      EXPECT_EQ(containment::num_sets(index), 0);
    }
    const Family family = random_family(c, random);
    record(index, family);
    for (int t = 0; t < 400; ++t) {
      const std::vector<vertex_t> tested = random_tested(family, c, random, t);
      const std::int64_t lowest = brute_container(family, tested, -1);
      ASSERT_EQ(containment::find_container(index, tested), lowest)
          << c.name << " round " << round << " test " << t;
      ASSERT_EQ(containment::has_container(index, tested), lowest >= 0) << c.name << " " << t;
      std::vector<vertex_t> repeated = tested;  // find_container takes repeats
      repeated.insert(repeated.begin() + static_cast<std::ptrdiff_t>(t % tested.size()),
                      tested.back());
      ASSERT_EQ(containment::find_container(index, repeated), lowest) << c.name << " " << t;
      ASSERT_EQ(containment::has_container(index, recent, tested), lowest >= 0)
          << c.name << " round " << round << " test " << t << " with recent containers";
      const std::int64_t skip = t % 3 == 0 ? lowest : static_cast<std::int64_t>(random() % 8);
      ASSERT_EQ(containment::find_container(index, tested, skip),
                brute_container(family, tested, skip))
          << c.name << " round " << round << " test " << t << " skip " << skip;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Families, ContainmentRandom,
    testing::Values(RandomCase{"dense_small", 8, 60, 1, 6, 0, 1, 1},
                    RandomCase{"one_vertex_sets", 20, 200, 1, 1, 0, 1, 2},
                    RandomCase{"many_sets", 30, 3000, 2, 12, 0, 1, 3},
                    RandomCase{"sparse_numbers", 200, 500, 3, 20, 1000, 9973, 4},
                    RandomCase{"largest_numbers", 40, 800, 1, 15, INT32_MAX - 39, 1, 5},
                    RandomCase{"big_sets", 300, 300, 50, 250, 0, 1, 6}),
    [](const testing::TestParamInfo<RandomCase>& info) { return std::string(info.param.name); });

// Groups of sets recorded by their bit rows, some sets of each group left out, between sets
// recorded one by one: every answer is the brute-force one over the sets kept, under the numbers
// the index gave them (a group starts at a multiple of 64; left-out and skipped numbers hold
// nothing).
TEST(ContainmentIndex, SetsRecordedByRowsAnswerAsSetsRecordedOneByOne) {
  const RandomCase c{"by_rows", 40, 0, 1, 12, 0, 1, 7};
  std::mt19937 random(c.seed);
  containment::Index index;
  containment::init_index(index, c.num_vertices, containment::Members::dropped);
  Family numbered;  // by number; an empty entry holds nothing
  std::vector<bool> present;
  for (int group = 0; group < 40; ++group) {
    RandomCase g = c;
    g.num_sets = 1 + static_cast<int>(random() % 150);
    const Family sets = random_family(g, random);
    if (group % 3 == 0) {
      for (const auto& set : sets) {
        ASSERT_EQ(containment::add_set(index, set), static_cast<std::int64_t>(numbered.size()));
        numbered.push_back(set);
        present.push_back(true);
      }
      continue;
    }
    const std::size_t row_words = (sets.size() + 63) / 64;
    std::vector<vertex_t> vertices;
    std::vector<std::int64_t> ends;
    std::vector<std::uint64_t> keep(row_words, 0);
    for (std::size_t i = 0; i < sets.size(); ++i) {
      for (const vertex_t u : sets[i]) {
        if (std::find(vertices.begin(), vertices.end(), u) == vertices.end()) {
          vertices.push_back(u);
        }
      }
      ends.push_back((ends.empty() ? 0 : ends.back()) + static_cast<std::int64_t>(sets[i].size()));
      if (random() % 4 != 0) {
        keep[i / 64] |= std::uint64_t{1} << (i % 64);
      }
    }
    std::vector<std::uint64_t> rows(vertices.size() * row_words, 0);
    for (std::size_t r = 0; r < vertices.size(); ++r) {
      for (std::size_t i = 0; i < sets.size(); ++i) {
        if (std::find(sets[i].begin(), sets[i].end(), vertices[r]) != sets[i].end()) {
          rows[r * row_words + i / 64] |= std::uint64_t{1} << (i % 64);
        }
      }
    }
    const std::int64_t base = containment::add_sets_by_rows(index, vertices, rows, keep, ends);
    ASSERT_EQ(base % 64, 0);
    ASSERT_GE(base, static_cast<std::int64_t>(numbered.size()));
    ASSERT_LT(base, static_cast<std::int64_t>(numbered.size()) + 64);
    numbered.resize(static_cast<std::size_t>(base));
    present.resize(static_cast<std::size_t>(base), false);
    for (std::size_t i = 0; i < sets.size(); ++i) {
      const bool kept = ((keep[i / 64] >> (i % 64)) & 1) != 0;
      numbered.push_back(kept ? sets[i] : std::vector<vertex_t>{});
      present.push_back(kept);
    }
    ASSERT_EQ(containment::num_sets(index), static_cast<std::int64_t>(numbered.size()));
  }
  const auto lowest_kept = [&](const std::vector<vertex_t>& tested) {
    for (std::size_t k = 0; k < numbered.size(); ++k) {
      if (present[k] && brute_container(Family{numbered[k]}, tested, -1) == 0) {
        return static_cast<std::int64_t>(k);
      }
    }
    return std::int64_t{-1};
  };
  Family kept_sets;
  for (std::size_t k = 0; k < numbered.size(); ++k) {
    if (present[k]) {
      kept_sets.push_back(numbered[k]);
    }
  }
  for (int t = 0; t < 600; ++t) {
    const std::vector<vertex_t> tested = random_tested(kept_sets, c, random, t);
    const std::int64_t lowest = lowest_kept(tested);
    ASSERT_EQ(containment::find_container(index, tested), lowest) << "test " << t;
    ASSERT_EQ(containment::has_container(index, tested), lowest >= 0) << "test " << t;
  }
}

TEST(ContainmentIndex, ClearForgetsEverySetAndKeepsWorking) {
  containment::Index index;
  containment::init_index(index, 1000);
  for (vertex_t v = 0; v < 1000; ++v) {
    const std::vector<vertex_t> set = {v, static_cast<vertex_t>((v * 7 + 1) % 1000)};
    (void)containment::add_set(index, set);
  }
  containment::clear(index);
  for (vertex_t v = 0; v < 1000; ++v) {
    const std::vector<vertex_t> tested = {v};
    ASSERT_EQ(containment::find_container(index, tested), -1) << "vertex " << v;
  }
  const std::vector<vertex_t> again = {999, 5};
  EXPECT_EQ(containment::add_set(index, again), 0);
  const std::vector<vertex_t> tested = {5};
  EXPECT_EQ(containment::find_container(index, tested), 0);
}

TEST(ContainmentIndex, RefusesASetBeyondTheLastNumber) {
  containment::Index index;
  containment::init_index(index, 4);
  const std::vector<vertex_t> set = {1, 2};
  (void)containment::add_set(index, set);
  index.sets = containment::max_sets;
  try {
    (void)containment::add_set(index, set);
    FAIL() << "no failure";
  } catch (const common::Failure& failure) {
    EXPECT_EQ(failure.status(), 1);
    EXPECT_EQ(failure.message(),
              "Error enlarging quasi-clique maximality index: Value too large for defined data "
              "type\n");
  }
  EXPECT_EQ(containment::sets_holding(index, 1).size(), 1U) << "the failed set left no trace";
}

#if !defined(__SANITIZE_ADDRESS__)
// Records a small set, then, under an address-space limit of what is in use plus 64 MB, a set of
// 50,000,000 vertices; exits with the failure's status when that is refused and the small set
// still answers, with 0 when it is not refused.
[[noreturn]] void record_beyond_the_limit() {
  containment::Index index;
  containment::init_index(index, 50000000);
  const std::vector<vertex_t> small = {1, 2, 3};
  (void)containment::add_set(index, small);
  std::vector<vertex_t> huge(50000000);
  for (std::size_t i = 0; i < huge.size(); ++i) {
    huge[i] = static_cast<vertex_t>(i);
  }
  test_support::limit_address_space(std::size_t{64} << 20);
  try {
    (void)containment::add_set(index, huge);
  } catch (const common::Failure& failure) {
    const std::vector<vertex_t> tested = {2, 3};
    if (containment::find_container(index, tested) == 0 && containment::num_sets(index) == 1) {
      std::exit(common::report(failure));
    }
    std::exit(2);
  }
  std::exit(0);
}

// Growth that cannot get memory is one message in the system form, and the index keeps the
// sets recorded before.
TEST(ContainmentIndexDeathTest, GrowthFailureIsOneMessage) {
  EXPECT_EXIT(record_beyond_the_limit(), testing::ExitedWithCode(1),
              "^Error enlarging quasi-clique maximality index: Cannot allocate memory\n$");
}
#endif

}  // namespace
