// Tests of the maximality index: block numbering, recording with growth, and the containment
// search, on small indexes whose blocks hold a byte for each of a few vertices.
#include "max_index.hpp"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include "failure.hpp"

namespace {

using korvex::graph_enum_t;
using korvex::MaxIndex;

// Every non-zero byte of the index as (block, vertex) -> byte.
using Bytes = std::map<std::pair<std::int64_t, std::int64_t>, int>;

Bytes nonzero_bytes(const MaxIndex& index) {
  Bytes bytes;
  for (std::size_t i = 0; i < index.qc_index.size(); ++i) {
    if (index.qc_index[i] != 0) {
      bytes[{static_cast<std::int64_t>(i) / index.block_bytes,
             static_cast<std::int64_t>(i) % index.block_bytes}] = index.qc_index[i];
    }
  }
  return bytes;
}

void record(MaxIndex& index, std::int64_t k, const std::vector<graph_enum_t>& members) {
  korvex::record_qc(index, k, members);
}

std::int64_t container_of(const MaxIndex& index, const std::vector<graph_enum_t>& tested) {
  return korvex::find_container(index, index.maxlevel, 0, tested.back(), tested);
}

TEST(MaxIndex, StartsEmptyWithItsDeltaValues) {
  MaxIndex korvex_index;
  korvex::init_max_index(korvex_index, 3, 10);
  EXPECT_EQ(korvex_index.delta, (std::vector<std::uint64_t>{1, 9, 73, 585, 4681}));
  EXPECT_EQ(korvex_index.qc_index.size(), 5850U);
  EXPECT_TRUE(nonzero_bytes(korvex_index).empty());

  MaxIndex checker_index;
  korvex::init_max_index(checker_index, 2, 7);
  EXPECT_EQ(checker_index.delta, (std::vector<std::uint64_t>{1, 9, 73, 585}));
  EXPECT_EQ(checker_index.qc_index.size(), 73U * 7);
}

TEST(MaxIndex, BlockNumbersOfTopLevelThree) {
  MaxIndex index;
  korvex::init_max_index(index, 3, 1);
  const std::tuple<int, std::int64_t, std::int64_t> cases[] = {
      {3, 0, 584}, {2, 0, 72},  {2, 1, 145}, {2, 2, 218}, {2, 3, 291}, {2, 4, 364},   {2, 5, 437},
      {2, 6, 510}, {2, 7, 583}, {1, 0, 8},   {1, 1, 17},  {1, 7, 71},  {1, 8, 81},    {1, 63, 582},
      {0, 0, 0},   {0, 7, 7},   {0, 8, 9},   {0, 63, 70}, {0, 64, 73}, {0, 511, 581},
  };
  for (const auto& [level, word, block] : cases) {
    EXPECT_EQ(korvex::max_index(index, level, word), block)
        << "node (" << level << ", " << word << ")";
  }
  for (std::int64_t w = 1; w < 7; ++w) {
    EXPECT_EQ(korvex::max_index(index, 0, w), w) << "node (0, " << w << ")";
  }
}

TEST(MaxIndex, RecordingSetsOneBitPerLevelInTheNodesAboveTheNumber) {
  // Vertices 1 and 3 form each recorded quasi-clique; the bytes of 0, 2 and 4 stay zero.
  const std::vector<graph_enum_t> members = {3, 1};
  struct Case {
    std::int64_t k;
    std::vector<std::pair<std::int64_t, int>> block_bits;  // (block, bit) per level
  };
  const Case cases[] = {
      {0, {{0, 0}, {8, 0}, {72, 0}, {584, 0}}},
      {9, {{1, 1}, {8, 1}, {72, 0}, {584, 0}}},
      {4095, {{581, 7}, {582, 7}, {583, 7}, {584, 7}}},
  };
  for (const Case& c : cases) {
    MaxIndex index;
    korvex::init_max_index(index, 3, 5);
    record(index, c.k, members);
    Bytes expected;
    for (const auto& [block, bit] : c.block_bits) {
      for (const graph_enum_t u : members) {
        expected[{block, u}] = 1 << bit;
      }
    }
    EXPECT_EQ(nonzero_bytes(index), expected) << "quasi-clique " << c.k;
    EXPECT_EQ(index.maxlevel, 3) << "quasi-clique " << c.k;
  }
}

TEST(MaxIndex, NumberBeyondTheTopNodeGrowsTheTreeFirst) {
  MaxIndex index;
  korvex::init_max_index(index, 3, 5);
  record(index, 0, {0, 2});
  record(index, 4095, {2, 4});
  const Bytes before = nonzero_bytes(index);
  record(index, 4096, {1, 2});

  EXPECT_EQ(index.maxlevel, 4);
  EXPECT_EQ(index.delta, (std::vector<std::uint64_t>{1, 9, 73, 585, 4681, 37449}));
  EXPECT_EQ(index.qc_index.size(), 4681U * 5);
  Bytes expected = before;  // the old tree stays where it was
  for (const std::int64_t block : {585, 593, 657, 1169}) {
    expected[{block, 1}] = 1;
    expected[{block, 2}] = 1;
  }
  // The new top node: bit 0 for every vertex of the old tree, bit 1 for quasi-clique 4096.
  expected[{4680, 0}] = 1;
  expected[{4680, 1}] = 2;
  expected[{4680, 2}] = 3;
  expected[{4680, 4}] = 1;
  EXPECT_EQ(nonzero_bytes(index), expected);
}

TEST(MaxIndex, SecondGrowthAtNumber32768) {
  MaxIndex index;
  korvex::init_max_index(index, 3, 2);
  for (std::int64_t k = 0; k < 32768; ++k) {
    record(index, k, {static_cast<graph_enum_t>(k % 2)});
    ASSERT_EQ(index.maxlevel, k < 4096 ? 3 : 4) << "after quasi-clique " << k;
  }
  record(index, 32768, {1});
  EXPECT_EQ(index.maxlevel, 5);
  EXPECT_EQ(index.qc_index.size(), 37449U * 2);
  EXPECT_EQ(container_of(index, {0}), 0);
  EXPECT_EQ(container_of(index, {1}), 1);
}

// Containment answers before and after growth; vertex 6 is in no quasi-clique.
//   0: {0, 1, 2}   1: {2, 3}   2: {0, 1, 2, 3}   3: {4, 5}   4: {0, 1, 2}
TEST(MaxIndex, FindContainerNamesTheLowestContainer) {
  const std::vector<std::vector<graph_enum_t>> recorded = {
      {0, 1, 2}, {2, 3}, {0, 1, 2, 3}, {4, 5}, {0, 1, 2}};
  struct Case {
    std::vector<graph_enum_t> tested;
    std::int64_t container;
  };
  const Case cases[] = {
      {{1, 0, 2}, 0},                   // equal to the first of several supersets
      {{3, 2}, 1},                      // equal
      {{1, 3}, 2},                      // contained only in the larger one
      {{0, 1, 2, 3}, 2}, {{0, 6}, -1},  // one vertex outside every quasi-clique
      {{2, 4}, -1},  // each vertex recorded, never together: no level-0 bit survives
      {{5}, 3},
  };
  MaxIndex index;
  korvex::init_max_index(index, 3, 7);
  for (std::size_t k = 0; k < recorded.size(); ++k) {
    record(index, static_cast<std::int64_t>(k), recorded[k]);
  }
  for (const Case& c : cases) {
    EXPECT_EQ(container_of(index, c.tested), c.container)
        << "tested set of " << c.tested.size() << " starting " << c.tested.front();
  }
  // Growth keeps every answer, and a later quasi-clique is found above the old tree.
  record(index, 4096, {2, 4, 6});
  EXPECT_EQ(index.maxlevel, 4);
  for (const Case& c : cases) {
    const std::int64_t expected =
        c.container >= 0 ? c.container : (c.tested == std::vector<graph_enum_t>{2, 4} ? 4096 : -1);
    EXPECT_EQ(container_of(index, c.tested), expected)
        << "after growth, tested set starting " << c.tested.front();
  }
  EXPECT_EQ(container_of(index, {6}), 4096);
}

TEST(MaxIndex, AllocationFailuresAreReportedInTheSystemForm) {
  MaxIndex index;
  try {
    korvex::init_max_index(index, 3, std::int64_t{1} << 50);
    FAIL() << "an index of 585 petabytes cannot be had";
  } catch (const common::Failure& f) {
    EXPECT_EQ(f.message(),
              "Error allocating quasi-clique maximality index: Cannot allocate memory\n");
    EXPECT_EQ(f.status(), 1);
  }
}

#if !defined(__SANITIZE_ADDRESS__)
// Limits the address space to what the process holds now and 256 MB more.
void limit_address_space() {
  long pages = 0;
  if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld", &pages) != 1) {
      pages = 0;
    }
    std::fclose(statm);
  }
  const auto page_size = static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
  const rlimit limit{static_cast<rlim_t>(pages) * page_size + (rlim_t{256} << 20), RLIM_INFINITY};
  setrlimit(RLIMIT_AS, &limit);
}

// Records quasi-clique 4096 in an index of 585 MB (untouched) whose 4.6 GB successor lies
// beyond the address-space limit, and ends with the failure's text and status.
void grow_beyond_the_limit() {
  MaxIndex index;
  korvex::init_max_index(index, 3, std::int64_t{1} << 20);
  limit_address_space();
  try {
    korvex::record_qc(index, 4096, std::vector<graph_enum_t>{0});
  } catch (const common::Failure& f) {
    std::fputs(f.message().c_str(), stderr);
    std::exit(f.status());
  }
  std::exit(0);
}

// The sanitizers reserve address space of their own, so this runs only in the plain build.
TEST(MaxIndexDeathTest, FailedGrowthIsReportedInTheSystemForm) {
  EXPECT_EXIT(grow_beyond_the_limit(), testing::ExitedWithCode(1),
              "^Error enlarging quasi-clique maximality index: Cannot allocate memory\n$");
}
#endif

}  // namespace
