// Work in phases on threads started once: the report's union graph and page data are made in
// two or three steps that each need the one before finished, and on a loaded machine every start
// and join of a set of threads waits for the slowest of them to be scheduled.
#pragma once

#include <algorithm>
#include <atomic>
#include <barrier>
#include <cstddef>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace report {

// Runs phase(p) on every thread for p = 0 .. phases - 1, on `threads` threads started once (the
// calling thread one of them; fewer when the system gives no more), and between(p) on one of
// them after every thread has left phase p and before any enters phase p + 1. A phase hands its
// work out itself (a shared counter), so that it does not depend on how many threads run it. The
// first exception raised by a phase or between() is raised here once every thread has returned;
// the phases after it are skipped.
template <class Phase, class Between>
void run_phases(int threads, int phases, const Phase& phase, const Between& between) {
  std::mutex failure_mutex;
  std::exception_ptr failure;
  std::atomic<bool> failed{false};
  const auto record = [&]() noexcept {
    const std::lock_guard<std::mutex> lock(failure_mutex);
    if (failure == nullptr) {
      failure = std::current_exception();
    }
    failed.store(true, std::memory_order_relaxed);
  };
  int finished = 0;  // the phase whose between() runs next; touched by the completion only
  const auto completion = [&]() noexcept {
    try {
      if (!failed.load(std::memory_order_relaxed)) {
        between(finished);
      }
    } catch (...) {
      record();
    }
    ++finished;
  };
  const auto count = static_cast<std::ptrdiff_t>(std::max(threads, 1));
  std::barrier sync(count, completion);
  const auto participate = [&]() noexcept {
    for (int p = 0; p < phases; ++p) {
      if (!failed.load(std::memory_order_relaxed)) {
        try {
          phase(p);
        } catch (...) {
          record();
        }
      }
      if (p + 1 < phases) {
        sync.arrive_and_wait();
      }
    }
  };
  std::vector<std::thread> workers;
  std::ptrdiff_t started = 0;
  try {
    workers.reserve(static_cast<std::size_t>(count - 1));
    for (; started + 1 < count; ++started) {
      workers.emplace_back(participate);
    }
  } catch (const std::system_error&) {
  } catch (const std::bad_alloc&) {
  }
  // The threads that could not be started take no part in any phase.
  if (phases > 1) {
    for (std::ptrdiff_t missing = started + 1; missing < count; ++missing) {
      sync.arrive_and_drop();
    }
  }
  participate();
  for (std::thread& worker : workers) {
    worker.join();
  }
  if (failure != nullptr) {
    std::rethrow_exception(failure);
  }
}

// Takes the next of `parts` parts from next until none is left, calling work(part) for each.
template <class Work>
void take_parts(std::atomic<std::size_t>& next, std::size_t parts, const Work& work) {
  for (std::size_t part = next.fetch_add(1, std::memory_order_relaxed); part < parts;
       part = next.fetch_add(1, std::memory_order_relaxed)) {
    work(part);
  }
}

}  // namespace report
