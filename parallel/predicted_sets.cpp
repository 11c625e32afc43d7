// The predicted family of a classic run's sets, and the comparison of two families.
#include "predicted_sets.hpp"

#include <algorithm>
#include <limits>
#include <span>
#include <utility>

namespace parallel {

PredictedSets::PredictedSets(ItemResult sets, std::span<const graph_enum_t> query,
                             graph_enum_t num_vertices) {
  constexpr std::uint64_t no_query = std::numeric_limits<std::uint64_t>::max();
  std::vector<std::uint64_t> first_position(static_cast<std::size_t>(num_vertices), no_query);
  for (std::size_t i = query.size(); i-- > 0;) {
    first_position[static_cast<std::size_t>(query[i])] = i;
  }
  first_.reserve(sets.num_sets());
  for (std::size_t k = 0; k < sets.num_sets(); ++k) {
    std::uint64_t first = no_query;
    for (const graph_enum_t u : sets.set(k)) {
      first = std::min(first, first_position[static_cast<std::size_t>(u)]);
    }
    first_.push_back(first);
  }
  // The sets in the order of their first query vertex (a counting sort, stable), so that a
  // seed's own sets are a range of order_; the sets without a query vertex come last.
  const std::size_t buckets = query.size() + 1;
  own_begin_.assign(buckets + 1, 0);
  for (const std::uint64_t first : first_) {
    ++own_begin_[std::min<std::uint64_t>(first, query.size()) + 1];
  }
  for (std::size_t b = 1; b < own_begin_.size(); ++b) {
    own_begin_[b] += own_begin_[b - 1];
  }
  order_.resize(first_.size());
  std::vector<std::uint64_t> place(own_begin_.begin(), own_begin_.end() - 1);
  for (std::size_t k = 0; k < first_.size(); ++k) {
    order_[place[std::min<std::uint64_t>(first_[k], query.size())]++] = k;
  }
  sets_ = std::move(sets);
  // Which sets hold each vertex, by first_: counted, then filled in place.
  holding_begin_.assign(static_cast<std::size_t>(num_vertices) + 1, 0);
  for (const graph_enum_t u : sets_.vertices) {
    ++holding_begin_[static_cast<std::size_t>(u) + 1];
  }
  for (std::size_t v = 1; v < holding_begin_.size(); ++v) {
    holding_begin_[v] += holding_begin_[v - 1];
  }
  holding_.resize(sets_.vertices.size());
  std::vector<std::uint64_t> next(holding_begin_.begin(), holding_begin_.end() - 1);
  for (const std::uint64_t k : order_) {
    for (const graph_enum_t u : sets_.set(static_cast<std::size_t>(k))) {
      holding_[next[static_cast<std::size_t>(u)]++] = k;
    }
  }
  valid_ = true;
}

std::span<const std::uint64_t> PredictedSets::own_sets(std::size_t item) const {
  if (item + 1 >= own_begin_.size()) {
    return {};
  }
  return {order_.data() + own_begin_[item], own_begin_[item + 1] - own_begin_[item]};
}

void PredictedSets::copy_own_sets(std::size_t item, ItemResult& out) const {
  for (const std::uint64_t k : own_sets(item)) {
    out.add_set(sets_.set(static_cast<std::size_t>(k)));
  }
}

bool PredictedSets::own_sets_are(std::size_t item, const ItemResult& found,
                                 FamilyComparison& comparison) const {
  return comparison.same(found, sets_, own_sets(item));
}

std::span<const std::uint64_t> PredictedSets::earlier_sets(std::span<const graph_enum_t> query,
                                                           std::size_t item) const {
  if (!valid_) {
    return {};
  }
  const auto v = static_cast<std::size_t>(query[item]);
  const std::span<const std::uint64_t> holding(holding_.data() + holding_begin_[v],
                                               holding_begin_[v + 1] - holding_begin_[v]);
  const auto end = std::ranges::partition_point(
      holding, [this, item](std::uint64_t k) { return first_[static_cast<std::size_t>(k)] < item; });
  return holding.first(static_cast<std::size_t>(end - holding.begin()));
}

void PredictedSets::copy_earlier_sets(std::span<const graph_enum_t> query, std::size_t item,
                                      ItemResult& out) const {
  for (const std::uint64_t k : earlier_sets(query, item)) {
    out.add_set(sets_.set(static_cast<std::size_t>(k)));
  }
}

void FamilyComparison::Canonical::fill(const ItemResult& family,
                                       std::span<const std::uint64_t> picked) {
  members.clear();
  sets.clear();
  const std::size_t count = picked.empty() ? family.num_sets() : picked.size();
  for (std::size_t i = 0; i < count; ++i) {
    const std::span<const graph_enum_t> set =
        family.set(picked.empty() ? i : static_cast<std::size_t>(picked[i]));
    const std::uint64_t from = members.size();
    members.insert(members.end(), set.begin(), set.end());
    std::sort(members.begin() + static_cast<std::ptrdiff_t>(from), members.end());
    sets.emplace_back(from, members.size());
  }
  std::sort(sets.begin(), sets.end(), [this](const auto& x, const auto& y) {
    return std::ranges::lexicographical_compare(
        std::span(members.data() + x.first, x.second - x.first),
        std::span(members.data() + y.first, y.second - y.first));
  });
}

bool FamilyComparison::same(const ItemResult& a, const ItemResult& b,
                            std::span<const std::uint64_t> picked) {
  if (a.num_sets() != picked.size()) {
    return false;
  }
  if (picked.empty()) {
    return true;  // (an empty picked would fill b_ with every set of b)
  }
  a_.fill(a, {});
  b_.fill(b, picked);
  return equal(a_, b_);
}

bool FamilyComparison::same(const ItemResult& a, const ItemResult& b) {
  if (a.num_sets() != b.num_sets() || a.vertices.size() != b.vertices.size()) {
    return false;
  }
  a_.fill(a, {});
  b_.fill(b, {});
  return equal(a_, b_);
}

bool FamilyComparison::equal(const Canonical& a, const Canonical& b) {
  if (a.members.size() != b.members.size()) {
    return false;
  }
  for (std::size_t k = 0; k < a.sets.size(); ++k) {
    if (!std::ranges::equal(a.of(k), b.of(k))) {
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
