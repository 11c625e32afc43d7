// The working memory of one search thread: the marks of the subproblem's vertices among the
// prepared graph's, the local graph of the subproblem as bit rows over its positions, and the
// frames of the branch recursion. Internal to the fast search.
#pragma once

#include <bit>
#include <cstdint>
#include <span>
#include <vector>

#include "fast_search.hpp"
#include "seed_family.hpp"

namespace fast {

using word_t = std::uint64_t;

// The most bytes of the rows that settle one seed's sets on a search thread; a seed that needs
// more is settled by the commit.
constexpr std::size_t settle_row_bytes = std::size_t{16} << 20;

struct WorkspaceData {
  // Per vertex of the prepared graph, -1 outside the current subproblem (restored after each
  // seed).
  std::vector<std::int32_t> local;
  std::vector<std::int32_t> paths;  // per vertex: two-hop paths from the seed (kept at 0)
  // Per position while peeling: neighbours inside the subproblem (-1: removed), and neighbours
  // shared with the seed.
  std::vector<std::int32_t> degree_in;
  std::vector<std::int32_t> common_in;
  std::vector<vertex_t> touched;  // vertices whose local entry is set
  std::vector<vertex_t> queue;

  // The subproblem: local position -> vertex, the seed at position 0.
  std::vector<vertex_t> vertex;
  std::int32_t size = 0;                // positions
  std::int32_t words = 0;               // words of one bit row
  std::vector<word_t> rows;             // size x words: row p holds the neighbours of position p
  std::vector<word_t> query_mask;       // query positions
  std::vector<word_t> all_mask;         // every position
  std::vector<word_t> eligible_mask;    // positions a found set may hold: no earlier seed
  std::vector<word_t> frames;           // per depth: members, candidates, scratch (3 x words)
  std::vector<word_t> union_mask;       // members and candidates of the current node
  std::vector<word_t> extension;        // scratch of the maximality test
  std::int32_t eligible_words = 0;      // words holding the eligible positions, which come first
  std::vector<std::int32_t> degree;     // per depth x position: neighbours in union_mask
  std::vector<std::int32_t> histogram;  // per member degree: candidates, in sum_bound
  std::vector<std::int32_t> member_degree;  // per depth x position: neighbours among members
  std::vector<vertex_t> found;              // scratch: one found set as vertex numbers
  SettleScratch settle;                     // the rows that settle a seed's sets
  SeedFamily family;                        // the maximality test inside the seed
  std::vector<std::uint8_t> held;           // scratch: per buffered set, its Holders

  [[nodiscard]] word_t* row(std::int32_t p) {
    return rows.data() + static_cast<std::size_t>(p) * static_cast<std::size_t>(words);
  }
  [[nodiscard]] word_t* frame(std::int32_t depth, std::int32_t part) {
    return frames.data() + (static_cast<std::size_t>(depth) * 3 + static_cast<std::size_t>(part)) *
                               static_cast<std::size_t>(words);
  }
};

// Bit helpers over rows of `words` words.
[[nodiscard]] inline bool test_bit(const word_t* bits, std::int32_t p) {
  return ((bits[p >> 6] >> (p & 63)) & 1U) != 0;
}
inline void set_bit(word_t* bits, std::int32_t p) { bits[p >> 6] |= word_t{1} << (p & 63); }
inline void clear_bit(word_t* bits, std::int32_t p) { bits[p >> 6] &= ~(word_t{1} << (p & 63)); }

[[nodiscard]] inline std::int32_t count_bits(const word_t* bits, std::int32_t words) {
  std::int32_t total = 0;
  for (std::int32_t i = 0; i < words; ++i) {
    total += std::popcount(bits[i]);
  }
  return total;
}
[[nodiscard]] inline std::int32_t count_common(const word_t* a, const word_t* b,
                                               std::int32_t words) {
  std::int32_t total = 0;
  for (std::int32_t i = 0; i < words; ++i) {
    total += std::popcount(a[i] & b[i]);
  }
  return total;
}

// Calls visit(p) for every set bit p of bits, in increasing order; visit may clear bits of
// words already passed.
template <class Visit>
inline void for_each_bit(const word_t* bits, std::int32_t words, Visit&& visit) {
  for (std::int32_t i = 0; i < words; ++i) {
    for (word_t w = bits[i]; w != 0; w &= w - 1) {
      visit(static_cast<std::int32_t>(i * 64 + std::countr_zero(w)));
    }
  }
}

// Sets up the subproblem of seeds[seed_index] in data: collects the seed's two-hop vertices,
// peels those that cannot share a quasi-clique of the minimum size with the seed, and builds
// the local bit rows, marking the positions that are no earlier seed as eligible. Returns false
// when no set of the seed can exist.
[[nodiscard]] bool build_subproblem(const PreparedGraph& prepared, std::size_t seed_index,
                                    WorkspaceData& data, Counters& counters);

}  // namespace fast
