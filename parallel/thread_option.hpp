// The threads a parallel run gives work to, whatever its command line or front end asked for.
#pragma once

#include <cstddef>

namespace parallel {

// The most search threads a run starts in one process, whatever --threads asks: on any machine
// of today more would only wait on one another, each holding a search state of its own.
constexpr int most_threads = 1024;

// The threads that a run of items asked to use threads gives work to: at least one, at most
// most_threads, and no more than there are items.
[[nodiscard]] int useful_threads(int threads, std::size_t items);

}  // namespace parallel
