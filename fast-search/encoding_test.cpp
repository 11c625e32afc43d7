// The fast search's words for threads and processes: counters and seed results come back as
// they went, and the sums keep work and output counters apart.
#include "fast-search/encoding.hpp"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace fast {
namespace {

// Counters whose every field holds a value of its own, past 32 bits.
Counters distinct_counters(std::int64_t base) {
  std::vector<std::int64_t> words(counter_words);
  for (std::size_t k = 0; k < words.size(); ++k) {
    words[k] = base + static_cast<std::int64_t>(k) * ((std::int64_t{1} << 33) + 7);
  }
  return decode_counters(words);
}

void expect_same(const Counters& a, const Counters& b, const std::string& label) {
  EXPECT_EQ(common::first_differing_field(a, b, counter_fields), counter_words) << label;
}

// The record a driver keeps a seed's result in, as the parallel driver's item result has it.
struct Record {
  std::vector<vertex_t> vertices;
  std::vector<std::uint64_t> ends;
  std::vector<std::int64_t> counters;
  std::vector<vertex_t> row_vertices;
  std::vector<std::uint64_t> rows;
};

TEST(FastEncoding, CountersComeBackAsTheyWent) {
  const Counters counters = distinct_counters(-3);
  std::vector<std::int64_t> words{42};  // appended after what is there
  append_counters(counters, words);
  ASSERT_EQ(words.size(), 1 + counter_words);
  expect_same(decode_counters(std::span(words).subspan(1)), counters, "decoded");
}

TEST(FastEncoding, SumsKeepWorkAndOutputApart) {
  const Counters add = distinct_counters(5);
  Counters work;
  add_work_counters(work, add);
  Counters output;
  add_output_counters(output, add);
  // Every field is counted by exactly one of the two sums.
  for (const auto field : counter_fields) {
    EXPECT_EQ(work.*field + output.*field, add.*field);
    EXPECT_TRUE(work.*field == 0 || output.*field == 0);
  }
  EXPECT_EQ(output.written, add.written);
  EXPECT_EQ(work.written, 0);
  EXPECT_EQ(work.nodes, add.nodes);
  Counters both = work;
  add_output_counters(both, add);
  expect_same(counters_since(both, work), output, "since");
}

TEST(FastEncoding, SeedResultsComeBackAsTheyWent) {
  struct Case {
    const char* name;
    bool complete, settled, found_order;
  };
  const Case cases[] = {{"settled", true, true, false},
                        {"in the order found", true, false, true},
                        {"neither", true, false, false},
                        {"stopped", false, false, false}};
  for (const Case& c : cases) {
    SeedSets sets;
    sets.seed = 4;
    sets.members = {4, 1, 2, 4, 7};
    sets.ends = {3, 5};
    sets.earlier = {found_order_index, found_order_earlier};
    sets.row_vertices = {1, 2, 4, 7};
    sets.rows = {1, 1, 3, 2};
    sets.complete = c.complete;
    sets.settled = c.settled;
    sets.found_order = c.found_order;
    const Counters counters = distinct_counters(11);
    Record record;
    record.counters = {9, 9, 9};  // replaced
    encode_seed_result(sets, counters, record);
    EXPECT_TRUE(seed_words_complete(record.counters) == c.complete) << c.name;

    SeedSets back;
    back.seed = 8;
    back.members = {99};
    decode_seed_result(record, back);
    expect_same(back.counters, counters, c.name);
    EXPECT_EQ(back.complete, c.complete) << c.name;
    EXPECT_EQ(back.settled, c.settled) << c.name;
    EXPECT_EQ(back.found_order, c.found_order) << c.name;
    EXPECT_EQ(back.seed, 8) << c.name;
    if (!c.complete) {
      // A stopped seed's sets are never committed: they are not read.
      EXPECT_EQ(back.members, std::vector<vertex_t>{99}) << c.name;
      continue;
    }
    EXPECT_EQ(back.members, sets.members) << c.name;
    EXPECT_EQ(back.ends, sets.ends) << c.name;
    EXPECT_EQ(back.earlier, sets.earlier) << c.name;
    EXPECT_EQ(back.row_vertices, sets.row_vertices) << c.name;
    EXPECT_EQ(back.rows, sets.rows) << c.name;
  }
}

}  // namespace
}  // namespace fast
