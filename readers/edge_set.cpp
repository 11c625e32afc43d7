// The edge set: linear probing over a table that doubles when three quarters full (eight keys
// share a cache line, so a longer probe costs little).
#include "edge_set.hpp"

#include <algorithm>
#include <utility>

#include "mix_bits.hpp"
#include "run_threads.hpp"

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

namespace readers {

namespace {

using graph::graph_enum_t;

// On a higher end in a lower end's list: an earlier edge of that list has the same ends.
constexpr std::uint32_t repeat_mark = std::uint32_t{1} << 31;
// Lists up to this long are searched pair by pair; longer ones are sorted.
constexpr std::size_t short_list = 24;

// The vertices [first, last) of part t of parts over n vertices.
struct LowRange {
  std::uint32_t first = 0;
  std::uint32_t last = 0;
  LowRange(graph_enum_t n, int t, int parts)
      : first(static_cast<std::uint32_t>(std::int64_t{n} * t / parts)),
        last(static_cast<std::uint32_t>(std::int64_t{n} * (t + 1) / parts)) {}
  [[nodiscard]] bool holds(std::uint32_t v) const noexcept { return v >= first && v < last; }
};

// Calls take(e, low, high) for every edge e of ends whose lower end lies in range, in order.
template <class Take>
void for_low_edges(std::span<const graph_enum_t> ends, const LowRange& range, const Take& take) {
  const std::size_t count = ends.size() / 2;
  for (std::size_t e = 0; e < count; ++e) {
    const auto a = static_cast<std::uint32_t>(ends[2 * e]);
    const auto b = static_cast<std::uint32_t>(ends[2 * e + 1]);
    const std::uint32_t low = a < b ? a : b;
    if (range.holds(low)) {
      take(e, low, a ^ b ^ low);
    }
  }
}

// Marks every entry of list that an earlier entry equals; pairs is working memory.
void mark_repeats(std::span<std::uint32_t> list,
                  std::vector<std::pair<std::uint32_t, std::uint32_t>>& pairs) {
  if (list.size() <= short_list) {
    for (std::size_t i = 1; i < list.size(); ++i) {
      for (std::size_t j = 0; j < i; ++j) {
        if ((list[j] & ~repeat_mark) == list[i]) {
          list[i] |= repeat_mark;
          break;
        }
      }
    }
    return;
  }
  pairs.resize(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    pairs[i] = {list[i], static_cast<std::uint32_t>(i)};
  }
  std::sort(pairs.begin(), pairs.end());
  for (std::size_t i = 1; i < pairs.size(); ++i) {
    if (pairs[i].first == pairs[i - 1].first) {
      list[pairs[i].second] |= repeat_mark;
    }
  }
}

}  // namespace

// Four steps on the threads, each owning a range of lower ends: count the edges of each lower
// end, place their higher ends in lists (in file order), mark the repeats in each list, and walk
// the edges again with a cursor per lower end to learn which are kept. Then the kept edges move
// to the front, in order.
std::int64_t remove_repeats(std::vector<graph_enum_t>& ends, graph_enum_t n, int threads) {
  const std::size_t count = ends.size() / 2;
  const int parts = common::threads_for(count, threads);
  const std::span<const graph_enum_t> edges(ends);
  std::vector<std::uint32_t> start(static_cast<std::size_t>(n) + 1, 0);
  common::run_threads(parts, [&](int t) {
    for_low_edges(edges, LowRange(n, t, parts),
                  [&](std::size_t, std::uint32_t low, std::uint32_t) { ++start[low + 1]; });
  });
  for (std::size_t v = 0; v < static_cast<std::size_t>(n); ++v) {
    start[v + 1] += start[v];
  }
  std::vector<std::uint32_t> highs(count);
  std::vector<std::uint32_t> cursor(start.begin(), start.end() - 1);
  std::vector<std::uint8_t> kept(count);
  common::run_threads(parts, [&](int t) {
    const LowRange range(n, t, parts);
    for_low_edges(edges, range, [&](std::size_t, std::uint32_t low, std::uint32_t high) {
      highs[cursor[low]++] = high;
    });
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
    for (std::uint32_t v = range.first; v < range.last; ++v) {
      mark_repeats(std::span(highs).subspan(start[v], start[v + 1] - start[v]), pairs);
      cursor[v] = start[v];
    }
    for_low_edges(edges, range, [&](std::size_t e, std::uint32_t low, std::uint32_t) {
      kept[e] = (highs[cursor[low]++] & repeat_mark) == 0 ? 1 : 0;
    });
  });
  highs = std::vector<std::uint32_t>();
  std::size_t out = 0;
  for (std::size_t e = 0; e < count; ++e) {
    ends[out] = ends[2 * e];
    ends[out + 1] = ends[2 * e + 1];
    out += 2 * kept[e];
  }
  ends.resize(out);
  return static_cast<std::int64_t>(count - out / 2);
}

}  // namespace readers
