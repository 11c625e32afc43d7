// The maximality test of a seed's sets inside the seed: bounds over the subproblem's bit rows,
// then the seed's kept sets as container rows over its positions, grown as sets are kept.
#include "fast-search/seed_family.hpp"

#include <algorithm>
#include <new>

#include "fast-search/workspace.hpp"

namespace fast {
namespace {

// Container rows for the first sets of a seed; they double as sets are kept.
constexpr std::int64_t first_capacity = 1024;

// Moves rows (count rows) to room for capacity containers, keeping every bit. Returns false when
// that would pass max_bytes or the memory cannot be had; rows are unchanged then.
bool grow_rows(ContainerRows& rows, std::size_t count, std::int64_t capacity,
               std::size_t max_bytes) {
  ContainerRows grown;
  if (!reset_rows(grown, count, capacity, max_bytes)) {
    return false;
  }
  for (std::size_t r = 0; r < count; ++r) {
    std::copy_n(rows.words.begin() + static_cast<std::ptrdiff_t>(r * rows.row_words),
                rows.row_words,
                grown.words.begin() + static_cast<std::ptrdiff_t>(r * grown.row_words));
    std::copy_n(rows.summaries.begin() + static_cast<std::ptrdiff_t>(r * rows.summary_words),
                rows.summary_words,
                grown.summaries.begin() + static_cast<std::ptrdiff_t>(r * grown.summary_words));
  }
  grown.bits = rows.bits;
  rows = std::move(grown);
  return true;
}

// Records the set of positions set (a kept set) as the next container of family, growing the
// rows when they are full; marks the family full when they cannot grow.
void record(SeedFamily& family, std::size_t count, std::span<const std::int32_t> set) {
  if (family.full) {
    return;
  }
  ContainerRows& rows = family.rows;
  if (rows.bits == static_cast<std::int64_t>(rows.row_words * word_bits) &&
      !grow_rows(rows, count, 2 * rows.bits, family.row_bytes)) {
    family.full = true;
    return;
  }
  const std::int64_t bit = rows.bits++;
  for (const std::int32_t p : set) {
    set_row_bit(rows, static_cast<std::size_t>(p), bit);
  }
}

// The position of u, a vertex of G in the subproblem.
std::int32_t position_of(const SeedFamily& family, vertex_t u) {
  const auto at = std::lower_bound(
      family.positions.begin(), family.positions.end(), u,
      [](const std::pair<vertex_t, std::int32_t>& entry, vertex_t v) { return entry.first < v; });
  return at->second;
}

}  // namespace

void start_family(const PreparedGraph& prepared, const WorkspaceData& data, SeedFamily& family) {
  const Thresholds& t = prepared.thresholds;
  const auto count = static_cast<std::size_t>(data.size);
  family.full = !reset_rows(family.rows, count, first_capacity, family.row_bytes);
  family.cap.resize(count);
  family.degree.resize(count);
  family.positions.resize(count);
  for (std::size_t p = 0; p < count; ++p) {
    const word_t* row = data.rows.data() + p * static_cast<std::size_t>(data.words);
    family.degree[p] = count_bits(row, data.words);
    family.cap[p] = t.size_cap[static_cast<std::size_t>(family.degree[p])];
    family.positions[p] = {prepared.graph_vertex(data.vertex[p]), static_cast<std::int32_t>(p)};
  }
  std::sort(family.positions.begin(), family.positions.end());
  family.query_cap = t.query_cap[static_cast<std::size_t>(
      std::min(count_bits(data.query_mask.data(), data.words), t.max_size))];
  family.bits.assign(static_cast<std::size_t>(data.words), 0);
  family.candidates.assign(static_cast<std::size_t>(data.words), 0);
}

namespace {

// The largest quasi-clique of the subproblem that can hold set, by the query positions and the
// members' degrees.
std::int32_t upper_size(const SeedFamily& family, std::span<const std::int32_t> set) {
  std::int32_t upper = family.query_cap;
  for (const std::int32_t p : set) {
    upper = std::min(upper, family.cap[static_cast<std::size_t>(p)]);
  }
  return upper;
}

}  // namespace

Holders holders_of(const PreparedGraph& prepared, const WorkspaceData& data, SeedFamily& family,
                   std::span<const std::int32_t> set) {
  const Thresholds& t = prepared.thresholds;
  const auto size = static_cast<std::int32_t>(set.size());
  const std::int32_t upper = upper_size(family, set);
  if (upper < size + 2) {
    return Holders::none;
  }
  // A vertex x of a quasi-clique M that strictly holds the set, outside it, has need[|M|]
  // neighbours in M, at most |M| - size - 1 of them outside the set; since need[t] - t never
  // grows with t, at least need[upper] - upper + size + 1 in the set. It is then adjacent to
  // one of any size - least + 1 members: those of least degree give the fewest candidates.
  const std::int32_t least = t.need[static_cast<std::size_t>(upper)] - upper + size + 1;
  const std::int32_t words = data.words;
  word_t* const bits = family.bits.data();
  word_t* const candidates = family.candidates.data();
  std::fill_n(bits, words, word_t{0});
  for (const std::int32_t p : set) {
    set_bit(bits, p);
  }
  const std::int32_t spread = size - least + 1;
  if (least > 0 && spread < size) {
    family.by_degree.clear();
    for (const std::int32_t p : set) {
      family.by_degree.emplace_back(family.degree[static_cast<std::size_t>(p)], p);
    }
    std::partial_sort(family.by_degree.begin(), family.by_degree.begin() + spread,
                      family.by_degree.end());
    std::fill_n(candidates, words, word_t{0});
    for (std::int32_t j = 0; j < spread; ++j) {
      const word_t* row =
          data.rows.data() +
          static_cast<std::size_t>(family.by_degree[static_cast<std::size_t>(j)].second) *
              static_cast<std::size_t>(words);
      for (std::int32_t i = 0; i < words; ++i) {
        candidates[i] |= row[i];
      }
    }
  } else {
    std::copy_n(data.all_mask.data(), words, candidates);
  }
  for (std::int32_t i = 0; i < words; ++i) {
    candidates[i] &= data.all_mask[static_cast<std::size_t>(i)] & ~bits[i];
  }
  // The positions of earlier seeds first (they decide the verdict), then the others until two.
  std::int32_t outside = 0;
  bool earlier = false;
  for (const bool eligible : {false, true}) {
    for (std::int32_t i = 0; i < words && (!eligible || outside < 2); ++i) {
      const word_t mask = data.eligible_mask[static_cast<std::size_t>(i)];
      for (word_t w = candidates[i] & (eligible ? mask : ~mask); w != 0; w &= w - 1) {
        const auto x = static_cast<std::int32_t>(i * word_bits + std::countr_zero(w));
        const word_t* row =
            data.rows.data() + static_cast<std::size_t>(x) * static_cast<std::size_t>(words);
        if (count_common(row, bits, words) >= least) {
          ++outside;
          earlier = earlier || !eligible;
        }
      }
    }
  }
  // M has at least two vertices outside the set: one alone would extend it, and none does.
  if (outside < 2) {
    return Holders::none;
  }
  return earlier ? Holders::earlier : Holders::own;
}

void holders_of_sets(const PreparedGraph& /*prepared*/, const WorkspaceData& /*data*/,
                     SeedFamily& family, const SeedSets& sets, std::vector<std::uint8_t>& out) {
  out.clear();
  std::int64_t begin = 0;
  for (const std::int64_t end : sets.ends) {
    family.set.clear();
    for (std::int64_t k = begin; k < end; ++k) {
      family.set.push_back(sets.members[static_cast<std::size_t>(k)]);
    }
    // The first bound alone: it costs a step per member, where counting the outside positions
    // that may join costs a step per position and word, more than the settling saves.
    const bool held = upper_size(family, family.set) >= static_cast<std::int32_t>(end - begin) + 2;
    out.push_back(static_cast<std::uint8_t>(held ? Holders::earlier : Holders::none));
    begin = end;
  }
}

void filter_found_sets(const PreparedGraph& prepared, const WorkspaceData& data, SeedFamily& family,
                       SeedSets& sets) {
  const auto count = static_cast<std::size_t>(data.size);
  family.members.clear();
  family.ends.clear();
  family.earlier.clear();
  std::int64_t begin = 0;
  for (const std::int64_t end : sets.ends) {
    const std::span<const vertex_t> members(sets.members.data() + begin,
                                            static_cast<std::size_t>(end - begin));
    begin = end;
    family.set.clear();
    for (const vertex_t u : members) {
      family.set.push_back(position_of(family, u));
    }
    const Holders holders = holders_of(prepared, data, family, family.set);
    if (holders != Holders::none && !family.full &&
        rows_hold_seed_set(
            family.rows, family.set, [](std::int32_t p) { return static_cast<std::uint32_t>(p); },
            family.tested)) {
      continue;  // a set of the seed kept before holds it
    }
    record(family, count, family.set);
    family.members.insert(family.members.end(), members.begin(), members.end());
    family.ends.push_back(static_cast<std::int64_t>(family.members.size()));
    std::uint8_t ask = found_order_none;
    if (holders != Holders::none && family.full) {
      ask = found_order_index;
    } else if (holders == Holders::earlier) {
      ask = found_order_earlier;
    }
    family.earlier.push_back(ask);
  }
  sets.members.swap(family.members);
  sets.ends.swap(family.ends);
  sets.earlier.swap(family.earlier);
  sets.row_vertices.resize(count);
  for (std::size_t p = 0; p < count; ++p) {
    sets.row_vertices[p] = family.positions[p].first;
  }
}

}  // namespace fast
