// The ordered commit of the seeds' sets. Seeds are committed in seed order and a seed's sets
// largest first, so that every maximal set that can contain a set is written before it: a
// superset's first seed is never later, and within a seed it is larger.
#include <algorithm>
#include <numeric>

#include "fast_search.hpp"

namespace fast {

void init_committer(Committer& committer, vertex_t num_vertices, const Thresholds& thresholds) {
  containment::init_index(committer.index, num_vertices);
  committer.record = !thresholds.hereditary;
  committer.order.clear();
}

std::int64_t commit_seed(Committer& committer, const SeedSets& sets, SetSink& sink) {
  const auto begin = [&sets](std::size_t i) { return i == 0 ? 0 : sets.ends[i - 1]; };
  std::vector<std::int64_t>& order = committer.order;
  order.resize(sets.ends.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::int64_t a, std::int64_t b) {
    const auto ia = static_cast<std::size_t>(a);
    const auto ib = static_cast<std::size_t>(b);
    return sets.ends[ia] - begin(ia) > sets.ends[ib] - begin(ib);
  });
  std::int64_t written = 0;
  for (const std::int64_t i : order) {
    const auto index = static_cast<std::size_t>(i);
    const std::span<const vertex_t> members(
        sets.members.data() + begin(index),
        static_cast<std::size_t>(sets.ends[index] - begin(index)));
    if (sets.maximal[index] == 0 && containment::has_container(committer.index, members)) {
      continue;
    }
    if (committer.record) {
      containment::add_set(committer.index, members);
    }
    sink.write_set(members);
    ++written;
  }
  return written;
}

}  // namespace fast
