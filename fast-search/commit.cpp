// The ordered commit of the seeds' sets. Every set a seed's search keeps is already known to be
// maximal (the subproblem holds every vertex a superset could add), so the commit writes them in
// the order found, seed after seed in seed order.
#include "fast_search.hpp"

namespace fast {

std::int64_t commit_seed(const SeedSets& sets, SetSink& sink) {
  std::int64_t begin = 0;
  for (const std::int64_t end : sets.ends) {
    sink.write_set(std::span<const vertex_t>(sets.members.data() + begin,
                                             static_cast<std::size_t>(end - begin)));
    begin = end;
  }
  return static_cast<std::int64_t>(sets.ends.size());
}

}  // namespace fast
