// A record of 64-bit counters described once as a list of its fields, so that its encodings,
// sums and differences walk that list instead of naming each field again. Each search keeps such
// a list beside its counter record, with a static_assert (lists_every_field) that fails when a
// field is added to the record without being listed.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace common {

template <class Record, std::size_t N>
using CounterFields = std::array<std::int64_t Record::*, N>;

// Whether fields names every field of Record once: Record is made of N 64-bit counters and no
// field is listed twice. Meant for a static_assert beside the list.
template <class Record, std::size_t N>
[[nodiscard]] constexpr bool lists_every_field(const CounterFields<Record, N>& fields) {
  if (sizeof(Record) != N * sizeof(std::int64_t)) {
    return false;
  }
  for (std::size_t i = 0; i < N; ++i) {
    for (std::size_t j = i + 1; j < N; ++j) {
      if (fields[i] == fields[j]) {
        return false;
      }
    }
  }
  return true;
}

// The fields of a, then those of b: one list of two kinds of counters.
template <class Record, std::size_t N, std::size_t M>
[[nodiscard]] constexpr CounterFields<Record, N + M> join_fields(
    const CounterFields<Record, N>& a, const CounterFields<Record, M>& b) {
  CounterFields<Record, N + M> joined{};
  for (std::size_t k = 0; k < N; ++k) {
    joined[k] = a[k];
  }
  for (std::size_t k = 0; k < M; ++k) {
    joined[N + k] = b[k];
  }
  return joined;
}

// Appends the listed fields of record to words, in the list's order.
template <class Record, std::size_t N>
void append_fields(const Record& record, const CounterFields<Record, N>& fields,
                   std::vector<std::int64_t>& words) {
  for (const auto field : fields) {
    words.push_back(record.*field);
  }
}

// The record whose listed fields are the first N words (the others as Record{} has them).
template <class Record, std::size_t N>
[[nodiscard]] Record read_fields(std::span<const std::int64_t> words,
                                 const CounterFields<Record, N>& fields) {
  assert(words.size() >= N);
  Record record{};
  for (std::size_t k = 0; k < N; ++k) {
    record.*fields[k] = words[k];
  }
  return record;
}

// total.f += add.f for every listed field f.
template <class Record, std::size_t N>
void add_fields(Record& total, const Record& add, const CounterFields<Record, N>& fields) {
  for (const auto field : fields) {
    total.*field += add.*field;
  }
}

// The position in fields of the first field whose values in a and b differ; N when none does.
template <class Record, std::size_t N>
[[nodiscard]] std::size_t first_differing_field(const Record& a, const Record& b,
                                                const CounterFields<Record, N>& fields) {
  std::size_t k = 0;
  while (k < N && a.*fields[k] == b.*fields[k]) {
    ++k;
  }
  return k;
}

// a.f - b.f for every listed field f; the other fields as in a.
template <class Record, std::size_t N>
[[nodiscard]] Record subtract_fields(const Record& a, const Record& b,
                                     const CounterFields<Record, N>& fields) {
  Record result = a;
  for (const auto field : fields) {
    result.*field -= b.*field;
  }
  return result;
}

}  // namespace common
