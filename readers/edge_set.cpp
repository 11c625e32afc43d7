// Repeated edges left out by a radix pass over the edges' lower ends.
#include "readers/edge_set.hpp"

#include <algorithm>
#include <utility>

#include "common/run_threads.hpp"

namespace readers {

namespace {

using graph::graph_enum_t;

// On a placed edge: an earlier edge has the same ends.
constexpr std::uint64_t repeat_mark = std::uint64_t{1} << 31;
// The lower ends are cut into fewer buckets than this, of 2^shift vertices each, so that a
// bucket's edges and its counts stay in the caches while its repeats are marked.
constexpr std::size_t most_buckets = 1024;
// Lists up to this long are searched pair by pair; longer ones are sorted.
constexpr std::size_t short_list = 24;

// The lower and higher end of edge e.
struct Ends {
  std::uint32_t low;
  std::uint32_t high;
};
Ends ends_of(std::span<const graph_enum_t> ends, std::size_t e) noexcept {
  const auto a = static_cast<std::uint32_t>(ends[2 * e]);
  const auto b = static_cast<std::uint32_t>(ends[2 * e + 1]);
  return a < b ? Ends{a, b} : Ends{b, a};
}

// Working memory of a thread that marks repeats.
struct Marking {
  std::vector<std::uint32_t> start;  // per lower end of the bucket: where its list begins
  std::vector<std::uint32_t> order;  // the bucket's edges by lower end, in file order
  std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;  // a long list's (high, place)
};

// Marks the edges of list (places in placed) whose higher end an earlier one of it has.
void mark_list(std::span<const std::uint32_t> list, std::span<std::uint64_t> placed,
               Marking& work) {
  const auto high = [&](std::uint32_t i) { return placed[i] & 0xffffffffU & ~repeat_mark; };
  if (list.size() <= short_list) {
    for (std::size_t i = 1; i < list.size(); ++i) {
      for (std::size_t j = 0; j < i; ++j) {
        if (high(list[j]) == high(list[i])) {
          placed[list[i]] |= repeat_mark;
          break;
        }
      }
    }
    return;
  }
  work.pairs.resize(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    work.pairs[i] = {static_cast<std::uint32_t>(high(list[i])), list[i]};
  }
  std::sort(work.pairs.begin(), work.pairs.end());
  for (std::size_t i = 1; i < work.pairs.size(); ++i) {
    if (work.pairs[i].first == work.pairs[i - 1].first) {
      placed[work.pairs[i].second] |= repeat_mark;
    }
  }
}

// Marks the repeats among the edges of a bucket, each placed as its lower end's offset in the
// bucket (high half) and its higher end, in file order: a counting pass puts them in lists by
// lower end, in file order, and each list is searched.
void mark_bucket(std::span<std::uint64_t> placed, std::size_t width, Marking& work) {
  work.start.assign(width + 1, 0);
  for (const std::uint64_t entry : placed) {
    ++work.start[(entry >> 32) + 1];
  }
  for (std::size_t v = 0; v < width; ++v) {
    work.start[v + 1] += work.start[v];
  }
  work.order.resize(placed.size());
  for (std::size_t i = 0; i < placed.size(); ++i) {
    work.order[work.start[placed[i] >> 32]++] = static_cast<std::uint32_t>(i);
  }
  std::uint32_t begin = 0;  // start[v] is now where the list of v + 1 begins
  for (std::size_t v = 0; v < width; ++v) {
    mark_list(std::span(work.order).subspan(begin, work.start[v] - begin), placed, work);
    begin = work.start[v];
  }
}

}  // namespace

// A radix pass: each thread takes a range of the edges and places them by the bucket of their
// lower end, a bucket's edges in file order; each thread then marks the repeats of a range of
// buckets, and walks its edges again with a cursor per bucket to learn which are kept. The kept
// edges are then copied, in order, to an edge list of their own.
std::int64_t remove_repeats(std::vector<graph_enum_t>& ends, graph_enum_t n, int threads) {
  const std::size_t count = ends.size() / 2;
  const int parts = common::threads_for(count, threads);
  const auto part_count = static_cast<std::size_t>(parts);
  int shift = 0;
  while ((static_cast<std::size_t>(n) >> shift) >= most_buckets) {
    ++shift;
  }
  const std::size_t buckets = (static_cast<std::size_t>(n) >> shift) + 1;
  const std::uint32_t in_bucket = (std::uint32_t{1} << shift) - 1;
  const std::span<const graph_enum_t> edges(ends);
  const auto first = [&](std::size_t t) { return count * t / part_count; };
  // at[t * buckets + b]: where thread t's edges of bucket b go
  std::vector<std::size_t> at(part_count * buckets, 0);
  common::run_threads(parts, [&](int t) {
    const auto p = static_cast<std::size_t>(t);
    for (std::size_t e = first(p); e < first(p + 1); ++e) {
      ++at[p * buckets + (ends_of(edges, e).low >> shift)];
    }
  });
  std::vector<std::size_t> bucket_start(buckets + 1);
  std::size_t total = 0;
  for (std::size_t b = 0; b < buckets; ++b) {
    bucket_start[b] = total;
    for (std::size_t p = 0; p < part_count; ++p) {
      total += std::exchange(at[p * buckets + b], total);
    }
  }
  bucket_start[buckets] = total;
  std::vector<std::uint64_t> placed(count);
  std::vector<std::uint8_t> kept(count);
  std::vector<std::size_t> kept_in(part_count);
  common::run_threads(parts, [&](int t) {
    const auto p = static_cast<std::size_t>(t);
    std::vector<std::size_t> cursor(at.begin() + static_cast<std::ptrdiff_t>(p * buckets),
                                    at.begin() + static_cast<std::ptrdiff_t>((p + 1) * buckets));
    for (std::size_t e = first(p); e < first(p + 1); ++e) {
      const Ends both = ends_of(edges, e);
      placed[cursor[both.low >> shift]++] = std::uint64_t{both.low & in_bucket} << 32 | both.high;
    }
  });
  common::run_threads(parts, [&](int t) {
    const auto p = static_cast<std::size_t>(t);
    Marking work;
    for (std::size_t b = buckets * p / part_count; b < buckets * (p + 1) / part_count; ++b) {
      mark_bucket(std::span(placed).subspan(bucket_start[b], bucket_start[b + 1] - bucket_start[b]),
                  std::size_t{in_bucket} + 1, work);
    }
  });
  common::run_threads(parts, [&](int t) {
    const auto p = static_cast<std::size_t>(t);
    std::size_t* const cursor = at.data() + p * buckets;
    std::size_t taken = 0;
    for (std::size_t e = first(p); e < first(p + 1); ++e) {
      const bool keep = (placed[cursor[ends_of(edges, e).low >> shift]++] & repeat_mark) == 0;
      kept[e] = keep ? 1 : 0;
      taken += keep ? 1 : 0;
    }
    kept_in[p] = taken;
  });
  placed = std::vector<std::uint64_t>();
  std::vector<std::size_t> out_at(part_count + 1, 0);
  for (std::size_t p = 0; p < part_count; ++p) {
    out_at[p + 1] = out_at[p] + 2 * kept_in[p];
  }
  if (out_at[part_count] == ends.size()) {
    return 0;
  }
  std::vector<graph_enum_t> out(out_at[part_count]);
  common::run_threads(parts, [&](int t) {
    const auto p = static_cast<std::size_t>(t);
    std::size_t o = out_at[p];
    for (std::size_t e = first(p); e < first(p + 1); ++e) {
      if (kept[e] != 0) {
        out[o] = edges[2 * e];
        out[o + 1] = edges[2 * e + 1];
        o += 2;
      }
    }
  });
  const std::size_t left_out = count - out.size() / 2;
  ends = std::move(out);
  return static_cast<std::int64_t>(left_out);
}

}  // namespace readers
