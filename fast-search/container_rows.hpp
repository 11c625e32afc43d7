// Containers as bit rows: row r holds bit j when container j holds the vertex of row r, so that
// whether some container holds every vertex of a set is the AND of the set's rows. A summary per
// row (bit w % 64 of its word w / 64 set when word w of the row is not zero) lets a test read only
// the words where every tested row has a bit. Rows are numbered by the caller; the record keeps
// its memory from use to use.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <vector>

#include "fast-search/bit_words.hpp"

namespace fast {

struct ContainerRows {
  std::vector<std::uint64_t> words;      // word w of row r at words[r * row_words + w]
  std::vector<std::uint64_t> summaries;  // summary s of row r at summaries[r * summary_words + s]
  std::size_t row_words = 0;
  std::size_t summary_words = 0;
  std::int64_t bits = 0;  // containers recorded
};

// Makes rows count empty rows with room for capacity containers. Returns false when that would
// take more than max_bytes or the memory cannot be had; rows is then unusable until the next
// reset.
[[nodiscard]] inline bool reset_rows(ContainerRows& rows, std::size_t count, std::int64_t capacity,
                                     std::size_t max_bytes) {
  const auto row_words = static_cast<std::size_t>(words_for(capacity));
  const auto summary_words =
      static_cast<std::size_t>(words_for(static_cast<std::int64_t>(row_words)));
  if (count != 0 && row_words + summary_words > max_bytes / sizeof(std::uint64_t) / count) {
    return false;
  }
  try {
    if (rows.words.size() < count * row_words) {
      rows.words.resize(count * row_words);
    }
    if (rows.summaries.size() < count * summary_words) {
      rows.summaries.resize(count * summary_words);
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  rows.row_words = row_words;
  rows.summary_words = summary_words;
  rows.bits = 0;
  std::fill_n(rows.words.begin(), count * row_words, std::uint64_t{0});
  std::fill_n(rows.summaries.begin(), count * summary_words, std::uint64_t{0});
  return true;
}

// Sets bit of row r.
inline void set_row_bit(ContainerRows& rows, std::size_t r, std::int64_t bit) {
  const auto word = static_cast<std::size_t>(bit >> word_shift);
  rows.words[r * rows.row_words + word] |= std::uint64_t{1} << (bit & word_mask);
  rows.summaries[r * rows.summary_words + (word >> word_shift)] |= std::uint64_t{1}
                                                                   << (word & word_mask);
}

// Sets the summaries of the first count rows from their words (after bits were set in the words
// alone).
inline void summarise_rows(ContainerRows& rows, std::size_t count) {
  const auto used = static_cast<std::size_t>(words_for(rows.bits));
  for (std::size_t r = 0; r < count; ++r) {
    const std::uint64_t* const words = rows.words.data() + r * rows.row_words;
    std::uint64_t* const summary = rows.summaries.data() + r * rows.summary_words;
    for (std::size_t w = 0; w < used; ++w) {
      summary[w >> word_shift] |= static_cast<std::uint64_t>(words[w] != 0) << (w & word_mask);
    }
  }
}

// Whether some recorded container has a bit in every row of tested (not empty).
[[nodiscard]] inline bool rows_hold(const ContainerRows& rows,
                                    std::span<const std::uint32_t> tested) {
  const std::uint64_t* const words = rows.words.data();
  const std::uint64_t* const summaries = rows.summaries.data();
  const std::size_t row_words = rows.row_words;
  const std::size_t summary_words = rows.summary_words;
  const auto used = static_cast<std::size_t>(words_for(rows.bits));
  for (std::size_t s = 0; s * word_bits < used; ++s) {
    std::uint64_t candidates = summaries[tested[0] * summary_words + s];
    for (std::size_t i = 1; i < tested.size() && candidates != 0; ++i) {
      candidates &= summaries[tested[i] * summary_words + s];
    }
    for (; candidates != 0; candidates &= candidates - 1) {
      const std::size_t w = s * word_bits + static_cast<std::size_t>(std::countr_zero(candidates));
      std::uint64_t common = words[tested[0] * row_words + w];
      for (std::size_t i = 1; i < tested.size() && common != 0; ++i) {
        common &= words[tested[i] * row_words + w];
      }
      if (common != 0) {
        return true;
      }
    }
  }
  return false;
}

// Whether some recorded container holds the set members, whose first member is the seed that
// every container holds: the rows (row(u)) of the others are tested; the seed alone is held by
// any container. tested is scratch.
template <class Row>
[[nodiscard]] bool rows_hold_seed_set(const ContainerRows& rows,
                                      std::span<const std::int32_t> members, Row&& row,
                                      std::vector<std::uint32_t>& tested) {
  if (members.size() == 1) {
    return rows.bits > 0;
  }
  tested.clear();
  for (const std::int32_t u : members.subspan(1)) {
    tested.push_back(row(u));
  }
  return rows_hold(rows, tested);
}

}  // namespace fast
