/*
 * Passes batches from producers to a consumer through a byte-bounded queue under one mutex. push
 * waits for room, pop waits for a batch or its timeout, and used batches return through spare for
 * reuse. After close, pop still drains what is queued before it reports closed.
 */
#include "parallel/batch_queue.hpp"

#include <utility>

namespace parallel {

ItemResult BatchQueue::spare() {
  const std::lock_guard lock(mutex_);
  if (spares_.empty()) {
    return {};
  }
  ItemResult batch = std::move(spares_.back());
  spares_.pop_back();
  batch.clear();
  batch.counters.clear();
  return batch;
}

bool BatchQueue::push(ItemResult&& batch) {
  std::unique_lock lock(mutex_);
  // The size is tested before the batch is added, so one push can overshoot max_bytes_, and an
  // empty queue admits any size.
  changed_.wait(lock, [&] { return quit_ || queued_.empty() || queued_bytes_ <= max_bytes_; });
  if (quit_) {
    return false;
  }
  queued_bytes_ += batch.bytes();
  queued_.push_back(std::move(batch));
  lock.unlock();
  changed_.notify_all();
  return true;
}

void BatchQueue::close() {
  {
    const std::lock_guard lock(mutex_);
    closed_ = true;
  }
  changed_.notify_all();
}

BatchQueue::Next BatchQueue::pop(ItemResult& out, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  if (!changed_.wait_for(lock, timeout, [&] { return closed_ || !queued_.empty(); })) {
    return Next::idle;
  }
  if (queued_.empty()) {
    return Next::closed;
  }
  spares_.push_back(std::move(out));
  out = std::move(queued_.front());
  queued_.pop_front();
  queued_bytes_ -= out.bytes();
  lock.unlock();
  changed_.notify_all();
  return Next::batch;
}

void BatchQueue::quit() {
  {
    const std::lock_guard lock(mutex_);
    quit_ = true;
    queued_.clear();
    queued_bytes_ = 0;
  }
  changed_.notify_all();
}

}  // namespace parallel
