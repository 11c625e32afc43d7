// The pieces of an ordered run that the threaded and the distributed drivers share: the worker
// threads of one process and the committing loop. Internal to korvex_parallel.
#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "ordered_run.hpp"

namespace parallel::detail {

// The first failure outside the items' own searches (making a search, committing), kept for
// the committing thread to raise.
class RunFailure {
 public:
  void keep(std::exception_ptr failure);
  [[nodiscard]] std::exception_ptr get();

 private:
  std::mutex mutex_;
  std::exception_ptr failure_;
};

// Worker threads that take items from a window, prepare their input, search them and hand the
// results back. A search that raises leaves its failure in the item's result, for the
// committer to raise in item order. When the system starts fewer threads than asked, those do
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
