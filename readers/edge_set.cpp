// The edge set: linear probing over a table that doubles when three quarters full (eight keys
// share a cache line, so a longer probe costs little).
#include "edge_set.hpp"

#include <algorithm>
#include <utility>

#include "mix_bits.hpp"

namespace readers {

// The key's bits mixed: edges between nearby vertex numbers, the usual case, spread over the
// table.
std::size_t EdgeSet::home_of(std::uint64_t key, std::size_t mask) noexcept {
  return static_cast<std::size_t>(common::mix_bits(key)) & mask;
}

bool EdgeSet::insert(graph::graph_enum_t a, graph::graph_enum_t b) {
  reserve_for(1);
  const std::uint64_t key = key_of(a, b);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = home_of(key, mask);; i = (i + 1) & mask) {
    if (slots_[i] == key) {
      return false;
    }
    if (slots_[i] == 0) {
      slots_[i] = key;
      ++size_;
      return true;
    }
  }
}

void EdgeSet::reserve_for(std::size_t count) {
  while (4 * (size_ + count) > 3 * slots_.size()) {
    grow();
  }
}

void EdgeSet::grow() {
  const std::size_t size = std::max<std::size_t>(1024, 2 * slots_.size());
  std::vector<std::uint64_t, common::HugePageAllocator<std::uint64_t>> slots(size, 0);
  const std::size_t mask = size - 1;
  constexpr std::size_t fetch_distance = 16;  // new slots fetched this many entries ahead
  for (std::size_t j = 0; j < slots_.size(); ++j) {
    if (j + fetch_distance < slots_.size() && slots_[j + fetch_distance] != 0) {
      __builtin_prefetch(&slots[home_of(slots_[j + fetch_distance], mask)]);
    }
    const std::uint64_t key = slots_[j];
    if (key == 0) {
      continue;
    }
    std::size_t i = home_of(key, mask);
    while (slots[i] != 0) {
      i = (i + 1) & mask;
    }
    slots[i] = key;
  }
  slots_ = std::move(slots);
}

void EdgeSet::release() noexcept {
  slots_ = std::vector<std::uint64_t, common::HugePageAllocator<std::uint64_t>>();
  size_ = 0;
}

}  // namespace readers
