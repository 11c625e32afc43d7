// The predicted family of a classic run's sets, and the comparison of two families.
#include "predicted_sets.hpp"

#include <algorithm>
#include <limits>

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
  containment::init_index(index_, num_vertices);
  first_.reserve(order.size());
  for (const auto& [first, k] : order) {
    sets_.add_set(sets.set(k));
    first_.push_back(first);
    (void)containment::add_set(index_, sets.set(k));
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
  containment::for_each_set_holding(index_, query[item], [&](std::int64_t set) {
    const auto k = static_cast<std::size_t>(set);
    if (first_[k] < item) {
      out.add_set(sets_.set(k));
    }
  });
}

namespace {

// The sets of family, each sorted, in sorted order.
std::vector<std::vector<graph_enum_t>> canonical(const ItemResult& family) {
  std::vector<std::vector<graph_enum_t>> sets;
  sets.reserve(family.num_sets());
  for (std::size_t k = 0; k < family.num_sets(); ++k) {
    const std::span<const graph_enum_t> s = family.set(k);
    sets.emplace_back(s.begin(), s.end());
    std::sort(sets.back().begin(), sets.back().end());
  }
  std::sort(sets.begin(), sets.end());
  return sets;
}

}  // namespace

bool same_family(const ItemResult& a, const ItemResult& b) {
  if (a.num_sets() != b.num_sets() || a.vertices.size() != b.vertices.size()) {
    return false;
  }
  return canonical(a) == canonical(b);
}

}  // namespace parallel
