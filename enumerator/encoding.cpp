// The classic search's counters and seed records as words, by the list of encoding.hpp.
#include "enumerator/encoding.hpp"

#include <cassert>

namespace korvex {
namespace {

// The words of a seed record after its counters.
constexpr std::size_t prep_cycles_at = counter_words;
constexpr std::size_t complete_at = prep_cycles_at + 1;
static_assert(complete_at + 1 == seed_record_words);

}  // namespace

void append_counters(const Counters& counters, std::vector<std::int64_t>& words) {
  common::append_fields(counters, counter_fields, words);
}

Counters decode_counters(std::span<const std::int64_t> words) {
  return common::read_fields(words, counter_fields);
}

void add_counters(Counters& total, const Counters& add) {
  common::add_fields(total, add, counter_fields);
}

void encode_seed_record(const SeedRecord& record, std::vector<std::int64_t>& words) {
  words.clear();
  append_counters(record.counters, words);
  words.push_back(record.prep_cycles);
  words.push_back(record.complete ? 1 : 0);
}

SeedRecord decode_seed_record(std::span<const std::int64_t> words) {
  assert(words.size() >= seed_record_words);
  return {.counters = decode_counters(words),
          .prep_cycles = words[prep_cycles_at],
          .complete = words[complete_at] != 0};
}

}  // namespace korvex
