// The hand-over of found sets from the search thread to the Python thread: a bounded channel of
// two swapped buffers, so that a search never runs further ahead of its reader than the
// channel's capacity, and a reader that stops reading stops the search's writes.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace pykorvex {

// Sets in one flat array: set k is numbers[ends[k - 1] .. ends[k]) (ends[-1] taken as 0).
struct Batch {
  std::vector<std::int32_t> numbers;
  std::vector<std::size_t> ends;

  [[nodiscard]] std::size_t size() const noexcept { return ends.size(); }
  [[nodiscard]] std::span<const std::int32_t> set(std::size_t k) const noexcept {
    const std::size_t begin = k == 0 ? 0 : ends[k - 1];
    return {numbers.data() + begin, ends[k] - begin};
  }
  void clear() noexcept {
    numbers.clear();
    ends.clear();
  }
};

// How the producer's side ended.
enum class Ending : int {
  running = 0,        // not yet
  complete = 1,       // the search ran to its end, or to a limit it was given
  failed = 2,         // the search raised a failure; its message is kept
  out_of_memory = 3,  // the search could not allocate; its message is kept
};

// One producer (the search) and one consumer. The producer's push waits while the buffered sets
// hold capacity vertex numbers or more; a set is always taken when nothing is buffered, so a set
// larger than the capacity passes too. Memory: at most two buffers of about capacity numbers,
// reused, so that a long run allocates nothing once they have grown.
class ResultChannel {
 public:
  explicit ResultChannel(std::size_t capacity) : capacity_(capacity) {}
  ResultChannel(const ResultChannel&) = delete;
  ResultChannel& operator=(const ResultChannel&) = delete;
  ResultChannel(ResultChannel&&) = delete;
  ResultChannel& operator=(ResultChannel&&) = delete;
  ~ResultChannel() = default;

  // Producer: hands set over, waiting for room. false when the consumer has closed the channel
  // (the set is dropped): the producer should stop.
  [[nodiscard]] bool push(std::span<const std::int32_t> set);

  // Producer: no more sets; ending is complete, failed or out_of_memory (message: the failure's
  // text).
  void finish(Ending ending, std::string message);

  // Consumer: waits at most wait for sets or the end, then moves every buffered set into batch
  // (cleared first; its memory is swapped with the channel's). Returns the producer's ending
  // once every set has been taken, running while more may come.
  [[nodiscard]] Ending pop(Batch& batch, std::chrono::milliseconds wait);

  // Consumer: no more sets are wanted. A waiting push returns false at once, and so does every
  // later push.
  void close();

  // The failure's text after pop returned failed or out_of_memory.
  [[nodiscard]] std::string message() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable room_;       // the producer waits here for space
  std::condition_variable available_;  // the consumer waits here for sets or the end
  Batch pending_;
  std::size_t capacity_;
  Ending ending_ = Ending::running;
  bool closed_ = false;
  std::string message_;
};

}  // namespace pykorvex
