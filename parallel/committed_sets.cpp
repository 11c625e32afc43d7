// The committed sets: a flat store of the sets and the containment index's lists of the sets
// that hold each vertex, behind one lock. The lists are brought up to date when they are read,
// not at every commit: a run whose prediction holds never reads them.
#include "parallel/committed_sets.hpp"

#include <mutex>
#include <span>

namespace parallel {

CommittedSets::CommittedSets(graph_enum_t num_vertices) {
  containment::init_index(index_, num_vertices);
}

void CommittedSets::append(const ItemResult& result) {
  const std::lock_guard lock(mutex_);
  for (std::size_t k = 0; k < result.num_sets(); ++k) {
    const std::span<const graph_enum_t> members = result.set(k);
    vertices_.insert(vertices_.end(), members.begin(), members.end());
    ends_.push_back(vertices_.size());
  }
}

void CommittedSets::index_all() const {
  for (auto k = static_cast<std::size_t>(containment::num_sets(index_)); k < ends_.size(); ++k) {
    const std::uint64_t begin = k == 0 ? 0 : ends_[k - 1];
    (void)containment::add_set(
        index_, std::span<const graph_enum_t>(vertices_.data() + begin, ends_[k] - begin));
  }
}

std::uint64_t CommittedSets::copy_sets_holding(graph_enum_t vertex, ItemResult& out) const {
  const std::lock_guard lock(mutex_);
  index_all();
  containment::for_each_set_holding(index_, vertex, [&](std::int64_t set) {
    const auto k = static_cast<std::size_t>(set);
    const std::uint64_t begin = k == 0 ? 0 : ends_[k - 1];
    out.add_set(std::span<const graph_enum_t>(vertices_.data() + begin, ends_[k] - begin));
  });
  return ends_.size();
}

bool CommittedSets::holds_since(graph_enum_t vertex, std::uint64_t from) const {
  const std::lock_guard lock(mutex_);
  index_all();
  const std::int64_t last = containment::last_set_holding(index_, vertex);
  return last >= 0 && static_cast<std::uint64_t>(last) >= from;
}

}  // namespace parallel
