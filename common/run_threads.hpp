// Runs one piece of work per thread index and waits for all of them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <exception>
#include <new>
#include <span>
#include <system_error>
#include <thread>
#include <vector>

namespace common {

// Runs work(t) for t = 0 .. threads - 1 and returns when every call has returned: all but the
// last on threads of their own, the last on the calling thread, and any that no thread could be
// started for (the system gave none, or no memory for one) on the calling thread too. A call
// that throws (an allocation that fails under a memory limit) does not end the process: once
// every call has returned, the exception of the lowest t that threw is raised here.
template <class Work>
void run_threads(int threads, const Work& work) {
  const auto count = static_cast<std::size_t>(threads > 0 ? threads : 0);
  std::vector<std::thread> workers;
  workers.reserve(count);
  std::vector<std::exception_ptr> failures(count);
  const auto guarded = [&work, &failures](int t) noexcept {
    try {
      work(t);
    } catch (...) {
      failures[static_cast<std::size_t>(t)] = std::current_exception();
    }
  };
  int started = 0;
  for (; started + 1 < threads; ++started) {
    try {
      workers.emplace_back([&guarded, started] { guarded(started); });
    } catch (const std::system_error&) {
      break;
    } catch (const std::bad_alloc&) {
      break;
    }
  }
  for (int t = started; t < threads; ++t) {
    guarded(t);
  }
  for (std::thread& worker : workers) {
    worker.join();
  }
  for (const std::exception_ptr& failure : failures) {
    if (failure != nullptr) {
      std::rethrow_exception(failure);
    }
  }
}

// The threads worth starting for work of the given size (entries to fill, sort or scan): one
// below 2^16, where starting them costs about as much as they save; else threads, at least one.
[[nodiscard]] inline int threads_for(std::size_t work, int threads) {
  return work < (std::size_t{1} << 16) ? 1 : std::max(threads, 1);
}

// The bounds of parts ranges of [0, n), n = prefix.size() - 1, whose weights are about equal:
// prefix holds running totals (prefix[0] = 0, prefix[v + 1] - prefix[v] the weight of v), and
// range t is [bounds[t], bounds[t + 1]). Needs parts >= 1 and a non-empty prefix.
template <class Total>
[[nodiscard]] std::vector<std::size_t> balanced_ranges(std::span<const Total> prefix, int parts) {
  const std::size_t n = prefix.size() - 1;
  std::vector<std::size_t> bounds(static_cast<std::size_t>(parts) + 1, n);
  bounds[0] = 0;
  for (int t = 1; t < parts; ++t) {
    const Total share =
        prefix[n] / static_cast<Total>(parts) * static_cast<Total>(t) +
        prefix[n] % static_cast<Total>(parts) * static_cast<Total>(t) / static_cast<Total>(parts);
    bounds[static_cast<std::size_t>(t)] = static_cast<std::size_t>(
        std::upper_bound(prefix.begin(), prefix.end(), share) - prefix.begin() - 1);
  }
  return bounds;
}

}  // namespace common
