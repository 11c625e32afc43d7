// The window of results between the searching threads and the committing one, and the run that
// drives both.
#include "parallel/ordered_run.hpp"

#include <algorithm>
#include <cassert>
#include <system_error>
#include <utility>

#include "common/failure.hpp"
#include "parallel/worker_pool.hpp"

namespace parallel {

// The vectors keep their capacity, so a reused slot seldom allocates. The part flag is left as it
// is because hand_over sets and resets it under the window's lock.
void ItemResult::clear() noexcept {
  vertices.clear();
  ends.clear();
  row_vertices.clear();
  rows.clear();
  std::fill(counters.begin(), counters.end(), 0);
  failure = nullptr;
}

// An end is the running total of vertices, not a length: sets of 3 and then 2 members give ends 3
// and 5, so set(1) spans positions 3 and 4. An empty set repeats the previous end.
void ItemResult::add_set(std::span<const graph_enum_t> members) {
  vertices.insert(vertices.end(), members.begin(), members.end());
  ends.push_back(vertices.size());
}

std::span<const graph_enum_t> ItemResult::set(std::size_t k) const noexcept {
  assert(k < ends.size());
  const std::size_t begin = k == 0 ? 0 : ends[k - 1];
  return {vertices.data() + begin, static_cast<std::size_t>(ends[k] - begin)};
}

// Counts sizes, not capacities, and leaves the counters out. The window adds this value when a
// result is done and subtracts it at the commit, so the slot must not change in between or
// waiting_bytes_ drifts.
std::size_t ItemResult::bytes() const noexcept {
  return (vertices.size() + row_vertices.size()) * sizeof(graph_enum_t) +
         (ends.size() + rows.size()) * sizeof(std::uint64_t);
}

// At least one slot even for a limit of 0, since an item's slot is its number modulo the slot
// count.
CommitWindow::CommitWindow(std::size_t num_items, WindowLimits limits)
    : num_items_(num_items),
      limits_(limits),
      slots_(std::max<std::size_t>(limits.items, 1)),
      ready_(slots_.size(), 0) {}

bool CommitWindow::may_take() const {
  // Keeps two live items from sharing a slot. With 4 slots and cursor_ at 10, items 10 to 13 may
  // be out; item 14 would map to slot 2, which item 10 still holds.
  if (next_ >= cursor_ + slots_.size()) {
    return false;
  }
  // The next item to commit is always handed out, so the run never waits on itself.
  return next_ == cursor_ || waiting_bytes_ <= limits_.bytes;
}

std::optional<std::size_t> CommitWindow::take() {
  std::unique_lock lock(mutex_);
  ++takers_waiting_;
  slot_free_.wait(lock, [&] { return stopped_ || next_ >= num_items_ || may_take(); });
  --takers_waiting_;
  // committed wakes a single taker, so one that leaves empty-handed must wake the others, or they
  // would sleep on after the last item is handed out.
  if (stopped_ || next_ >= num_items_) {
    if (takers_waiting_ > 0) {
      slot_free_.notify_all();
    }
    return std::nullopt;
  }
  const std::size_t item = next_++;
  // Pass the wake-up on: every waiter leaves once the items are handed out; one more may take
  // when there is still room.
  if (takers_waiting_ > 0) {
    if (next_ >= num_items_) {
      slot_free_.notify_all();
    } else if (may_take()) {
      slot_free_.notify_one();
    }
  }
  return item;
}

std::optional<std::size_t> CommitWindow::try_take() {
  const std::lock_guard lock(mutex_);
  if (stopped_ || next_ >= num_items_ || !may_take()) {
    return std::nullopt;
  }
  return next_++;
}

bool CommitWindow::exhausted() const {
  const std::lock_guard lock(mutex_);
  return stopped_ || next_ >= num_items_;
}

// Takes no lock: slots_ is not resized after construction, so the reference stays valid while
// other threads fill other slots. The caller must hold the item, between its take and its commit.
ItemResult& CommitWindow::result(std::size_t item) {
  assert(item >= cursor_ && item < next_);
  return slots_[item % slots_.size()];
}

void CommitWindow::done(std::size_t item) {
  bool next = false;  // the committer waits for this item
  {
    const std::lock_guard lock(mutex_);
    const std::size_t slot = item % slots_.size();
    ready_[slot] = 1;
    waiting_bytes_ += slots_[slot].bytes();
    // Other items need no wake-up: the committer checks ready_ when cursor_ reaches them, before
    // it sleeps.
    next = item == cursor_;
  }
  if (next) {
    item_done_.notify_all();
  }
}

bool CommitWindow::hand_over(std::size_t item) {
  std::unique_lock lock(mutex_);
  const std::size_t slot = item % slots_.size();
  slots_[slot].part = true;
  ready_[slot] = 1;
  // Counted for the time of the hand-over and taken off again below, so that done later counts
  // just what the slot holds at the item's end.
  const std::size_t bytes = slots_[slot].bytes();
  waiting_bytes_ += bytes;
  if (item == cursor_) {
    item_done_.notify_all();
  }
  // Once the window is stopped the committer reads no part it has not begun to read.
  part_taken_.wait(lock, [&] { return ready_[slot] == 0 || (stopped_ && ready_[slot] == 1); });
  const bool taken = ready_[slot] == 0;
  ready_[slot] = 0;
  slots_[slot].part = false;
  waiting_bytes_ -= bytes;
  return taken;
}

void CommitWindow::offer_part(std::size_t item) {
  const std::lock_guard lock(mutex_);
  const std::size_t slot = item % slots_.size();
  slots_[slot].part = true;
  ready_[slot] = 1;
  waiting_bytes_ += slots_[slot].bytes();
  if (item == cursor_) {
    item_done_.notify_all();
  }
}

bool CommitWindow::part_back(std::size_t item) {
  const std::lock_guard lock(mutex_);
  const std::size_t slot = item % slots_.size();
  if (ready_[slot] != 0 || !slots_[slot].part) {
    return false;
  }
  slots_[slot].part = false;
  waiting_bytes_ -= slots_[slot].bytes();
  return true;
}

const ItemResult* CommitWindow::wait_next(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // The index stays right through the wait because cursor_ moves in committed, which the
  // committing thread itself calls.
  const std::size_t slot = cursor_ % slots_.size();
  if (!item_done_.wait_for(lock, timeout, [&] { return stopped_ || ready_[slot] != 0; }) ||
      stopped_) {
    return nullptr;
  }
  // Marked before the lock is released, so a stop arriving from now on leaves hand_over waiting
  // for part_taken.
  if (slots_[slot].part) {
    ready_[slot] = 2;
  }
  return &slots_[slot];
}

// cursor_ stays, since the same item goes on, and hand_over takes the part's bytes off the count
// itself.
void CommitWindow::part_taken() {
  {
    const std::lock_guard lock(mutex_);
    const std::size_t slot = cursor_ % slots_.size();
    assert(ready_[slot] == 2);
    ready_[slot] = 0;
  }
  part_taken_.notify_all();
}

void CommitWindow::committed() {
  bool wake = false;  // a waiting taker may take now
  {
    const std::lock_guard lock(mutex_);
    const std::size_t slot = cursor_ % slots_.size();
    assert(ready_[slot] != 0);
    ready_[slot] = 0;
    // Must come before cursor_ advances: from then on the slot may be handed to a new item, which
    // clears it.
    waiting_bytes_ -= slots_[slot].bytes();
    ++cursor_;
    wake = takers_waiting_ > 0 && (next_ >= num_items_ || may_take());
  }
  if (wake) {
    slot_free_.notify_one();
  }
}

std::size_t CommitWindow::commit_point() const {
  const std::lock_guard lock(mutex_);
  return cursor_;
}

void CommitWindow::stop() {
  {
    const std::lock_guard lock(mutex_);
    // Set under the lock so that a waiter cannot test its condition, miss the change and then
    // sleep through the notification.
    stopped_ = true;
  }
  slot_free_.notify_all();
  item_done_.notify_all();
  part_taken_.notify_all();
}

void CommitWindow::for_each_uncommitted(
    const std::function<void(std::size_t, const ItemResult&)>& fn) const {
  const std::lock_guard lock(mutex_);
  for (std::size_t item = cursor_; item < next_; ++item) {
    const ItemResult& result = slots_[item % slots_.size()];
    if (ready_[item % slots_.size()] == 1 && !result.part && result.failure == nullptr) {
      fn(item, result);
    }
  }
}

namespace detail {

void RunFailure::keep(std::exception_ptr failure, std::size_t item) {
  const std::lock_guard lock(mutex_);
  if (failure_ == nullptr || item < item_) {
    failure_ = std::move(failure);
    item_ = item;
  }
}

std::exception_ptr RunFailure::get() {
  const std::lock_guard lock(mutex_);
  return failure_;
}

void fail_to_start_threads(const std::system_error& error) {
  common::fail_system(1, "Unable to start the search threads", error.code().value());
}

void search_item(ItemSearch& search, const PrepareInput& prepare, std::size_t item,
                 ItemResult& input, ItemResult& result) {
  result.clear();
  try {
    if (prepare) {
      input.clear();
      prepare(item, input);
    }
    search.search(item, input, result);
  } catch (...) {
    // Kept in the slot instead of raised here, so that it surfaces in item order. Sets found
    // before the failure stay in the result, but commit_in_order checks the failure first and does
    // not commit them.
    result.failure = std::current_exception();
  }
}

namespace {

// The window as the channel of a worker's parts.
class WindowParts : public PartChannel {
 public:
  explicit WindowParts(CommitWindow& window) : window_(window) {}
  bool hand_over(std::size_t item) override { return window_.hand_over(item); }
  bool due(std::size_t item) override { return window_.commit_point() == item; }

 private:
  CommitWindow& window_;
};

void work(int worker, CommitWindow& window, const OrderedRun& run, std::atomic<int>& stop,
          RunFailure& run_failure) {
  std::unique_ptr<ItemSearch> search;
  WindowParts parts(window);
  try {
    search = run.make_search(worker);
    search->parts = &parts;
  } catch (...) {
    run_failure.keep(std::current_exception());
    stop.store(stop_failed);
    window.stop();
    return;
  }
  ItemResult input;
  while (stop.load(std::memory_order_relaxed) == 0) {
    const std::optional<std::size_t> item = window.take();
    if (!item) {
      return;
    }
    ItemResult& result = window.result(*item);
    search_item(*search, run.prepare, *item, input, result);
    if (result.failure != nullptr) {
      run_failure.keep(std::exchange(result.failure, nullptr), *item);
      stop.store(stop_failed);
      window.stop();
      return;
    }
    window.done(*item);
  }
}

}  // namespace

Workers::Workers(CommitWindow& window, int threads, const OrderedRun& run, std::atomic<int>& stop,
                 RunFailure& failure)
    : window_(window) {
  try {
    for (int w = 0; w < threads; ++w) {
      threads_.emplace_back(work, w, std::ref(window), std::cref(run), std::ref(stop),
                            std::ref(failure));
    }
  } catch (const std::system_error& e) {
    // The system gives no more threads (a limit on processes, threads or memory): the ones
    // running search every item, with the same results. Without one the run cannot go on.
    if (threads_.empty()) {
      fail_to_start_threads(e);
    }
  } catch (...) {
    // A thread that could not be started: the ones running are stopped and joined before the
    // failure leaves (no destructor runs for a half-built object).
    window_.stop();
    for (std::thread& t : threads_) {
      t.join();
    }
    throw;
  }
}

Workers::~Workers() {
  // Wakes workers blocked in take or hand_over, which the joins would otherwise wait for without
  // end. A worker in the middle of a search is joined once that search returns.
  window_.stop();
  for (std::thread& t : threads_) {
    t.join();
  }
}

std::size_t commit_in_order(CommitWindow& window, std::size_t num_items, const OrderedRun& run,
                            std::atomic<int>& stop, const std::function<bool()>& service) {
  std::size_t committed = 0;
  while (committed < num_items && stop.load() == 0) {
    const bool busy = service && service();
    const ItemResult* result = window.wait_next(busy      ? std::chrono::milliseconds(0)
                                                : service ? std::chrono::milliseconds(1)
                                                          : tick_interval);
    if (result == nullptr) {
      if (run.tick) {
        run.tick(committed);
      }
      continue;
    }
    try {
      if (result->failure != nullptr) {
        std::rethrow_exception(result->failure);
      }
      run.commit(committed, *result);
    } catch (...) {
      stop.store(stop_failed);
      if (result->part) {
        // Its searcher waits for the part to be taken, and is joined before this leaves.
        window.part_taken();
      }
      throw;
    }
    if (result->part) {
      // The item goes on: its searcher hands over more, then its result. The tick comes after a
      // part as well, so that a stop is seen inside an item that hands over many parts.
      window.part_taken();
      if (run.tick) {
        run.tick(committed);
      }
      continue;
    }
    window.committed();
    ++committed;
    if (run.tick) {
      run.tick(committed);
    }
  }
  return committed;
}

}  // namespace detail

std::size_t run_in_order(std::size_t num_items, int threads, WindowLimits limits,
                         const OrderedRun& run, std::atomic<int>& stop) {
  CommitWindow window(num_items, limits);
  detail::RunFailure run_failure;
  std::size_t committed = 0;
  {
    const detail::Workers workers(window, std::max(threads, 1), run, stop, run_failure);
    committed = detail::commit_in_order(window, num_items, run, stop, {});
  }
  if (const std::exception_ptr failure = run_failure.get()) {
    std::rethrow_exception(failure);
  }
  if (run.drop) {
    window.for_each_uncommitted(run.drop);
  }
  return committed;
}

}  // namespace parallel
