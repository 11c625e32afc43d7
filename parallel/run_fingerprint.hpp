// What the searches of a run read, reduced to 64 bits: the processes of an MPI job compare their
// runs' fingerprints before they share out any work, since a process that read another graph,
// another query file or other parameters would search other seeds than process 0 hands it (and
// index past its own seeds where it has fewer).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

#include "common/mix_bits.hpp"
#include "enumerator/search_state.hpp"
#include "fast-search/fast_search.hpp"
#include "graph-store/graph.hpp"

namespace parallel {

// A digest of a sequence of 64-bit words: each word changes it by a bijection of its state, so
// that a sequence that differs from another in one word always gives another digest.
class Fingerprint {
 public:
  explicit Fingerprint(std::uint64_t kind) noexcept : state_(common::mix_bits(kind)) {}

  void add(std::uint64_t word) noexcept {
    state_ = std::rotl(state_ ^ (word * 0x9e3779b97f4a7c15ULL), 29) * 0xc2b2ae3d27d4eb4fULL;
  }
  void add(double value) noexcept { add(std::bit_cast<std::uint64_t>(value)); }
  void add_signed(std::int64_t value) noexcept { add(static_cast<std::uint64_t>(value)); }

  [[nodiscard]] std::uint64_t value() const noexcept { return common::mix_bits(state_); }

 private:
  std::uint64_t state_;
};

// The graph's vertex count, every vertex's degree, presence and list in order (not the hash
// tables, which follow from the lists). The vertices are read in blocks of
// block_vertices on up to threads threads; the digest does not depend on the thread count.
[[nodiscard]] std::uint64_t graph_fingerprint(const graph::Graph& G, int threads,
                                              std::size_t block_vertices = std::size_t{1} << 14);

// A classic run's: the graph, gamma, mu, the minimum size and the query vertices in file order.
[[nodiscard]] std::uint64_t classic_fingerprint(const korvex::SearchInput& input,
                                                std::span<const graph::graph_enum_t> queries,
                                                int threads);

// A fast run's: the graph, its parameters and the query vertices in file order.
[[nodiscard]] std::uint64_t fast_fingerprint(const graph::Graph& G, const fast::Params& params,
                                             std::span<const fast::vertex_t> queries, int threads);

}  // namespace parallel
