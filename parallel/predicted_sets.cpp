// The predicted family of a classic run's sets, and the comparison of two families.
#include "predicted_sets.hpp"

#include <algorithm>
#include <limits>
#include <memory>
#include <span>
#include <utility>

#include "mix_bits.hpp"
#include "run_threads.hpp"

namespace parallel {

PredictedSets::PredictedSets(ItemResult sets, std::span<const graph_enum_t> query,
                             graph_enum_t num_vertices, int threads)
    : sets_(std::move(sets)) {
  const std::size_t num_sets = sets_.num_sets();
  threads = common::threads_for(sets_.vertices.size(), threads);
  constexpr std::uint64_t no_query = std::numeric_limits<std::uint64_t>::max();
  std::vector<std::uint64_t> first_position(static_cast<std::size_t>(num_vertices), no_query);
  for (std::size_t i = query.size(); i-- > 0;) {
    first_position[static_cast<std::size_t>(query[i])] = i;
  }
  first_.resize(num_sets);
  common::run_threads(threads, [&](int t) {
    const std::size_t end = num_sets * static_cast<std::size_t>(t + 1) / threads;
    for (std::size_t k = num_sets * static_cast<std::size_t>(t) / threads; k < end; ++k) {
      std::uint64_t first = no_query;
      for (const graph_enum_t u : sets_.set(k)) {
        first = std::min(first, first_position[static_cast<std::size_t>(u)]);
      }
      first_[k] = first;
    }
  });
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
  order_.resize(num_sets);
  std::vector<std::uint64_t> place(own_begin_.begin(), own_begin_.end() - 1);
  for (std::size_t k = 0; k < num_sets; ++k) {
    order_[place[std::min<std::uint64_t>(first_[k], query.size())]++] = k;
  }
  // Which sets hold each vertex, in set order: counted, then filled in place, each thread
  // owning a range of vertices (of about as many entries as the others') and reading every
  // set, but writing its own vertices' entries only.
  const auto vertices = static_cast<std::size_t>(num_vertices);
  holding_begin_.assign(vertices + 1, 0);
  for (const graph_enum_t u : sets_.vertices) {
    ++holding_begin_[static_cast<std::size_t>(u) + 1];
  }
  for (std::size_t v = 1; v < holding_begin_.size(); ++v) {
    holding_begin_[v] += holding_begin_[v - 1];
  }
  holding_ = std::make_unique_for_overwrite<std::uint64_t[]>(holding_begin_[vertices]);
  std::vector<std::uint64_t> next(holding_begin_.begin(), holding_begin_.end() - 1);
  const std::vector<std::size_t> bound =
      common::balanced_ranges(std::span<const std::uint64_t>(holding_begin_), threads);
  common::run_threads(threads, [&](int t) {
    const std::size_t first = bound[static_cast<std::size_t>(t)];
    const std::size_t last = bound[static_cast<std::size_t>(t) + 1];
    if (first >= last) {
      return;
    }
    for (std::size_t k = 0; k < num_sets; ++k) {
      for (const graph_enum_t u : sets_.set(k)) {
        const auto v = static_cast<std::size_t>(u);
        if (v >= first && v < last) {
          holding_[next[v]++] = k;
        }
      }
    }
  });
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

template <class Visit>
void PredictedSets::for_each_earlier_set(std::span<const graph_enum_t> query, std::size_t item,
                                         Visit visit) const {
  if (!valid_) {
    return;
  }
  const auto v = static_cast<std::size_t>(query[item]);
  for (std::uint64_t i = holding_begin_[v]; i < holding_begin_[v + 1]; ++i) {
    if (const std::uint64_t k = holding_[i]; first_[static_cast<std::size_t>(k)] < item) {
      visit(k);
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

namespace {

// Set i of a family is its set i.
constexpr auto every_set = [](std::size_t i) { return i; };

// A hash of a set's sorted members, each mixed into the running value: the sets of a family then
// sort mostly by one comparison of numbers instead of a walk over the members that many of them
// share (every own set of a seed holds the seed, and often most of its neighbours).
std::uint64_t hash_of(std::span<const graph_enum_t> sorted) {
  std::uint64_t h = sorted.size();
  for (const graph_enum_t u : sorted) {
    h = common::mix_bits(h ^ static_cast<std::uint32_t>(u));
  }
  return h;
}

}  // namespace

template <class SetNumber>
void FamilyComparison::Canonical::fill(const ItemResult& family, std::size_t count,
                                       SetNumber number) {
  members.clear();
  sets.clear();
  for (std::size_t i = 0; i < count; ++i) {
    const std::span<const graph_enum_t> set = family.set(number(i));
    const std::uint64_t from = members.size();
    members.insert(members.end(), set.begin(), set.end());
    std::sort(members.begin() + static_cast<std::ptrdiff_t>(from), members.end());
    sets.push_back(
        {.hash = hash_of(std::span(members).subspan(from)), .begin = from, .end = members.size()});
  }
  // Equal sets have equal hashes, so the order puts them side by side whatever the family's
  // order; sets of equal hash are ordered by their members, so that the order is total.
  std::sort(sets.begin(), sets.end(), [this](const Set& x, const Set& y) {
    if (x.hash != y.hash) {
      return x.hash < y.hash;
    }
    return std::ranges::lexicographical_compare(
        std::span(members.data() + x.begin, x.end - x.begin),
        std::span(members.data() + y.begin, y.end - y.begin));
  });
}

bool FamilyComparison::same(const ItemResult& a, const ItemResult& b,
                            std::span<const std::uint64_t> picked) {
  if (a.num_sets() != picked.size()) {
    return false;
  }
  a_.fill(a, a.num_sets(), every_set);
  b_.fill(b, picked.size(),
          [picked](std::size_t i) { return static_cast<std::size_t>(picked[i]); });
  return equal(a_, b_);
}

bool FamilyComparison::same(const ItemResult& a, const ItemResult& b) {
  if (a.num_sets() != b.num_sets() || a.vertices.size() != b.vertices.size()) {
    return false;
  }
  a_.fill(a, a.num_sets(), every_set);
  b_.fill(b, b.num_sets(), every_set);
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
