// The bounded hand-over of found sets between the search thread and the Python thread.
#include "python/result_channel.hpp"

#include <utility>

namespace pykorvex {

bool ResultChannel::push(std::span<const std::int32_t> set) {
  std::unique_lock lock(mutex_);
  room_.wait(lock, [this] { return closed_ || pending_.numbers.size() < capacity_; });
  if (closed_) {
    return false;
  }
  const bool was_empty = pending_.size() == 0;
  pending_.numbers.insert(pending_.numbers.end(), set.begin(), set.end());
  pending_.ends.push_back(pending_.numbers.size());
  lock.unlock();
  if (was_empty) {
    available_.notify_one();
  }
  return true;
}

void ResultChannel::finish(Ending ending, std::string message) {
  {
    const std::lock_guard lock(mutex_);
    ending_ = ending;
    message_ = std::move(message);
  }
  available_.notify_one();
}

Ending ResultChannel::pop(Batch& batch, std::chrono::milliseconds wait) {
  batch.clear();
  std::unique_lock lock(mutex_);
  available_.wait_for(lock, wait,
                      [this] { return pending_.size() != 0 || ending_ != Ending::running; });
  std::swap(batch, pending_);
  // Sets taken now come before the ending: it is reported only once nothing is left.
  const Ending ending = batch.size() != 0 ? Ending::running : ending_;
  lock.unlock();
  room_.notify_one();
  return ending;
}

void ResultChannel::close() {
  {
    const std::lock_guard lock(mutex_);
    closed_ = true;
    pending_.clear();
  }
  room_.notify_one();
}

std::string ResultChannel::message() const {
  const std::lock_guard lock(mutex_);
  return message_;
}

}  // namespace pykorvex
