// The containment index: a family of recorded vertex sets, numbered 0, 1, ... in the order they
// are recorded, that answers whether (and which lowest-numbered) recorded set holds every vertex
// of a tested set. korvex keeps the quasi-cliques it has written in one to cut branches whose
// vertices are already covered; tarnic keeps every line of a clique file in one.
//
// Storage is an inverted list per vertex that appears in some set: the increasing numbers of
// the sets that hold it. Vertices are found through an open-addressing hash table, so a vertex
// that is in no set costs nothing and vertex numbers may be as large as 2147483647. Memory is
// O(total size of the recorded sets).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace containment {

using vertex_t = std::int32_t;

// The most sets one index records: set numbers are kept in 32 bits in the lists.
inline constexpr std::int64_t max_sets = INT64_C(4294967295);

// The inverted list of one vertex: the numbers of the sets that hold it, strictly increasing.
struct List {
  vertex_t vertex = -1;
  std::vector<std::uint32_t> numbers;
};

// One slot of the vertex table: vertex -1 marks an empty slot; otherwise list is the position
// of the vertex's list in Index::lists.
struct Slot {
  vertex_t vertex = -1;
  std::uint32_t list = 0;
};

// Invariant: lists[0, num_lists) are the lists of distinct vertices, each found in slots by
// linear probing from its hash; slots has a power-of-two size of at least 2 * num_lists (or is
// empty when num_lists is 0); every number in a list is below num_sets. Lists at and after
// num_lists are spare records whose capacity clear kept for reuse.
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
  std::vector<Slot> slots;
  std::vector<List> lists;
};

// Makes index an empty index over the vertex numbers 0 .. num_vertices - 1 (num_vertices >= 0),
// releasing what it held.
void init_index(Index& index, vertex_t num_vertices);

// Makes index an empty index over every vertex number 0 .. 2147483647.
void init_index(Index& index);

// Records members (vertex numbers of the index's range, any order; a number given twice counts
// once) as set number num_sets(index) and returns that number. The empty set is a set like any
// other: it holds no vertex, so it is never a container. Raises common::Failure(1) in the system
// form "Error enlarging quasi-clique maximality index" when memory cannot be had or max_sets sets
// are recorded already; the index then holds the sets recorded before, unchanged.
std::int64_t add_set(Index& index, std::span<const vertex_t> members);

// The lowest number of a recorded set, other than skip, that holds every vertex of tested
// (non-empty; vertex numbers of the index's range, any order, repeats allowed), or -1 when
// there is none. Allocates nothing; several threads may query one index at once while no thread
// changes it.
[[nodiscard]] std::int64_t find_container(const Index& index, std::span<const vertex_t> tested,
                                          std::int64_t skip = -1);

// Whether some recorded set holds every vertex of tested (as for find_container); stops at the
// first set found.
[[nodiscard]] bool has_container(const Index& index, std::span<const vertex_t> tested);

// The number of sets recorded since init_index or clear.
[[nodiscard]] std::int64_t num_sets(const Index& index);

// The numbers of the sets that hold vertex, increasing; empty when it is in none.
[[nodiscard]] std::span<const std::uint32_t> sets_holding(const Index& index, vertex_t vertex);

// Forgets every set, keeping the memory of the table and the lists for the sets to come, in time
// proportional to the vertices that were in some set.
void clear(Index& index);

}  // namespace containment
