// The report's union graph built on a thread of its own while the run goes on: the run's sink
// hands each group over (a copy, under a lock) and goes back to writing, so that the report's
// cost overlaps the search and the output instead of following them. What the thread has not
// reached when the run ends is built on the run's threads. The groups' memberships of vertices
// and edges are not kept (GroupGraphBuilder with memberships false): the page does not show them.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "report/groups.hpp"

namespace report {

class BackgroundGroupGraph {
 public:
  // Starts the building thread over G (read-only while it lives), keeping the first limit groups.
  BackgroundGroupGraph(const graph::Graph& G, std::int64_t limit);
  BackgroundGroupGraph(const BackgroundGroupGraph&) = delete;
  BackgroundGroupGraph& operator=(const BackgroundGroupGraph&) = delete;
  BackgroundGroupGraph(BackgroundGroupGraph&&) = delete;
  BackgroundGroupGraph& operator=(BackgroundGroupGraph&&) = delete;
  // Stops the thread (what it has not built yet is dropped) and waits for it.
  ~BackgroundGroupGraph();

  // Counts the group and, while fewer than limit were kept, hands a copy of it to the thread.
  void add(std::span<const graph_enum_t> members);

  // With threads > 1 stops the thread at the group it has reached and builds the groups it had
  // not reached on `threads` threads (GroupGraphBuilder::add_parallel); with 1 waits for the
  // thread to build them. Returns the result (the store counts every group added); rethrows
  // what the thread raised (std::bad_alloc). Called once, after the last add.
  [[nodiscard]] const GroupGraphBuilder& finish(int threads);

  // The groups added so far and the groups kept (the report's "first N of T").
  [[nodiscard]] std::int64_t total() const noexcept { return total_; }
  [[nodiscard]] std::int64_t kept() const noexcept { return kept_; }

 private:
  void build();

  GroupGraphBuilder builder_;
  std::int64_t limit_;
  std::int64_t total_ = 0;  // touched by the adding thread alone
  std::int64_t kept_ = 0;
  std::mutex mutex_;
  std::condition_variable wake_;
  // Under mutex_: the groups handed over and not yet taken, and whether no more will come.
  std::vector<graph_enum_t> pending_members_;
  std::vector<std::size_t> pending_ends_;
  bool closing_ = false;
  bool built_ = false;              // the thread has built everything handed over before closing_
  std::atomic<bool> hurry_{false};  // the thread leaves the groups it has not built to finish()
  // Written by the thread before it ends: the groups it took and did not build, from left_first_.
  std::vector<graph_enum_t> left_members_;
  std::vector<std::size_t> left_ends_;
  std::size_t left_first_ = 0;
  std::exception_ptr failure_;
  std::thread thread_;
};

}  // namespace report
