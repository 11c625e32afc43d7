// The predicted family of a classic run's sets, and the comparison of two families.
#include "predicted_sets.hpp"

#include <algorithm>
#include <limits>
#include <span>
#include <utility>

namespace parallel {

PredictedSets::PredictedSets(const ItemResult& sets, std::span<const graph_enum_t> query,
                             graph_enum_t num_vertices) {
  constexpr std::uint64_t no_query = std::numeric_limits<std::uint64_t>::max();
  std::vector<std::uint64_t> first_position(static_cast<std::size_t>(num_vertices), no_query);
  for (std::size_t i = query.size(); i-- > 0;) {
    first_position[static_cast<std::size_t>(query[i])] = i;
  }
  // The sets in the order of their first query vertex, so that a seed's own sets are a range.
  std::vector<std::pair<std::uint64_t, std::size_t>> order;
  order.reserve(sets.num_sets());
  for (std::size_t k = 0; k < sets.num_sets(); ++k) {
    std::uint64_t first = no_query;
    for (const graph_enum_t u : sets.set(k)) {
      first = std::min(first, first_position[static_cast<std::size_t>(u)]);
    }
    order.emplace_back(first, k);
  }
  std::stable_sort(order.begin(), order.end());
  first_.reserve(order.size());
  for (const auto& [first, k] : order) {
    sets_.add_set(sets.set(k));
    first_.push_back(first);
  }
  // Which sets hold each vertex, in set order: counted, then filled in place.
  holding_begin_.assign(static_cast<std::size_t>(num_vertices) + 1, 0);
  for (const graph_enum_t u : sets_.vertices) {
    ++holding_begin_[static_cast<std::size_t>(u) + 1];
  }
  for (std::size_t v = 1; v < holding_begin_.size(); ++v) {
    holding_begin_[v] += holding_begin_[v - 1];
  }
  holding_.resize(sets_.vertices.size());
  std::vector<std::uint64_t> next(holding_begin_.begin(), holding_begin_.end() - 1);
  for (std::size_t k = 0; k < sets_.num_sets(); ++k) {
    for (const graph_enum_t u : sets_.set(k)) {
      holding_[next[static_cast<std::size_t>(u)]++] = k;
    }
  }
  valid_ = true;
}

void PredictedSets::copy_own_sets(std::size_t item, ItemResult& out) const {
  const auto begin = std::lower_bound(first_.begin(), first_.end(), item);
  const auto end = std::upper_bound(begin, first_.end(), item);
  for (auto k = static_cast<std::size_t>(begin - first_.begin());
       k < static_cast<std::size_t>(end - first_.begin()); ++k) {
    out.add_set(sets_.set(k));
  }
}

void PredictedSets::copy_earlier_sets(std::span<const graph_enum_t> query, std::size_t item,
                                      ItemResult& out) const {
  if (!valid_) {
    return;
  }
  const auto v = static_cast<std::size_t>(query[item]);
  for (std::uint64_t i = holding_begin_[v]; i < holding_begin_[v + 1]; ++i) {
    const auto k = static_cast<std::size_t>(holding_[i]);
    if (first_[k] < item) {
      out.add_set(sets_.set(k));
    }
  }
}

namespace {

// A family with each set's members sorted, and its sets in sorted order, in two flat arrays.
struct Canonical {
  std::vector<graph_enum_t> members;  // the family's vertices, each set's sorted
  using Range = std::pair<std::uint64_t, std::uint64_t>;  // [begin, end) in members
  std::vector<Range> sets;                                // sorted

  [[nodiscard]] std::span<const graph_enum_t> of(const Range& range) const {
    return {members.data() + range.first, range.second - range.first};
  }
};

Canonical canonical(const ItemResult& family) {
  Canonical c;
  c.members = family.vertices;
  c.sets.reserve(family.num_sets());
  for (std::size_t k = 0; k < family.num_sets(); ++k) {
    const std::uint64_t begin = k == 0 ? 0 : family.ends[k - 1];
    c.sets.emplace_back(begin, family.ends[k]);
    std::sort(c.members.begin() + static_cast<std::ptrdiff_t>(begin),
              c.members.begin() + static_cast<std::ptrdiff_t>(family.ends[k]));
  }
  std::sort(c.sets.begin(), c.sets.end(),
            [&c](const Canonical::Range& x, const Canonical::Range& y) {
              return std::ranges::lexicographical_compare(c.of(x), c.of(y));
            });
  return c;
}

}  // namespace

bool same_family(const ItemResult& a, const ItemResult& b) {
  if (a.num_sets() != b.num_sets() || a.vertices.size() != b.vertices.size()) {
    return false;
  }
  const Canonical ca = canonical(a);
  const Canonical cb = canonical(b);
  for (std::size_t k = 0; k < ca.sets.size(); ++k) {
    if (!std::ranges::equal(ca.of(ca.sets[k]), cb.of(cb.sets[k]))) {
      return false;
    }
  }
  return true;
}

}  // namespace parallel
