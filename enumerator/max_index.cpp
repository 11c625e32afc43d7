// The maximality index: its set-up, block numbering, recording with growth by a factor of 8,
// and the containment search. Shared by korvex and tarnic, which differ only in the starting
// level, the bytes per block and how they read the answer of find_container.
#include "max_index.hpp"

#include <bit>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <limits>
#include <new>

#include "failure.hpp"

namespace korvex {

namespace {

// Pages of the old index that were never written are skipped when it is copied during growth,
// so that a large, sparsely used index does not make every page of the new one resident.
constexpr std::size_t copy_chunk = 4096;

// The delta values 1, 9, 73, ... for the levels 0 .. last.
std::vector<std::uint64_t> delta_values(int last) {
  std::vector<std::uint64_t> delta;
  delta.reserve(static_cast<std::size_t>(last) + 1);
  delta.push_back(1);
  for (int level = 1; level <= last; ++level) {
    delta.push_back(8 * delta.back() + 1);
  }
  return delta;
}

// Zero-filled bytes for blocks blocks of block_bytes bytes. False, with errno set, when the
// memory cannot be had or the size does not fit in memory at all.
bool allocate_blocks(common::ZeroedArray<index_t>& bytes, std::uint64_t blocks,
                     std::int64_t block_bytes) {
  const auto per_block = static_cast<std::uint64_t>(block_bytes);
  if (per_block != 0 && blocks > std::numeric_limits<std::size_t>::max() / per_block) {
    errno = ENOMEM;
    return false;
  }
  return bytes.allocate(static_cast<std::size_t>(blocks * per_block));
}

[[nodiscard]] bool all_zero(const index_t* bytes, std::size_t size) noexcept {
  std::uint64_t any = 0;
  std::size_t i = 0;
  for (; i + sizeof any <= size; i += sizeof any) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes + i, sizeof word);
    any |= word;
  }
  for (; i < size; ++i) {
    any |= bytes[i];
  }
  return any == 0;
}

// Copies size bytes from source to the zero-filled target, leaving out all-zero chunks.
void copy_written(index_t* target, const index_t* source, std::size_t size) noexcept {
  for (std::size_t offset = 0; offset < size; offset += copy_chunk) {
    const std::size_t length = size - offset < copy_chunk ? size - offset : copy_chunk;
    if (!all_zero(source + offset, length)) {
      std::memcpy(target + offset, source + offset, length);
    }
  }
}

// Raises the top level by one: the old tree becomes the first child subtree of a new top node,
// whose bit 0 is set for every vertex that the old top node holds at all.
void grow(MaxIndex& index) {
  const int top = index.maxlevel + 1;
  std::vector<std::uint64_t> delta;
  try {
    delta.reserve(static_cast<std::size_t>(top) + 2);
    delta.assign(index.delta.begin(), index.delta.end());
    delta.push_back(8 * delta[static_cast<std::size_t>(top)] + 1);
  } catch (const std::bad_alloc&) {
    common::fail_system(1, "Error enlarging maximality index helper array", ENOMEM);
  }
  const std::uint64_t blocks = delta[static_cast<std::size_t>(top)];
  const std::uint64_t old_blocks = delta[static_cast<std::size_t>(top) - 1];
  common::ZeroedArray<index_t> grown;
  if (!allocate_blocks(grown, blocks, index.block_bytes)) {
    common::fail_system(1, "Error enlarging quasi-clique maximality index");
  }
  const auto block_bytes = static_cast<std::size_t>(index.block_bytes);
  copy_written(grown.data(), index.qc_index.data(), old_blocks * block_bytes);
  const index_t* old_top = index.qc_index.data() + (old_blocks - 1) * block_bytes;
  index_t* new_top = grown.data() + (blocks - 1) * block_bytes;
  for (std::size_t u = 0; u < block_bytes; ++u) {
    if (old_top[u] != 0) {
      new_top[u] = 1;
    }
  }
  index.maxlevel = top;
  index.delta = std::move(delta);
  index.qc_index = std::move(grown);
}

}  // namespace

void init_max_index(MaxIndex& index, int maxlevel, std::int64_t block_bytes) {
  assert(maxlevel >= 0 && block_bytes >= 0);
  try {
    index.delta = delta_values(maxlevel + 1);
  } catch (const std::bad_alloc&) {
    common::fail_system(1, "Error allocating helper array for maximality index", ENOMEM);
  }
  index.maxlevel = maxlevel;
  index.block_bytes = block_bytes;
  if (!allocate_blocks(index.qc_index, index.delta[static_cast<std::size_t>(maxlevel)],
                       block_bytes)) {
    common::fail_system(1, "Error allocating quasi-clique maximality index");
  }
}

std::int64_t max_index(const MaxIndex& index, int level, std::int64_t word) {
  const auto w = static_cast<std::uint64_t>(word);
  std::uint64_t block = (w + 1) * index.delta[static_cast<std::size_t>(level)] - 1;
  for (std::uint64_t x = w; x > 7;) {
    x >>= 3;
    block += x;
  }
  return static_cast<std::int64_t>(block);
}

void record_qc(MaxIndex& index, std::int64_t k, std::span<const graph_enum_t> members) {
  assert(k >= 0);
  // The top node covers 8^(maxlevel + 1) = delta[maxlevel + 1] - delta[maxlevel] numbers.
  const auto capacity = [&index] {
    const auto top = static_cast<std::size_t>(index.maxlevel);
    return index.delta[top + 1] - index.delta[top];
  };
  while (static_cast<std::uint64_t>(k) >= capacity()) {
    grow(index);
  }
  index_t* const bytes = index.qc_index.data();
  std::int64_t bit = k & 7;
  std::int64_t word = k >> 3;
  for (int level = 0; level <= index.maxlevel; ++level) {
    const std::int64_t base = max_index(index, level, word) * index.block_bytes;
    const auto mask = static_cast<index_t>(1U << bit);
    for (const graph_enum_t u : members) {
      assert(u >= 0 && u < index.block_bytes);
      bytes[base + u] |= mask;
    }
    bit = word & 7;
    word >>= 3;
  }
}

std::int64_t find_container(const MaxIndex& index, int level, std::int64_t word, graph_enum_t first,
                            std::span<const graph_enum_t> tested) {
  const index_t* const block =
      index.qc_index.data() + max_index(index, level, word) * index.block_bytes;
  index_t temp = block[first];
  for (std::size_t i = 0; i < tested.size() && temp != 0; ++i) {
    temp &= block[tested[i]];
  }
  if (temp == 0) {
    return -1;
  }
  if (level == 0) {
    return 8 * word + std::countr_zero(static_cast<unsigned>(temp));
  }
  for (int j = 0; j < 8; ++j) {
    if ((temp >> j) & 1U) {
      const std::int64_t found = find_container(index, level - 1, 8 * word + j, first, tested);
      if (found >= 0) {
        return found;
      }
    }
  }
  return -1;
}

}  // namespace korvex
