// Items (the seeds of a search, or its subproblems) searched on worker threads in any order and
// committed on one thread in item order. The results wait in between in a window of slots whose
// size and bytes are bounded, so that an item far ahead of the commit point waits to be started.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "graph-store/graph.hpp"

namespace parallel {

using graph::graph_enum_t;

// What the search of one item found: its sets in the order found, one after another in
// vertices, set k ending at ends[k]; and in counters the words of the item's record (its counters
// and flags) as its search encodes them (fast-search/encoding.hpp, enumerator/encoding.hpp): the
// runs move them between threads and processes without reading them. A slot is reused from item
// to item, so its buffers grow rarely.
struct ItemResult {
  std::vector<graph_enum_t> vertices;
  std::vector<std::uint64_t> ends;
  std::vector<std::int64_t> counters;
  // The sets again as bit rows, when the search gives them: per vertex of row_vertices, a row of
  // (num_sets() + 63) / 64 words in rows whose bit k % 64 of word k / 64 is set when set k holds
  // the vertex.
  std::vector<graph_enum_t> row_vertices;
  std::vector<std::uint64_t> rows;
  std::exception_ptr failure;  // what the search raised, if it failed
  // A part of the item's result that the search handed over before the item's end (see
  // PartChannel); set and cleared by the window.
  bool part = false;

  // Empties the sets, zeroes the counters (keeping their number) and forgets a failure.
  void clear() noexcept;
  void add_set(std::span<const graph_enum_t> members);
  [[nodiscard]] std::size_t num_sets() const noexcept { return ends.size(); }
  // Set k < num_sets().
  [[nodiscard]] std::span<const graph_enum_t> set(std::size_t k) const noexcept;
  // The bytes the sets hold, as the window counts them.
  [[nodiscard]] std::size_t bytes() const noexcept;
};

// Bounds of the results that wait for their commit.
struct WindowLimits {
  // Items handed out and not committed, at most (at least 1). Many, so that the long items of a
  // run all start early while one of them holds the commit point; the bytes bound the memory.
  std::size_t items = 4096;
  // No new item is handed out while the results that wait hold more bytes than this, unless the
  // item is the next one to commit; so memory is bounded by this plus the items in flight.
  std::size_t bytes = std::size_t{256} << 20;
};

// The hand-off between searchers and the committer; every member function is thread-safe.
// Items are handed out in increasing order; item k's result lives in a slot of its own from
// take to committed, written only by its taker until done(k) and read only by the committer
// after that.
class CommitWindow {
 public:
  CommitWindow(std::size_t num_items, WindowLimits limits);

  // The next item to search, waiting while the window is full; none once every item is handed
  // out or the window is stopped.
  [[nodiscard]] std::optional<std::size_t> take();
  // As take, but none at once when it would have to wait; exhausted() tells the two apart.
  [[nodiscard]] std::optional<std::size_t> try_take();
  // Every item has been handed out, or the window is stopped.
  [[nodiscard]] bool exhausted() const;
  // The result slot of an item that was handed out and is not committed yet.
  [[nodiscard]] ItemResult& result(std::size_t item);
  // The item's result is complete (or holds its failure).
  void done(std::size_t item);
  // The item's result holds a part of it, for the committer to take before the rest (see
  // PartChannel): waits until the committer took it (true) or the window stopped first (false).
  // Either way the slot is the taker's again.
  bool hand_over(std::size_t item);
  // As hand_over without the wait, for a part that arrived from another process: the slot is
  // the committer's until part_back(item) says the part was taken.
  void offer_part(std::size_t item);
  // Whether the part that offer_part offered for item was taken; then the slot is the
  // offerer's again. False while it waits, and for good once the window is stopped.
  [[nodiscard]] bool part_back(std::size_t item);

  // The result of the next item to commit once it is done; nullptr when it is not done within
  // timeout or the window is stopped.
  [[nodiscard]] const ItemResult* wait_next(std::chrono::milliseconds timeout);
  // The next item to commit has been committed; its slot becomes free.
  void committed();
  // The part that wait_next returned for the next item has been committed; its taker goes on.
  void part_taken();
  [[nodiscard]] std::size_t commit_point() const;

  // Hands out nothing more and wakes every waiter.
  void stop();
  // Once no thread searches or commits: calls fn with each item that was handed out and not
  // committed and whose whole result is in its slot without a failure, in item order.
  void for_each_uncommitted(const std::function<void(std::size_t, const ItemResult&)>& fn) const;

 private:
  [[nodiscard]] bool may_take() const;  // with mutex_ held

  mutable std::mutex mutex_;
  std::condition_variable slot_free_;   // an item may be taken, or the window stopped
  std::condition_variable item_done_;   // the next item to commit is done, or the window stopped
  std::condition_variable part_taken_;  // a part handed over was taken, or the window stopped
  std::size_t num_items_;
  WindowLimits limits_;
  std::vector<ItemResult> slots_;
  std::vector<char> ready_;        // per slot: 0 empty, 1 done or a part handed over, 2 a part read
  std::size_t next_ = 0;           // the next item to hand out
  std::size_t cursor_ = 0;         // the next item to commit
  std::size_t waiting_bytes_ = 0;  // bytes of the done results that are not committed
  // Threads waiting in take. A freed slot wakes one of them, which wakes the next if there is
  // still room: waking them all at every commit of a run of small items, when the window is full
  // and each commit frees one slot, kept the machine busy in the kernel.
  std::size_t takers_waiting_ = 0;
  bool stopped_ = false;
};

// Where a search can hand over the sets of a long item while it still searches it, so that
// they need not all wait in memory: the parts of an item are committed in the order handed over,
// after every earlier item and before the item's result.
class PartChannel {
 public:
  virtual ~PartChannel() = default;
  // Passes what the item's result slot holds to the commit and waits until it is taken; then the
  // slot is the search's again, to be cleared. False when the run stopped first: the part is not
  // committed and the search should end.
  virtual bool hand_over(std::size_t item) = 0;
  // Whether item is the next to commit, so that a part handed over now is taken at once.
  [[nodiscard]] virtual bool due(std::size_t item) = 0;
};

// One worker's search of items, made on the worker's thread and used only there.
class ItemSearch {
 public:
  virtual ~ItemSearch() = default;
  // Fills result (cleared by the caller) with what item's search finds, given the input that
  // PrepareInput made for the item (empty when there is none). May raise.
  virtual void search(std::size_t item, const ItemResult& input, ItemResult& result) = 0;
  // Set by the driver before the first search when it takes parts of results (nullptr: the
  // whole result comes at the item's end).
  PartChannel* parts = nullptr;
};

using SearchFactory = std::function<std::unique_ptr<ItemSearch>(int worker)>;
// Makes the input of an item's search from what the committing side knows (for example sets
// committed so far) into input, which arrives cleared. Called just before the item is searched,
// on the worker's thread for local items and on the committing thread for items sent to another
// process, so it must be safe to call from any thread while commits go on. May be empty.
using PrepareInput = std::function<void(std::size_t item, ItemResult& input)>;
// Called on the committing thread for every item in item order (never after a stop), and for
// every part that an item's search handed over (result.part), in order before the item's result.
using CommitItem = std::function<void(std::size_t item, const ItemResult& result)>;
// Called on the committing thread, once every search has ended, for each item whose search
// ended (stopped or not) without being committed: a stopped run's searches, whose work the
// run's counters may then count. Never for a part, nor for a failed search.
using DropItem = CommitItem;
// Called on the committing thread after each commit and at least every tick_interval while it
// waits, with the number of items committed (for a progress line).
using Tick = std::function<void(std::size_t committed)>;
constexpr std::chrono::milliseconds tick_interval(100);

// The value run_in_order stores in stop when it ends early by a failure.
constexpr int stop_failed = 4;

// Searches items 0 .. num_items - 1 on `threads` worker threads (at least 1), each with its own
// ItemSearch from make_search and the item's input from prepare (when given), and commits their
// results in item order on the calling thread. A nonzero stop (set by any thread; the searches
// should watch it too) ends the run at the next item boundary: no item is committed after it is
// seen. A failure of a search stops the run at once: no item is committed after it, the other
// searches are stopped, and once every worker has ended the failure is raised (of several
// searches that fail before they end, that of the lowest item); a failure of make_search or
// commit is raised at once. Either way stop is set to stop_failed first, and every worker has
// ended when this returns or raises. Returns the items committed. The functions of an ordered run;
// make_search and commit are required.
struct OrderedRun {
  SearchFactory make_search;
  PrepareInput prepare;
  CommitItem commit;
  Tick tick;
  DropItem drop;  // may be empty
};

std::size_t run_in_order(std::size_t num_items, int threads, WindowLimits limits,
                         const OrderedRun& run, std::atomic<int>& stop);

}  // namespace parallel
