// The working memory of one search thread: the marks of the subproblem's vertices among the
// prepared graph's, the local graph of the subproblem as bit rows over its positions, and the
// frames of the branch recursion. Internal to the fast search.
#pragma once

#include <bit>
#include <cstdint>
#include <span>
#include <vector>

#include "fast-search/bit_words.hpp"
#include "fast-search/fast_search.hpp"
#include "fast-search/seed_family.hpp"

namespace fast {

// The most bytes of the rows that settle one seed's sets on a search thread; a seed that needs
// more is settled by the commit.
constexpr std::size_t settle_row_bytes = std::size_t{16} << 20;

// The vertices of the prepared graph that one seed's subproblem has seen, each with its state:
// an open-addressing hash table (linear probing, at most half full, doubled when it would be
// more) of the vertices within two hops of the seed, so that a thread holds what its largest
// region needs, never an entry per vertex of the graph, and the lookups of one seed stay in a
// few cache lines.
//
// A slot's value is the vertex's position in the subproblem (>= 0), or, for a vertex outside it,
// -1 - the number of two-hop paths from the seed to it counted so far.
struct LocalTable {
  struct Slot {
    vertex_t vertex;     // -1: empty
    std::int32_t value;  // position, or -1 - paths
  };
  std::vector<Slot> slots;          // the first mask + 1 are the table of the current seed
  std::uint32_t mask = 0;           // slots in use - 1, a power of two less one
  int shift = 32;                   // 32 - log2(slots in use): the hash keeps the high bits
  std::vector<std::uint32_t> used;  // the filled slots, emptied by clear
  std::vector<Slot> moving;         // scratch of grow
  std::uint64_t grown = 0;          // times grown: the slots' indices hold while it stays

  // Readies the empty table for about entries vertices (it grows past them).
  void reset(std::size_t entries) {
    std::size_t capacity = 16;
    int bits = 4;
    while (capacity < 2 * entries) {
      capacity *= 2;
      ++bits;
    }
    use(capacity, bits);
  }
  [[nodiscard]] std::uint32_t home(vertex_t v) const {
    return (static_cast<std::uint32_t>(v) * 0x9E3779B1U) >> shift;
  }
  // The slot of v, filled with value -1 (no position, no path) when v was not there. Inserting
  // may move every slot: a reference to a slot holds until the next insert.
  [[nodiscard]] Slot& insert(vertex_t v) {
    std::uint32_t i = home(v);
    while (slots[i].vertex != v) {
      if (slots[i].vertex < 0) {
        if (2 * (used.size() + 1) > std::size_t{mask} + 1) {
          return insert_grown(v);
        }
        slots[i] = Slot{v, -1};
        used.push_back(i);
        break;
      }
      i = (i + 1) & mask;
    }
    return slots[i];
  }
  [[nodiscard]] std::uint32_t index_of(const Slot& slot) const {
    return static_cast<std::uint32_t>(&slot - slots.data());
  }
  // The position of v in the subproblem, or -1.
  [[nodiscard]] std::int32_t position(vertex_t v) const {
    for (std::uint32_t i = home(v);; i = (i + 1) & mask) {
      const Slot& slot = slots[i];
      if (slot.vertex == v) {
        return slot.value >= 0 ? slot.value : -1;
      }
      if (slot.vertex < 0) {
        return -1;
      }
    }
  }
  // Empties the table (the slots filled since the last clear).
  void clear() {
    for (const std::uint32_t i : used) {
      slots[i] = Slot{-1, -1};
    }
    used.clear();
  }

 private:
  void use(std::size_t capacity, int bits) {
    if (slots.size() < capacity) {
      slots.resize(capacity, Slot{-1, -1});  // the slots past the old ones are all empty
    }
    mask = static_cast<std::uint32_t>(capacity - 1);
    shift = 32 - bits;
  }
  [[gnu::noinline]] Slot& insert_grown(vertex_t v) {
    grow();
    return insert(v);
  }
  // Doubles the slots in use and enters the filled ones again.
  void grow() {
    ++grown;
    moving.clear();
    for (const std::uint32_t i : used) {
      moving.push_back(slots[i]);
    }
    clear();
    use(2 * (std::size_t{mask} + 1), 33 - shift);
    for (const Slot& slot : moving) {
      insert(slot.vertex).value = slot.value;
    }
  }
};

struct WorkspaceData {
  // The vertices of the current subproblem and those it saw, with their positions (emptied after
  // each seed).
  LocalTable local;
  // Per position while peeling: neighbours inside the subproblem (-1: removed), and neighbours
  // shared with the seed.
  std::vector<std::int32_t> degree_in;
  std::vector<std::int32_t> common_in;
  std::vector<vertex_t> queue;
  // While peeling, the neighbours of each position inside the subproblem as positions: those of
  // position i at inner_begin[i] .. inner_begin[i + 1].
  std::vector<std::int32_t> inner;
  std::vector<std::uint32_t> neighbour_slot;  // per entry of the neighbours' lists: its slot
  std::uint64_t neighbour_grown = 0;          // the table's grown when they were found
  std::vector<std::size_t> inner_begin;
  std::vector<std::int32_t> renumber;  // per position before build_rows: after, or -1
  std::vector<vertex_t> next_vertex;   // the vertices in their positions after build_rows
  std::vector<std::int32_t> identity;  // 0 .. size - 1: the rows of positions, for the settle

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
  return ((bits[p >> word_shift] >> (p & word_mask)) & 1U) != 0;
}
inline void set_bit(word_t* bits, std::int32_t p) {
  bits[p >> word_shift] |= word_t{1} << (p & word_mask);
}
inline void clear_bit(word_t* bits, std::int32_t p) {
  bits[p >> word_shift] &= ~(word_t{1} << (p & word_mask));
}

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
      visit(static_cast<std::int32_t>(i * word_bits + std::countr_zero(w)));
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
