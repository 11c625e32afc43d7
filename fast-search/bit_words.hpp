// The word of every bit row of the fast search (the local graph's rows and frames, the container
// rows): bit b of a row is bit b % word_bits of word b / word_bits.
#pragma once

#include <cstdint>
#include <limits>

namespace fast {

using word_t = std::uint64_t;

constexpr int word_bits = std::numeric_limits<word_t>::digits;
// For b >= 0: b >> word_shift is b / word_bits, and b & word_mask is b % word_bits.
constexpr int word_shift = 6;
constexpr int word_mask = word_bits - 1;
static_assert(1 << word_shift == word_bits);

// The words that hold bits bits.
[[nodiscard]] constexpr std::int64_t words_for(std::int64_t bits) {
  return (bits + word_bits - 1) / word_bits;
}

}  // namespace fast
