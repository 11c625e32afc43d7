// The control of a running search from outside it: a stop request that any thread (or a
// signal-watching thread) may set, a hook that the search thread calls every few thousand steps
// (progress, time limits), and a limit on the number of sets written. The search reads the
// request with one relaxed load per poll and per set written, and unwinds at its next safe
// point, where every line written is complete.
#pragma once

#include <atomic>
#include <cstdint>

#include "common/stop_reason.hpp"

namespace korvex {

// Why a run ended early; none for a run that searched every query vertex.
using StopReason = common::StopReason;

struct RunControl {
  std::atomic<int> stop{0};               // a StopReason; any thread may set it
  void (*poll)(void* context) = nullptr;  // called on the search thread about every poll_steps
  void* context = nullptr;                //   steps, when set
  std::int64_t max_results = -1;          // stop once this many sets are written; -1: no limit
  std::int64_t poll_steps = 4096;         // search steps between two polls, at least 1
};

// The stop reason requested so far.
[[nodiscard]] inline StopReason stop_reason(const RunControl& control) {
  return static_cast<StopReason>(control.stop.load(std::memory_order_relaxed));
}

// Asks the search to stop for reason, unless a stop was asked already (the first reason stays).
inline void request_stop(RunControl& control, StopReason reason) {
  int none = 0;
  control.stop.compare_exchange_strong(none, static_cast<int>(reason), std::memory_order_relaxed);
}

}  // namespace korvex
