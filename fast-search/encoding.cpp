// The fast search's counters and seed results as words, by the lists of encoding.hpp.
#include "fast-search/encoding.hpp"

#include <cassert>

namespace fast {
namespace {

// The words of a seed's result after its counters.
constexpr std::size_t complete_at = counter_words;
// With five counters, complete is word 5, settled word 6, found_order word 7, and earlier starts
// at word 8; these positions must follow the order in which encode_seed_words pushes.
constexpr std::size_t settled_at = complete_at + 1;
constexpr std::size_t found_order_at = settled_at + 1;
constexpr std::size_t earlier_at = found_order_at + 1;

}  // namespace

void append_counters(const Counters& counters, std::vector<std::int64_t>& words) {
  common::append_fields(counters, counter_fields, words);
}

Counters decode_counters(std::span<const std::int64_t> words) {
  return common::read_fields(words, counter_fields);
}

// Calling this and add_output_counters with the same add counts each field exactly once, as the
// two lists share none.
void add_work_counters(Counters& total, const Counters& add) {
  common::add_fields(total, add, work_counter_fields);
}

void add_output_counters(Counters& total, const Counters& add) {
  common::add_fields(total, add, output_counter_fields);
}

Counters counters_since(const Counters& now, const Counters& before) {
  return common::subtract_fields(now, before, counter_fields);
}

void encode_seed_words(const SeedSets& sets, const Counters& counters,
                       std::vector<std::int64_t>& words) {
  // append_counters only appends, so words left from an earlier seed would shift every fixed
  // position.
  words.clear();
  append_counters(counters, words);
  words.push_back(sets.complete ? 1 : 0);
  words.push_back(sets.settled ? 1 : 0);
  words.push_back(sets.found_order ? 1 : 0);
  // Goes last because its length is not stored: the decoder takes whatever follows the flags.
  words.insert(words.end(), sets.earlier.begin(), sets.earlier.end());
}

void decode_seed_words(std::span<const std::int64_t> words, SeedSets& sets) {
  assert(words.size() >= earlier_at);
  sets.counters = decode_counters(words);
  sets.complete = words[complete_at] != 0;
  sets.settled = words[settled_at] != 0;
  sets.found_order = words[found_order_at] != 0;
  if (sets.complete) {
    // Ten words give two entries, words 8 and 9; each narrows back to the byte it came from
    // without loss.
    sets.earlier.assign(words.begin() + earlier_at, words.end());
  }
}

bool seed_words_complete(std::span<const std::int64_t> words) {
  // Needs only the first six words, so the flag can be read without decoding the rest.
  assert(words.size() > complete_at);
  return words[complete_at] != 0;
}

}  // namespace fast
