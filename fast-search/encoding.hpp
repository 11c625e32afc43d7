// The fast search's counters and seed results as flat arrays of 64-bit words, as the drivers
// move them between threads and processes without reading them. The counter record is described
// once, as lists of its fields; every encoding, sum and difference here walks those lists, and a
// field added to Counters without being listed fails to compile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "common/counter_fields.hpp"
#include "fast-search/fast_search.hpp"

namespace fast {

// The counters of a seed's work: counted whether or not its sets are written (a stopped run
// counts the work its searches did).
inline constexpr common::CounterFields<Counters, 4> work_counter_fields{
    &Counters::seeds, &Counters::nodes, &Counters::candidates, &Counters::found};
// The counters of the output: counted for the sets written only.
inline constexpr common::CounterFields<Counters, 1> output_counter_fields{&Counters::written};
// Every counter, in the order of the encoding.
inline constexpr auto counter_fields =
    common::join_fields(work_counter_fields, output_counter_fields);
static_assert(common::lists_every_field(counter_fields),
              "every field of fast::Counters is a work or an output counter");

// The words of an encoded Counters.
inline constexpr std::size_t counter_words = counter_fields.size();

// Appends counter_words words to words.
void append_counters(const Counters& counters, std::vector<std::int64_t>& words);
// The counters whose words start words (at least counter_words of them).
[[nodiscard]] Counters decode_counters(std::span<const std::int64_t> words);
// Adds add's work counters to total's (the output counters stay).
void add_work_counters(Counters& total, const Counters& add);
// Adds add's output counters to total's (the work counters stay).
void add_output_counters(Counters& total, const Counters& add);
// Every counter of now less before's: the work done between the two.
[[nodiscard]] Counters counters_since(const Counters& now, const Counters& before);

// A seed's result (or a part of it) as words: counters (counted for the seed's work, not sets'
// counters), then sets' flags complete, settled and found_order, then sets.earlier, one word a
// set. Replaces what words held.
void encode_seed_words(const SeedSets& sets, const Counters& counters,
                       std::vector<std::int64_t>& words);
// The inverse of encode_seed_words into sets: counters, complete, settled, found_order and, for
// a complete seed, earlier; the members, ends and rows are not touched. Requires words made by
// encode_seed_words.
void decode_seed_words(std::span<const std::int64_t> words, SeedSets& sets);
// Whether the seed of the words made by encode_seed_words ran to its end.
[[nodiscard]] bool seed_words_complete(std::span<const std::int64_t> words);

// A seed's whole result into a driver's record (any record with the vectors vertices and
// row_vertices of vertex_t, ends and rows of std::uint64_t, and counters of std::int64_t, which
// holds the words): the sets as they are, the rest as encode_seed_words. Replaces what it held.
template <class Result>
void encode_seed_result(const SeedSets& sets, const Counters& counters, Result& result) {
  result.vertices.assign(sets.members.begin(), sets.members.end());
  result.ends.assign(sets.ends.begin(), sets.ends.end());
  result.row_vertices.assign(sets.row_vertices.begin(), sets.row_vertices.end());
  result.rows.assign(sets.rows.begin(), sets.rows.end());
  encode_seed_words(sets, counters, result.counters);
}

// The inverse of encode_seed_result: the words as decode_seed_words reads them, and the sets only
// when the seed is complete (a stopped seed's sets are never committed). sets.seed stays.
template <class Result>
void decode_seed_result(const Result& result, SeedSets& sets) {
  decode_seed_words(result.counters, sets);
  if (!sets.complete) {
    return;
  }
  sets.members.assign(result.vertices.begin(), result.vertices.end());
  sets.ends.assign(result.ends.begin(), result.ends.end());
  sets.row_vertices.assign(result.row_vertices.begin(), result.row_vertices.end());
  sets.rows.assign(result.rows.begin(), result.rows.end());
}

}  // namespace fast
