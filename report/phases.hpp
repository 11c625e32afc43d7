// Work in phases on threads started once: the report's union graph and page data are made in
// steps that each need the one before finished, and on a loaded machine a join (or a barrier)
// waits for the slowest thread to be scheduled, even one that has no work left to take.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace report {

namespace detail {

// What run_phases' threads share. A thread that starts late finds the phases done and ends
// without touching phase or between, which may be gone by then: it holds this record only.
template <class Phase, class Between>
struct PhaseState {
  const Phase* phase;
  const Between* between;
  int phases;
  std::mutex mutex;
  std::condition_variable advanced;
  int current = 0;       // the phase open to threads; phases once all are done
  int inside = 0;        // threads in phase(current)
  bool closing = false;  // between(current) runs: no thread enters phase(current) any more
  std::exception_ptr failure;

  // Takes part in the phases from the current one on until all are done.
  void participate() noexcept {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      advanced.wait(lock, [this] { return !closing; });
      if (current >= phases) {
        return;
      }
      const int p = current;
      ++inside;
      lock.unlock();
      std::exception_ptr raised;
      try {
        (*phase)(p);
      } catch (...) {
        raised = std::current_exception();
      }
      lock.lock();
      if (raised != nullptr && failure == nullptr) {
        failure = raised;
      }
      if (--inside > 0) {
        // Every part of phase p is taken: wait for the others to finish theirs.
        advanced.wait(lock, [this, p] { return current != p; });
        continue;
      }
      // The last thread out of phase p closes it.
      closing = true;
      if (failure == nullptr && p + 1 < phases) {
        lock.unlock();
        try {
          (*between)(p);
        } catch (...) {
          raised = std::current_exception();
        }
        lock.lock();
        if (raised != nullptr) {
          failure = raised;
        }
      }
      current = failure != nullptr ? phases : p + 1;
      closing = false;
      advanced.notify_all();
    }
  }
};

}  // namespace detail

// Runs phase(p) for p = 0 .. phases - 1 on up to `threads` threads started once (the calling
// thread one of them; fewer when the system gives no more), and between(p) on one of them once
// every thread that entered phase p has left it, before any enters phase p + 1. A phase hands its
// work out itself (a shared counter that phase(p) takes parts from until none is left), so that a
// thread that gets no processor for a while (a machine shared with other work) holds up nothing:
// the phases go on without it, and it ends at once when it comes. Returns once the last phase is
// done; the first exception raised by a phase or between() is raised then, the phases after it
// skipped.
template <class Phase, class Between>
void run_phases(int threads, int phases, const Phase& phase, const Between& between) {
  const auto state = std::make_shared<detail::PhaseState<Phase, Between>>();
  state->phase = &phase;
  state->between = &between;
  state->phases = phases;
  for (int t = 1; t < threads; ++t) {
    try {
      std::thread([state] { state->participate(); }).detach();
    } catch (const std::system_error&) {
      break;
    } catch (const std::bad_alloc&) {
      break;
    }
  }
  state->participate();
  // The calling thread leaves only once the last phase is done, when no thread is in one.
  std::unique_lock<std::mutex> lock(state->mutex);
  state->advanced.wait(lock, [&state] { return state->current >= state->phases; });
  if (state->failure != nullptr) {
    std::rethrow_exception(state->failure);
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
