// The classic search's counters and seed records as flat arrays of 64-bit words, as the drivers
// move them between threads and processes without reading them. The counter record is described
// once, as a list of its fields; every encoding and sum here walks that list, and a field added
// to Counters without being listed fails to compile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "common/counter_fields.hpp"
#include "enumerator/search_state.hpp"

namespace korvex {

// Every counter, in the order of the encoding. All of them count a seed's work: a stopped run
// counts what its searches did.
inline constexpr common::CounterFields<Counters, 17> counter_fields{
    &Counters::enumcount, &Counters::addcount, &Counters::remcount, &Counters::dvcand,
    &Counters::dvbound,   &Counters::cdvcand,  &Counters::ecount,   &Counters::ebound,
    &Counters::cecand,    &Counters::gvcand,   &Counters::gvbound,  &Counters::cgvcand,
    &Counters::mvcand,    &Counters::mvbound,  &Counters::cmvcand,  &Counters::d2cand,
    &Counters::lowdegcand};
static_assert(common::lists_every_field(counter_fields),
              "every field of korvex::Counters is listed once in counter_fields");

// The words of an encoded Counters.
inline constexpr std::size_t counter_words = counter_fields.size();

// Appends counter_words words to words.
void append_counters(const Counters& counters, std::vector<std::int64_t>& words);
// The counters whose words start words (at least counter_words of them).
[[nodiscard]] Counters decode_counters(std::span<const std::int64_t> words);
// Adds every counter of add to total's.
void add_counters(Counters& total, const Counters& add);

// What the search of one seed (or a part of its sets handed over early) records beside its sets.
struct SeedRecord {
  Counters counters;             // the seed's search's (none for a part)
  std::int64_t prep_cycles = 0;  // the cycles of its seeding (Clock::preptime)
  bool complete = false;         // the search ran to its end (a part: always)
};

// The words of an encoded SeedRecord; a driver may keep words of its own after them.
inline constexpr std::size_t seed_record_words = counter_words + 2;

// Replaces what words held by the seed_record_words words of record.
void encode_seed_record(const SeedRecord& record, std::vector<std::int64_t>& words);
// The record whose words start words (made by encode_seed_record).
[[nodiscard]] SeedRecord decode_seed_record(std::span<const std::int64_t> words);

}  // namespace korvex
