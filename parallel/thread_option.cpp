// The threads a parallel run gives work to.
#include "parallel/thread_option.hpp"

#include <algorithm>

namespace parallel {

int useful_threads(int threads, std::size_t items) {
  // The minimum is taken before the cast, so an item count beyond int becomes 1024 instead of
  // overflowing. No items give 0 here and one thread below.
  const int by_items = static_cast<int>(std::min<std::size_t>(items, most_threads));
  return std::max(1, std::min(threads, by_items));
}

}  // namespace parallel
