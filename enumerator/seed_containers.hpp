// The containers of one seed's search as bit rows over the seed's region. Every tested set of a
// search holds its seed, so only the recorded sets that hold the seed can contain one. When a
// seed is prepared, those sets of the index become bits 0, 1, ... of a row per local number (bit
// j of a vertex's row set when the vertex is in the j-th of them), and the sets recorded while
// the seed is searched are appended as further bits when the next test comes. A test is then an
// AND of the tested vertices' rows, one 64-bit word of the rows at a time, that stops at the
// first word whose AND is not zero. Each row is stored whole (its words in order, capacity
// words apart from the next row's), so that a test reads its first vertex's row in order; when
// the rows' room is full it is doubled and the rows moved apart. They live in one buffer
// mapped once per search, and a seed whose containers do not fit there is answered by the index.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "common/zeroed_array.hpp"
#include "containment-index/containment_index.hpp"
#include "enumerator/seed_adjacency.hpp"

namespace korvex {

struct Quasiclique;

// The default room for the rows of one seed: 64 MB of address space (and 16 MB for the
// summaries), of which a seed touches only the pages its region's rows need. A seed that writes
// tens of thousands of sets (one of snap-ca-GrQc's at gamma 0.75 writes 125,657) fits there.
constexpr std::size_t default_container_bytes = std::size_t{64} << 20;

// Invariant while active: the index is of generation generation and its sets [0, seen) are
// accounted for: the count of them that hold seed, in their order, are the bits of the rows.
// Word w of local number a's row is words[a * capacity + w], for w < blocks <= capacity and
// rows * capacity <= words.size(); the rows of the seed's
// region vertices (the positions [0, qc.size) of the search state) hold exactly these bits.
struct SeedContainers {
  common::ZeroedArray<row_word_t> words;      // the rows' buffer; empty when it could not be had
  common::ZeroedArray<row_word_t> summary;    // per local number: bit j set when a word w of its
                                              // row with w % 64 == j is not zero
  std::size_t rows = 0;                       // rows per word: 1 + the highest local number
  std::size_t blocks = 0;                     // words per row in use
  std::size_t capacity = 0;                   // words per row of room
  std::int64_t count = 0;                     // containers recorded as bits
  std::int64_t seen = 0;                      // sets of the index looked at
  const containment::Index* index = nullptr;  // the index the rows were built from
  std::int64_t generation = -1;               // the index's generation when the seed was prepared
  graph_enum_t seed = -1;                     // the seed whose containers these are
  bool active = false;                        // the rows answer the seed's tests
};

// Sets that hold the current seed and count as recorded before its search, kept outside the
// index (a parallel run's sets of earlier seeds): the seed's containers take them as they are
// prepared, and the first time the index must answer for the seed instead, to_index(context)
// records them there. Empty in a sequential run.
struct PriorSets {
  // The sets are the sets numbered in picked of a family: set k is vertices[b, ends[k]), where b
  // is ends[k - 1], or 0 for k = 0.
  std::span<const graph_enum_t> vertices;
  std::span<const std::uint64_t> ends;
  std::span<const std::uint64_t> picked;
  void (*to_index)(void* context) = nullptr;  // records every set in the search's index
  void* context = nullptr;
  bool indexed = false;  // to_index was called for these sets

  [[nodiscard]] std::span<const graph_enum_t> set(std::uint64_t k) const {
    const std::uint64_t begin = k == 0 ? 0 : ends[k - 1];
    return vertices.subspan(begin, ends[k] - begin);
  }
};

// Maps the rows' buffer of bytes bytes (rounded down to whole words). When it cannot be had the
// record stays empty and every seed is answered by the index.
void init_seed_containers(SeedContainers& containers, std::size_t bytes);

// Builds the rows of the seed qc.v[0] just prepared (qc.size positions, numbered in qc.l) from
// the prior sets and the sets of index that hold the seed. The rows stay inactive when the
// index keeps no members of its sets or when the containers do not fit in the buffer.
// Allocates nothing.
void prepare_seed_containers(SeedContainers& containers, const containment::Index& index,
                             const PriorSets& prior, const SeedAdjacency& adjacency,
                             const Quasiclique& qc);

// Whether some set of index holds every vertex of qc.v[0 .. n), from the rows: 1 if so, 0 if
// not, -1 when the rows cannot answer (inactive, or the index was cleared, or the sets recorded
// since the seed was prepared no longer fit) and the index must be asked. Appends the sets
// recorded since the last call first. Allocates nothing.
[[nodiscard]] int find_seed_container(SeedContainers& containers, const containment::Index& index,
                                      const SeedAdjacency& adjacency, const Quasiclique& qc);

}  // namespace korvex
