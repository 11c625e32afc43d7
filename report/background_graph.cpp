// Building the report's union graph on its own thread.
#include "report/background_graph.hpp"

namespace report {

// The thread starts in the body, when every member is already built, because build() uses them
// from its first step. It holds this, so the object must stay at one address.
BackgroundGroupGraph::BackgroundGroupGraph(const graph::Graph& G, std::int64_t limit)
    : builder_(G, limit, false), limit_(limit) {
  thread_ = std::thread([this] { build(); });
}

BackgroundGroupGraph::~BackgroundGroupGraph() {
  // Makes a thread in the middle of a batch stop before its next group; the group in hand is still
  // finished. After finish() the thread is already joined, so joinable() skips the join below.
  hurry_.store(true, std::memory_order_relaxed);
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    closing_ = true;
    pending_members_.clear();
    pending_ends_.clear();
  }
  wake_.notify_all();
  if (thread_.joinable()) {
    thread_.join();
  }
}

void BackgroundGroupGraph::add(std::span<const graph_enum_t> members) {
  ++total_;
  // A negative limit keeps every group and 0 keeps none; with 137 the 138th group is counted but
  // not copied.
  if (limit_ >= 0 && kept_ >= limit_) {
    return;
  }
  ++kept_;
  bool was_empty = false;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    was_empty = pending_ends_.empty();
    pending_members_.insert(pending_members_.end(), members.begin(), members.end());
    pending_ends_.push_back(pending_members_.size());
  }
  // build() takes the whole queue at once, so only the group that ends its emptiness has to wake
  // the thread.
  if (was_empty) {
    wake_.notify_one();
  }
}

void BackgroundGroupGraph::build() {
  std::vector<graph_enum_t> members;
  std::vector<std::size_t> ends;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return closing_ || !pending_ends_.empty(); });
      if (pending_ends_.empty()) {
        built_ = true;
        break;
      }
      // The swap keeps the lock short: the groups are built with the mutex free, so add() does not
      // wait for them.
      members.swap(pending_members_);
      ends.swap(pending_ends_);
      pending_members_.clear();
      pending_ends_.clear();
    }
    // An exception leaving the thread function would end the program, so it is kept for finish()
    // to rethrow.
    try {
      for (std::size_t k = 0; k < ends.size(); ++k) {
        if (hurry_.load(std::memory_order_relaxed)) {
          left_members_.swap(members);
          left_ends_.swap(ends);
          left_first_ = k;
          break;
        }
        // ends holds running totals: with {3, 5}, group 1 begins at 3 and has 2 members.
        const std::size_t begin = k == 0 ? 0 : ends[k - 1];
        builder_.add(std::span<const graph_enum_t>(members.data() + begin, ends[k] - begin));
      }
    } catch (...) {
      const std::lock_guard<std::mutex> lock(mutex_);
      failure_ = std::current_exception();
      built_ = true;
      break;
    }
    if (!left_ends_.empty()) {
      break;
    }
  }
  wake_.notify_all();
}

const GroupGraphBuilder& BackgroundGroupGraph::finish(int threads) {
  // On one thread the building thread goes on: it answers most pairs from the previous group,
  // which the groups built side by side do not.
  if (threads > 1) {
    hurry_.store(true, std::memory_order_relaxed);
  }
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    closing_ = true;
  }
  wake_.notify_all();
  // Once joined, the thread touches nothing more, so the left and pending vectors are read below
  // without the lock.
  thread_.join();
  if (failure_) {
    std::rethrow_exception(failure_);
  }
  // What the thread left, then what it never took, in the order added.
  std::vector<std::span<const graph_enum_t>> rest;
  const auto take = [&rest](const std::vector<graph_enum_t>& members,
                            const std::vector<std::size_t>& ends, std::size_t first) {
    for (std::size_t k = first; k < ends.size(); ++k) {
      const std::size_t begin = k == 0 ? 0 : ends[k - 1];
      rest.emplace_back(members.data() + begin, ends[k] - begin);
    }
  };
  take(left_members_, left_ends_, left_first_);
  take(pending_members_, pending_ends_, 0);
  builder_.add_parallel(rest, threads);
  builder_.count_beyond_limit(total_);
  return builder_;
}

}  // namespace report
