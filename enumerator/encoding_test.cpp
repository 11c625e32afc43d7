// The classic search's words for threads and processes: counters and seed records come back as
// they went, and a sum adds every counter.
#include "enumerator/encoding.hpp"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace korvex {
namespace {

// Counters whose every field holds a value of its own, past 32 bits: field k holds base + k 2^35.
Counters distinct_counters(std::int64_t base) {
  Counters counters;
  for (std::size_t k = 0; k < counter_words; ++k) {
    counters.*counter_fields[k] = base + (static_cast<std::int64_t>(k) << 35);
  }
  return counters;
}

// The first field (by the list) where a and b differ is named.
void expect_same(const Counters& a, const Counters& b, const std::string& label) {
  EXPECT_EQ(common::first_differing_field(a, b, counter_fields), counter_words) << label;
}

TEST(ClassicEncoding, CountersComeBackAsTheyWentAndAddUp) {
  const Counters counters = distinct_counters(-3);
  std::vector<std::int64_t> words{42};  // appended after what is there
  append_counters(counters, words);
  ASSERT_EQ(words.size(), 1 + counter_words);
  expect_same(decode_counters(std::span(words).subspan(1)), counters, "decoded");

  Counters total = distinct_counters(1);
  add_counters(total, counters);
  for (const auto field : counter_fields) {
    EXPECT_EQ(total.*field, distinct_counters(1).*field + counters.*field);
  }
}

TEST(ClassicEncoding, SeedRecordsComeBackAsTheyWent) {
  const SeedRecord records[] = {
      {.counters = distinct_counters(7), .prep_cycles = std::int64_t{1} << 40, .complete = true},
      {.counters = distinct_counters(0), .prep_cycles = 3, .complete = false},
      {.counters = {}, .prep_cycles = 0, .complete = true}};
  for (std::size_t k = 0; k < std::size(records); ++k) {
    const std::string label = "record " + std::to_string(k);
    std::vector<std::int64_t> words{9, 9};  // replaced
    encode_seed_record(records[k], words);
    ASSERT_EQ(words.size(), seed_record_words) << label;
    words.push_back(-1);  // a driver's own word after the record is not read
    const SeedRecord back = decode_seed_record(words);
    expect_same(back.counters, records[k].counters, label);
    EXPECT_EQ(back.prep_cycles, records[k].prep_cycles) << label;
    EXPECT_EQ(back.complete, records[k].complete) << label;
  }
}

}  // namespace
}  // namespace korvex
