// The containment index: a family of recorded vertex sets, numbered 0, 1, ... in the order they
// are recorded, that answers whether (and which lowest-numbered) recorded set holds every vertex
// of a tested set. korvex keeps the quasi-cliques it has written in one to cut branches whose
// vertices are already covered; tarnic keeps every line of a clique file in one.
//
// Storage is an inverted list per vertex that appears in some set: the sets that hold it, as
// increasing blocks of 32 set numbers with one bit per set, so that one AND tests 32 sets at
// once where a vertex's sets lie close together (as those written from one seed do). Vertices
// are found through an open-addressing hash table, so a vertex that is in no set costs nothing
// and vertex numbers may be as large as 2147483647. Memory is O(total size of the recorded sets):
// at most 8 bytes per vertex of a set.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "common/zeroed_array.hpp"

namespace containment {

using vertex_t = std::int32_t;

// Set numbers per block of a list.
inline constexpr int block_sets = 32;
// The most sets one index records: block numbers are kept in 32 bits.
inline constexpr std::int64_t max_sets = (std::int64_t{1} << 32) * block_sets;

// Sets block * 32 + b for every set bit b of bits.
struct Block {
  std::uint32_t block = 0;
  std::uint32_t bits = 0;
};

// The inverted list of one vertex: the sets that hold it, in blocks of strictly increasing
// number, none of them without a bit.
struct List {
  vertex_t vertex = -1;
  std::vector<Block> blocks;
};

// The first block at or after at (and before end, a list's blocks) whose number is >= target,
// or end: doubling steps from at, then a binary search within the last step. Cheap when the
// answer is near.
[[nodiscard]] inline const Block* seek_block(const Block* at, const Block* end,
                                             std::uint32_t target) noexcept {
  if (at == end || at->block >= target) {
    return at;
  }
  // Near targets are the common case: a short scan costs one mispredicted branch, where doubling
  // steps and a binary search cost several.
  constexpr std::ptrdiff_t linear_scan = 8;  // blocks read one by one before the doubling steps
  const Block* const scan_end = end - at > linear_scan ? at + linear_scan : end;
  for (++at; at != scan_end; ++at) {
    if (at->block >= target) {
      return at;
    }
  }
  if (at == end) {
    return end;
  }
  --at;
  // Invariant: at->block < target.
  std::ptrdiff_t step = 1;
  while (step < end - at && at[step].block < target) {
    at += step;
    step *= 2;
  }
  const Block* const high = step < end - at ? at + step : end;
  return std::lower_bound(at + 1, high, target, [](const Block& entry, std::uint32_t value) {
    return entry.block < value;
  });
}

// One slot of the vertex table: vertex -1 marks an empty slot; otherwise list is the position
// of the vertex's list in Index::lists.
struct Slot {
  vertex_t vertex = -1;
  std::uint32_t list = 0;
};

// Invariant: lists[0, num_lists) are the lists of distinct vertices. An index over a given
// vertex range finds them through heads (heads[u] is 1 + the position of u's list, 0 when u is
// in no set); an index over every vertex number has no heads and finds them in slots by linear
// probing from their hash, slots having a power-of-two size of at least 2 * num_lists (or none
// while num_lists is 0). Every set in a list is below sets; sizes[k] is the vertex count of set k,
// 255 standing for 255 or more. Lists at and after num_lists are spare records whose capacity
// clear kept for reuse.
struct Index {
  Index() = default;
  Index(const Index&) = delete;
  Index& operator=(const Index&) = delete;
  Index(Index&&) noexcept = default;
  Index& operator=(Index&&) noexcept = default;
  ~Index() = default;

  std::int64_t vertex_limit = 0;  // every vertex number is below this
  std::int64_t sets = 0;          // sets recorded so far
  std::int64_t num_lists = 0;     // vertices in some set
  common::ZeroedArray<std::uint32_t> heads;
  std::vector<Slot> slots;
  std::vector<List> lists;
  std::vector<std::uint8_t> sizes;
  // With heads only, unless the index was made without them: the members of set k are
  // members[starts[k] .. starts[k + 1]), repeats dropped, for the containers that Recent keeps.
  bool keep_members = true;
  std::vector<vertex_t> members;
  std::vector<std::uint64_t> starts;
  std::int64_t generation = 0;  // changes with every init_index and clear
};

// Makes index an empty index over the vertex numbers 0 .. num_vertices - 1 (num_vertices >= 0),
// releasing what it held. Its vertex table is a 4-byte head per vertex, on pages that cost
// memory only once a vertex on them is in a set. Raises common::Failure(1) in the system form
// "Error allocating quasi-clique maximality index" when that table cannot be had. With
// Members::dropped the index keeps no members of its sets (members_of answers none), which
// add_sets_by_rows requires.
enum class Members { kept, dropped };
void init_index(Index& index, vertex_t num_vertices, Members members = Members::kept);

// Makes index an empty index over every vertex number 0 .. 2147483647, its vertex table a hash
// table that grows with the vertices recorded.
void init_index(Index& index);

// Records members (vertex numbers of the index's range, any order; a number given twice counts
// once) as set number num_sets(index) and returns that number. The empty set is a set like any
// other: it holds no vertex, so it is never a container. Raises common::Failure(1) in the system
// form "Error enlarging quasi-clique maximality index" when memory cannot be had or max_sets sets
// are recorded already; the index then holds the sets recorded before, unchanged.
std::int64_t add_set(Index& index, std::span<const vertex_t> members);

// Records a family of sets given as bit rows, at a cost of one list per vertex and one step per
// row word where add_set costs one list per member: set i (0 <= i < ends.size()) holds
// vertices[r] when bit i % 64 of word i / 64 of row r is set, row r being
// rows[r * row_words .. (r + 1) * row_words) with row_words = (ends.size() + 63) / 64; it has
// ends[i] - ends[i - 1] vertices (ends[0] for set 0). Only the sets whose bit of keep (row_words
// words) is set are recorded, as sets base + i, where base is the first multiple of 64 at or
// after num_sets(index); the numbers skipped and those of the sets not kept hold no set, and
// num_sets(index) becomes base + ends.size(). Returns base. Requires an index made with
// Members::dropped, distinct vertices of its range, and sizes that match the rows. Fails as
// add_set does; the index then holds the sets recorded before, unchanged.
std::int64_t add_sets_by_rows(Index& index, std::span<const vertex_t> vertices,
                              std::span<const std::uint64_t> rows,
                              std::span<const std::uint64_t> keep,
                              std::span<const std::int64_t> ends);

// The lowest number of a recorded set, other than skip, that holds every vertex of tested
// (non-empty; vertex numbers of the index's range, any order, repeats allowed), or -1 when
// there is none. Allocates nothing; several threads may query one index at once while no thread
// changes it.
[[nodiscard]] std::int64_t find_container(const Index& index, std::span<const vertex_t> tested,
                                          std::int64_t skip = -1);

// Whether some recorded set holds every vertex of tested (non-empty; distinct vertex numbers of
// the index's range, any order), as for find_container but faster: the count of tested bounds
// the size of a container without a count of its distinct vertices.
[[nodiscard]] bool has_container(const Index& index, std::span<const vertex_t> tested);

// The number of sets recorded since init_index or clear.
[[nodiscard]] std::int64_t num_sets(const Index& index);

// The list of vertex, or nullptr when vertex is in no set.
[[nodiscard]] const List* list_of(const Index& index, vertex_t vertex) noexcept;

// Calls visit(k) with the number k of every set that holds vertex, in increasing order.
// Allocates nothing.
template <class Visit>
void for_each_set_holding(const Index& index, vertex_t vertex, Visit&& visit) {
  if (const List* list = list_of(index, vertex); list != nullptr) {
    for (const Block& entry : list->blocks) {
      for (std::uint32_t bits = entry.bits; bits != 0; bits &= bits - 1) {
        visit(std::int64_t{entry.block} * block_sets + std::countr_zero(bits));
      }
    }
  }
}

// The vertices of set number k (below num_sets(index)), repeats dropped, in the order recorded;
// empty for an index over every vertex number, which keeps no members.
[[nodiscard]] std::span<const vertex_t> members_of(const Index& index, std::int64_t k) noexcept;

// The highest number of a set that holds vertex, or -1 when it is in none.
[[nodiscard]] std::int64_t last_set_holding(const Index& index, vertex_t vertex) noexcept;

// The numbers of the sets that hold vertex, increasing; empty when it is in none. Allocates the
// result: for tests and diagnostics, not for the search.
[[nodiscard]] std::vector<std::int64_t> sets_holding(const Index& index, vertex_t vertex);

// The containers that one searcher found lately: asking has_container with this record first
// tests the tested vertices against these few sets, with one AND of a small word per vertex,
// and goes to the lists only when none of them holds all. A search that asks of nested or
// overlapping vertex sets finds its containers here most of the time. One record per searcher;
// it belongs to one index.
inline constexpr int recent_slots = 16;

// Invariant: marks[u] has bit j set exactly when vertex u is in kept[j] (the members of set
// sets[j] of the index of generation generation; -1 for an empty slot).
struct Recent {
  common::ZeroedArray<std::uint16_t> marks;
  std::array<std::int64_t, recent_slots> sets{};
  std::array<std::vector<vertex_t>, recent_slots> kept;
  std::int64_t generation = -1;
  int next = 0;  // the slot to fill next, round robin
};

// Makes recent an empty record for an index over num_vertices vertices (made with
// init_index(index, num_vertices)), with room for sets of up to max_size vertices in each slot
// so that keeping such a set allocates nothing. Raises common::Failure(1) in the system form
// "Error allocating quasi-clique maximality index" when the memory cannot be had.
void init_recent(Recent& recent, vertex_t num_vertices, std::size_t max_size);

// The answer of has_container(index, tested) (tested distinct as there); when the lists had to be
// asked and a container was found, that container is kept in recent in place of the oldest. A
// record that was not set up for an index of this many vertices (with heads) is not used. Allocates
// only when a kept set is larger than the max_size of init_recent (and keeps nothing when that
// fails).
[[nodiscard]] bool has_container(const Index& index, Recent& recent,
                                 std::span<const vertex_t> tested);

// Forgets every set, keeping the memory of the table and the lists for the sets to come, in time
// proportional to the vertices that were in some set.
void clear(Index& index);

}  // namespace containment
