// Batches of written sets on their way from the committing thread to the thread that writes them
// out, bounded in bytes: the commit goes on with the next seeds while the lines of the last are
// formatted and written, and the writing thread is the one that owns the sink and the stop hook.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <vector>

#include "parallel/ordered_run.hpp"

namespace parallel {

// Every member function is thread-safe; one thread pushes and one pops.
class BatchQueue {
 public:
  explicit BatchQueue(std::size_t max_bytes) : max_bytes_(max_bytes) {}

  // An empty batch to fill (no sets, no counters), with the buffers of one written before when
  // there is one.
  [[nodiscard]] ItemResult spare();
  // Queues batch, waiting while the batches queued hold more than max_bytes (a batch is always
  // taken when none is queued). Returns false, the batch dropped, once the reader has quit.
  bool push(ItemResult&& batch);
  // Nothing more comes: the reader takes what is queued, then learns that the queue is closed.
  void close();

  enum class Next { batch, idle, closed };
  // Moves the next batch into out (what out held goes back to the spares): batch; idle when none
  // came within timeout; closed once the queue is closed and empty.
  Next pop(ItemResult& out, std::chrono::milliseconds timeout);
  // The reader takes nothing more: every push from now on, and one that waits, returns false.
  void quit();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;  // a batch queued, taken, the queue closed or quit
  std::deque<ItemResult> queued_;
  std::vector<ItemResult> spares_;
  std::size_t max_bytes_;
  std::size_t queued_bytes_ = 0;
  bool closed_ = false;
  bool quit_ = false;
};

}  // namespace parallel
