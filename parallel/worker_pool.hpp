// The pieces of an ordered run that the threaded and the distributed drivers share: the worker
// threads of one process and the committing loop. Internal to korvex_parallel.
#pragma once

#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "parallel/ordered_run.hpp"

namespace parallel::detail {

// The failure that ends a run, kept for the committing thread to raise: the first failure
// outside the items' searches (making a search, committing), or that of the lowest item among
// the searches that failed. Only one is kept: under a memory limit every failure that is kept
// holds its exception in the small pool that the last exceptions are made in, and once that
// pool is spent the next one ends the process. No allocation.
class RunFailure {
 public:
  // item: the item whose search failed; none for a failure outside the searches.
  void keep(std::exception_ptr failure, std::size_t item = no_item);
  [[nodiscard]] std::exception_ptr get();

 private:
  static constexpr std::size_t no_item = static_cast<std::size_t>(-1);
  std::mutex mutex_;
  std::exception_ptr failure_;
  std::size_t item_ = no_item;
};

// Worker threads that take items from a window, prepare their input, search them and hand the
// results back. The first search that raises stops the run at once (stop_failed, and the window
// stops): the other searches end at their next poll and the committer at its next wait, and the
// failure is kept in the RunFailure (that of the lowest item when several fail meanwhile; the
// others are dropped). When the system starts fewer threads than asked, those do
// the work; when it starts none, the constructor raises common::Failure(1) ("Unable to start
// the search threads: ..."). The destructor stops the window and joins every thread.
class Workers {
 public:
  Workers(CommitWindow& window, int threads, const OrderedRun& run, std::atomic<int>& stop,
          RunFailure& failure);
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;
  Workers(Workers&&) = delete;
  Workers& operator=(Workers&&) = delete;
  ~Workers();

 private:
  CommitWindow& window_;
  std::vector<std::thread> threads_;
};

// Raises common::Failure(1) "Unable to start the search threads: <the system's text>" for a run
// that could not start a single one of the threads it needs.
[[noreturn]] void fail_to_start_threads(const std::system_error& error);

// Runs one item's search into result, catching its failure there. When prepare is given the
// input is cleared and prepared first; otherwise it is used as it is.
void search_item(ItemSearch& search, const PrepareInput& prepare, std::size_t item,
                 ItemResult& input, ItemResult& result);

// Commits items from the window in order until every item is committed or stop is set, calling
// service (when given) between waits so that a driver can move results of other processes into
// the window; service returns whether it did something, and the loop waits for a result only
// when it did nothing. A failure of an item or of commit sets stop to stop_failed and is raised.
std::size_t commit_in_order(CommitWindow& window, std::size_t num_items, const OrderedRun& run,
                            std::atomic<int>& stop, const std::function<bool()>& service);

}  // namespace parallel::detail
