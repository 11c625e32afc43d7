// The predicted family of a classic run's sets, and the comparison of two families.
#include "parallel/predicted_sets.hpp"

#include <algorithm>
#include <limits>
#include <memory>
#include <new>
#include <span>
#include <utility>

#include "common/mix_bits.hpp"
#include "common/run_threads.hpp"

namespace parallel {

namespace {

// The canonical order of sets: by hash, then by their sorted members. Equal sets have equal
// hashes, so the order puts them side by side whatever a family's order; sets of equal hash are
// ordered by their members, so that the order is total.
bool canonical_less(std::uint64_t x_hash, std::span<const graph_enum_t> x, std::uint64_t y_hash,
                    std::span<const graph_enum_t> y) {
  if (x_hash != y_hash) {
    return x_hash < y_hash;
  }
  return std::ranges::lexicographical_compare(x, y);
}

// Lists of set numbers by key, each list increasing: every set k < num_sets joins the list of
// each key that for_each_key(k, add) gives to add (keys below num_keys, each once a set). begin
// gets num_keys + 1 offsets into the returned lists. work_before(k) is the number of keys of the
// sets before k (so work_before(num_sets) is that of all). Built in parts, each a range of sets
// with about as many keys as the others': a part counts its sets' entries of each key, then fills
// them in after those of the parts before it. A part's counts take a word per key, so there are
// no more parts than entries per key, and at most threads.
template <class Number, class WorkBefore, class ForEachKey>
std::unique_ptr<Number[]> fill_lists(std::size_t num_sets, std::size_t num_keys, int threads,
                                     WorkBefore work_before, ForEachKey for_each_key,
                                     std::vector<std::uint64_t>& begin) {
  const std::uint64_t entries = work_before(num_sets);
  const std::size_t parts = std::clamp<std::size_t>(entries / std::max<std::size_t>(num_keys, 1), 1,
                                                    static_cast<std::size_t>(threads));
  std::vector<std::size_t> set_bound(parts + 1, num_sets);
  set_bound[0] = 0;
  for (std::size_t t = 1; t < parts; ++t) {
    // The first set whose keys start at or after t / parts of all.
    std::size_t low = set_bound[t - 1];
    std::size_t high = num_sets;
    while (low < high) {
      const std::size_t mid = low + (high - low) / 2;
      if (work_before(mid) * parts < entries * t) {
        low = mid + 1;
      } else {
        high = mid;
      }
    }
    set_bound[t] = low;
  }
  // counts[t * num_keys + key]: part t's entries of key, then the place of its first one.
  std::vector<std::uint64_t> counts(parts * num_keys, 0);
  const auto each_part = [&](const auto& visit) {
    common::run_threads(static_cast<int>(parts), [&](int t) {
      std::uint64_t* own = counts.data() + static_cast<std::size_t>(t) * num_keys;
      for (std::size_t k = set_bound[static_cast<std::size_t>(t)];
           k < set_bound[static_cast<std::size_t>(t) + 1]; ++k) {
        for_each_key(k, [&](std::size_t key) { visit(own[key], k); });
      }
    });
  };
  const auto each_key_range = [&](const auto& visit) {
    common::run_threads(static_cast<int>(parts), [&](int t) {
      const std::size_t end = num_keys * static_cast<std::size_t>(t + 1) / parts;
      for (std::size_t key = num_keys * static_cast<std::size_t>(t) / parts; key < end; ++key) {
        visit(key);
      }
    });
  };
  each_part([](std::uint64_t& count, std::size_t) { ++count; });
  begin.assign(num_keys + 1, 0);
  each_key_range([&](std::size_t key) {
    std::uint64_t total = 0;
    for (std::size_t part = 0; part < parts; ++part) {
      const std::uint64_t count = counts[part * num_keys + key];
      counts[part * num_keys + key] = total;
      total += count;
    }
    begin[key + 1] = total;
  });
  for (std::size_t key = 1; key <= num_keys; ++key) {
    begin[key] += begin[key - 1];
  }
  each_key_range([&](std::size_t key) {
    for (std::size_t part = 0; part < parts; ++part) {
      counts[part * num_keys + key] += begin[key];
    }
  });
  auto lists = std::make_unique_for_overwrite<Number[]>(begin[num_keys]);
  each_part(
      [&lists](std::uint64_t& next, std::size_t k) { lists[next++] = static_cast<Number>(k); });
  return lists;
}

}  // namespace

PredictedSets::PredictedSets(ItemResult sets, std::span<const graph_enum_t> query,
                             graph_enum_t num_vertices, int threads)
    : sets_(std::move(sets)) {
  if (sets_.num_sets() > std::numeric_limits<SetNumber>::max()) {
    sets_ = ItemResult{};
    return;
  }
  try {
    build_tables(query, num_vertices, threads);
    valid_ = true;
  } catch (const std::bad_alloc&) {
    // Tables that do not fit in memory give no prediction: the family and what was built of the
    // tables are freed, and the run goes on with every seed searched again at its commit.
    *this = PredictedSets{};
  }
}

void PredictedSets::build_tables(std::span<const graph_enum_t> query, graph_enum_t num_vertices,
                                 int threads) {
  const std::size_t num_sets = sets_.num_sets();
  threads = common::threads_for(sets_.vertices.size(), threads);
  constexpr std::uint64_t no_query = std::numeric_limits<std::uint64_t>::max();
  std::vector<std::uint64_t> first_position(static_cast<std::size_t>(num_vertices), no_query);
  for (std::size_t i = query.size(); i-- > 0;) {
    first_position[static_cast<std::size_t>(query[i])] = i;
  }
  first_.resize(num_sets);
  hash_.resize(num_sets);
  common::run_threads(threads, [&](int t) {
    const std::size_t end = num_sets * static_cast<std::size_t>(t + 1) / threads;
    for (std::size_t k = num_sets * static_cast<std::size_t>(t) / threads; k < end; ++k) {
      const std::uint64_t begin = k == 0 ? 0 : sets_.ends[k - 1];
      const std::span<graph_enum_t> members(sets_.vertices.data() + begin, sets_.ends[k] - begin);
      std::ranges::sort(members);
      std::uint64_t first = no_query;
      for (const graph_enum_t u : members) {
        first = std::min(first, first_position[static_cast<std::size_t>(u)]);
      }
      first_[k] = first;
      hash_[k] = FamilyComparison::canonical_hash(members);
    }
  });
  // The sets by their first query vertex, so that a seed's own sets are a range of order_; the
  // sets without a query vertex come last.
  order_ = fill_lists<SetNumber>(
      num_sets, query.size() + 1, threads, [](std::size_t k) { return std::uint64_t{k}; },
      [this, &query](std::size_t k, const auto& add) {
        add(static_cast<std::size_t>(std::min<std::uint64_t>(first_[k], query.size())));
      },
      own_begin_);
  // The sets that hold each vertex.
  holding_ = fill_lists<SetNumber>(
      num_sets, static_cast<std::size_t>(num_vertices), threads,
      [this](std::size_t k) { return k == 0 ? std::uint64_t{0} : sets_.ends[k - 1]; },
      [this](std::size_t k, const auto& add) {
        for (const graph_enum_t u : sets_.set(k)) {
          add(static_cast<std::size_t>(u));
        }
      },
      holding_begin_);
}

std::span<const PredictedSets::SetNumber> PredictedSets::own_sets(std::size_t item) const {
  if (item + 1 >= own_begin_.size()) {
    return {};
  }
  return {order_.get() + own_begin_[item], own_begin_[item + 1] - own_begin_[item]};
}

void PredictedSets::copy_own_sets(std::size_t item, ItemResult& out) const {
  for (const SetNumber k : own_sets(item)) {
    out.add_set(sets_.set(k));
  }
}

bool PredictedSets::own_sets_are(std::size_t item, const ItemResult& found,
                                 FamilyComparison& comparison) const {
  return comparison.same_as_canonical(found, sets_, own_sets(item), hash_);
}

template <class Visit>
void PredictedSets::for_each_earlier_set(std::span<const graph_enum_t> query, std::size_t item,
                                         Visit visit) const {
  if (!valid_) {
    return;
  }
  const auto v = static_cast<std::size_t>(query[item]);
  for (std::uint64_t i = holding_begin_[v]; i < holding_begin_[v + 1]; ++i) {
    if (const SetNumber k = holding_[i]; first_[k] < item) {
      visit(std::uint64_t{k});
    }
  }
}

void PredictedSets::earlier_sets(std::span<const graph_enum_t> query, std::size_t item,
                                 std::vector<std::uint64_t>& out) const {
  out.clear();
  for_each_earlier_set(query, item, [&out](std::uint64_t k) { out.push_back(k); });
}

void PredictedSets::copy_earlier_sets(std::span<const graph_enum_t> query, std::size_t item,
                                      ItemResult& out) const {
  for_each_earlier_set(query, item, [this, &out](std::uint64_t k) {
    out.add_set(sets_.set(static_cast<std::size_t>(k)));
  });
}

// A hash of a set's sorted members, each mixed into the running value: the sets of a family then
// sort mostly by one comparison of numbers instead of a walk over the members that many of them
// share (every own set of a seed holds the seed, and often most of its neighbours).
std::uint64_t FamilyComparison::canonical_hash(std::span<const graph_enum_t> sorted) {
  std::uint64_t h = sorted.size();
  for (const graph_enum_t u : sorted) {
    h = common::mix_bits(h ^ static_cast<std::uint32_t>(u));
  }
  return h;
}

void FamilyComparison::Canonical::fill(const ItemResult& family) {
  members.clear();
  sets.clear();
  for (std::size_t i = 0; i < family.num_sets(); ++i) {
    const std::span<const graph_enum_t> set = family.set(i);
    const std::uint64_t from = members.size();
    members.insert(members.end(), set.begin(), set.end());
    std::sort(members.begin() + static_cast<std::ptrdiff_t>(from), members.end());
    sets.push_back({.hash = canonical_hash(std::span(members).subspan(from)),
                    .begin = from,
                    .end = members.size()});
  }
  std::sort(sets.begin(), sets.end(), [this](const Set& x, const Set& y) {
    return canonical_less(x.hash, std::span(members.data() + x.begin, x.end - x.begin), y.hash,
                          std::span(members.data() + y.begin, y.end - y.begin));
  });
}

bool FamilyComparison::same_as_canonical(const ItemResult& a, const ItemResult& b,
                                         std::span<const std::uint32_t> picked,
                                         std::span<const std::uint64_t> hashes) {
  if (a.num_sets() != picked.size()) {
    return false;
  }
  a_.fill(a);
  picked_.assign(picked.begin(), picked.end());
  std::ranges::sort(picked_, [&](std::uint32_t x, std::uint32_t y) {
    return canonical_less(hashes[x], b.set(x), hashes[y], b.set(y));
  });
  for (std::size_t k = 0; k < picked_.size(); ++k) {
    const std::uint32_t set = picked_[k];
    if (a_.sets[k].hash != hashes[set] || !std::ranges::equal(a_.of(k), b.set(set))) {
      return false;
    }
  }
  return true;
}

bool FamilyComparison::same(const ItemResult& a, const ItemResult& b) {
  if (a.num_sets() != b.num_sets() || a.vertices.size() != b.vertices.size()) {
    return false;
  }
  a_.fill(a);
  b_.fill(b);
  return equal(a_, b_);
}

bool FamilyComparison::equal(const Canonical& a, const Canonical& b) {
  if (a.members.size() != b.members.size()) {
    return false;
  }
  for (std::size_t k = 0; k < a.sets.size(); ++k) {
    if (a.sets[k].hash != b.sets[k].hash || !std::ranges::equal(a.of(k), b.of(k))) {
      return false;
    }
  }
  return true;
}

bool same_family(const ItemResult& a, const ItemResult& b) {
  FamilyComparison comparison;
  return comparison.same(a, b);
}

}  // namespace parallel
