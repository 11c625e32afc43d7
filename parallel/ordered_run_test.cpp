// The window between searching and committing threads, and the run over it: items are
// committed in order whatever the thread count and timing, the window bounds what waits, and a
// failure or a stop ends the run as a sequential run would end. Also the failure messages of a
// job's processes.
#include "parallel/ordered_run.hpp"

#include <atomic>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "parallel/distributed_run.hpp"

namespace parallel {
namespace {

using std::chrono::milliseconds;

// Both the size and the members follow from item, so a check can work them out again from the
// number alone: item 7 gives one set of 7 % 3 + 1 = 2 members, both 7. The parentheses matter,
// since braces would make a vector of those two values.
void fill(ItemResult& result, std::size_t item) {
  const std::vector<graph_enum_t> members(item % 3 + 1, static_cast<graph_enum_t>(item));
  result.add_set(members);
}

TEST(CommitWindow, HandsOutInOrderAndWaitsWhenTheWindowIsFull) {
  // The byte budget is far above what these small results need, so the slot count alone limits the
  // window here.
  CommitWindow window(5, {.items = 2, .bytes = std::size_t{1} << 20});
  EXPECT_EQ(window.try_take(), 0U);
  EXPECT_EQ(window.try_take(), 1U);
  EXPECT_EQ(window.try_take(), std::nullopt) << "two items are out, the window holds two";
  // An empty try_take() means "not now" here: items 2 to 4 are still to be handed out.
  EXPECT_FALSE(window.exhausted());
  // Item 1 finishes before item 0. Its result has to wait, because wait_next() gives out only the
  // item at the commit point.
  fill(window.result(1), 1);
  window.done(1);
  EXPECT_EQ(window.wait_next(milliseconds(1)), nullptr) << "item 0 is not done yet";
  fill(window.result(0), 0);
  window.done(0);
  const ItemResult* next = window.wait_next(milliseconds(1));
  ASSERT_NE(next, nullptr);
  // The size tells whose result came back: item 0's set has 1 member, item 1's would have 2.
  EXPECT_EQ(next->set(0).size(), 1U);
  // Committing item 0 moves the commit point to 1 and frees a slot, so item 2 can go out while
  // item 1 is still uncommitted.
  window.committed();
  EXPECT_EQ(window.commit_point(), 1U);
  EXPECT_EQ(window.try_take(), 2U);
}

TEST(CommitWindow, AByteBudgetHoldsBackAllButTheNextItemToCommit) {
  // There is a slot for every item, so a refusal can only come from the budget. With 0 bytes, one
  // waiting result is enough to exceed it.
  CommitWindow window(4, {.items = 4, .bytes = 0});
  EXPECT_EQ(window.try_take(), 0U);
  EXPECT_EQ(window.try_take(), 1U) << "nothing waits yet, so the budget is not exceeded";
  fill(window.result(1), 1);
  window.done(1);
  EXPECT_EQ(window.try_take(), std::nullopt) << "item 1's result waits and exceeds the budget";
  // Item 0 was taken before the budget was exceeded, so it can still finish. Its commit is what
  // lets the waiting item 1 through.
  fill(window.result(0), 0);
  window.done(0);
  ASSERT_NE(window.wait_next(milliseconds(1)), nullptr);
  window.committed();
  // Item 1's result has been ready since before item 0's, so this wait needs no further done().
  // Each wait_next() is paired with one committed(), which advances by one item.
  ASSERT_NE(window.wait_next(milliseconds(1)), nullptr);
  window.committed();
  EXPECT_EQ(window.try_take(), 2U) << "everything is committed";
  fill(window.result(2), 2);
  window.done(2);
  // Item 2 is done but not committed, so its result counts against the budget again and item 3 is
  // held back. The commit point stays at 2.
  EXPECT_EQ(window.try_take(), std::nullopt);
  EXPECT_EQ(window.commit_point(), 2U);
}

TEST(CommitWindow, StopWakesEveryWaiterAndHandsOutNothingMore) {
  CommitWindow window(3, {.items = 1, .bytes = 0});
  // This takes the only slot and item 0 is never marked done, so neither thread below can get on
  // by itself.
  ASSERT_EQ(window.try_take(), 0U);
  std::thread taker([&] { EXPECT_EQ(window.take(), std::nullopt); });
  // The timeout of a minute is far longer than the test should last, so a prompt null result comes
  // from stop() and not from the time running out.
  std::thread committer([&] { EXPECT_EQ(window.wait_next(milliseconds(60000)), nullptr); });
  // The pause makes it likely, though not certain, that both threads are already waiting when
  // stop() is called. The same results are expected of a thread that arrives later.
  std::this_thread::sleep_for(milliseconds(20));
  window.stop();
  taker.join();
  committer.join();
  // Items 1 and 2 were never handed out, yet the window counts as exhausted once it is stopped.
  EXPECT_TRUE(window.exhausted());
}

// A run of make_search and commit alone.
OrderedRun ordered(SearchFactory make_search, CommitItem commit) {
  return {.make_search = std::move(make_search),
          .prepare = {},
          .commit = std::move(commit),
          .tick = {},
          .drop = {}};
}

// A search whose time per item is random, so that items finish out of order.
class JitterSearch : public ItemSearch {
 public:
  // Each worker has its own generator with its own seed (1 for worker 0, 7920 for worker 1), so
  // threads share no random state.
  explicit JitterSearch(int worker) : random_(static_cast<std::uint64_t>(worker) * 7919 + 1) {}
  void search(std::size_t item, const ItemResult& /*input*/, ItemResult& result) override {
    if (random_() % 4 == 0) {
      std::this_thread::sleep_for(std::chrono::microseconds(random_() % 50));
    }
    // Item 6 adds two sets, made by fill for 6 and 7, with 1 and 2 members. Every fourth item adds
    // none, and its empty result must still be committed in its turn.
    for (std::size_t k = 0; k < item % 4; ++k) {
      fill(result, item + k);
    }
    result.counters = {static_cast<std::int64_t>(item)};
  }

 private:
  std::mt19937_64 random_;
};

TEST(RunInOrder, CommitsEveryItemInOrderForEveryThreadCountAndWindow) {
  constexpr std::size_t items = 3000;
  for (const int threads : {1, 2, 3, 8}) {
    for (const std::size_t slots : {std::size_t{1}, std::size_t{2}, std::size_t{16}}) {
      std::vector<std::size_t> order;
      std::int64_t counter_sum = 0;
      std::atomic<int> stop{0};
      std::size_t last_tick = 0;
      const OrderedRun run{
          .make_search = [](int worker) { return std::make_unique<JitterSearch>(worker); },
          .prepare = {},
          .commit =
              [&](std::size_t item, const ItemResult& result) {
                order.push_back(item);
                ASSERT_EQ(result.num_sets(), item % 4) << "item " << item;
                for (std::size_t k = 0; k < result.num_sets(); ++k) {
                  ASSERT_EQ(result.set(k).size(), (item + k) % 3 + 1);
                  ASSERT_EQ(result.set(k)[0], static_cast<graph_enum_t>(item + k));
                }
                counter_sum += result.counters.at(0);
              },
          .tick =
              [&](std::size_t done) {
                EXPECT_GE(done, last_tick);
                last_tick = done;
              },
          .drop = {}};
      const std::size_t committed =
          run_in_order(items, threads, {.items = slots, .bytes = 64}, run, stop);
      EXPECT_EQ(committed, items);
      ASSERT_EQ(order.size(), items) << threads << " threads, " << slots << " slots";
      for (std::size_t i = 0; i < items; ++i) {
        ASSERT_EQ(order[i], i) << threads << " threads, " << slots << " slots";
      }
      EXPECT_EQ(counter_sum, static_cast<std::int64_t>(items * (items - 1) / 2));
      EXPECT_EQ(stop.load(), 0);
    }
  }
}

// Items that hand over parts of their results before their ends: every third item two parts,
// and item 10 of the second run parts until the run stops.
class PartsSearch : public ItemSearch {
 public:
  explicit PartsSearch(int worker) : random_(static_cast<std::uint64_t>(worker) * 104729 + 3) {}
  void search(std::size_t item, const ItemResult& /*input*/, ItemResult& result) override {
    // The sign is tested before the cast, since -1 would turn into the largest std::size_t.
    const bool endless = endless_item >= 0 && item == static_cast<std::size_t>(endless_item);
    // Item 4 hands over 100004 and 200004 and then ends with 4. The step of 100000 is larger than
    // any item number used here, so parts and results never share a value.
    for (std::size_t k = 0; endless || (item % 3 == 1 && k < 2); ++k) {
      if (random_() % 4 == 0) {
        std::this_thread::sleep_for(std::chrono::microseconds(random_() % 50));
      }
      fill(result, item + 100000 * (k + 1));
      if (parts == nullptr || !parts->hand_over(item)) {
        return;  // a driver without parts keeps them in the result; or the run stopped
      }
      // fill adds to what is there, so without this the next part would carry the previous set too
      // and break the one set per commit that the test expects.
      result.clear();
    }
    fill(result, item);
  }
  int endless_item = -1;

 private:
  std::mt19937_64 random_;
};

TEST(RunInOrder, PartsAreCommittedInOrderBeforeTheirItemsResult) {
  constexpr std::size_t items = 600;
  for (const int threads : {1, 2, 3, 8}) {
    for (const std::size_t slots : {std::size_t{1}, std::size_t{2}, std::size_t{16}}) {
      std::vector<graph_enum_t> seen;  // the first member of every committed set
      std::atomic<int> stop{0};
      const std::size_t committed =
          run_in_order(items, threads, {.items = slots, .bytes = 64},
                       ordered([](int worker) { return std::make_unique<PartsSearch>(worker); },
                               [&](std::size_t item, const ItemResult& result) {
                                 ASSERT_EQ(result.num_sets(), 1U) << "item " << item;
                                 seen.push_back(result.set(0)[0]);
                               }),
                       stop);
      // The count is of items, not of commit calls: 200 of the 600 items hand over two parts each,
      // which makes 1000 calls.
      EXPECT_EQ(committed, items);
      std::vector<graph_enum_t> expected;
      for (std::size_t i = 0; i < items; ++i) {
        // This is the sequential order: item 1 contributes 100001, 200001 and then 1.
        for (std::size_t k = 0; i % 3 == 1 && k < 2; ++k) {
          expected.push_back(static_cast<graph_enum_t>(i + 100000 * (k + 1)));
        }
        expected.push_back(static_cast<graph_enum_t>(i));
      }
      ASSERT_EQ(seen, expected) << threads << " threads, " << slots << " slots";
    }
  }
  // A stop while an item still hands over parts ends the run; the item is not committed.
  for (const int threads : {1, 4}) {
    std::atomic<int> stop{0};
    std::size_t parts_of_10 = 0;
    const std::size_t committed =
        run_in_order(100, threads, {.items = 8},
                     ordered(
                         [](int worker) {
                           auto search = std::make_unique<PartsSearch>(worker);
                           search->endless_item = 10;
                           return search;
                         },
                         [&](std::size_t item, const ItemResult& result) {
                           // The increment comes last in the condition, so it counts only parts of
                           // item 10, and the stop is set exactly once, at the 50th.
                           if (item == 10 && result.part && ++parts_of_10 == 50) {
                             stop.store(1);
                           }
                         }),
                     stop);
    // Items 0 to 9 are complete. The 50 committed parts of item 10 do not make it a committed
    // item.
    EXPECT_EQ(committed, 10U) << threads << " threads";
    // No part is committed after the stop, even if the search had already handed over more.
    EXPECT_EQ(parts_of_10, 50U);
  }
}

TEST(RunInOrder, EachSearchGetsTheInputPreparedForItsItem) {
  class EchoSearch : public ItemSearch {
   public:
    void search(std::size_t item, const ItemResult& input, ItemResult& result) override {
      ASSERT_EQ(input.num_sets(), 1U) << "item " << item;
      result.add_set(input.set(0));
    }
  };
  std::atomic<int> stop{0};
  std::size_t checked = 0;
  const OrderedRun run{.make_search = [](int) { return std::make_unique<EchoSearch>(); },
                       .prepare = [](std::size_t item, ItemResult& input) { fill(input, item); },
                       .commit =
                           [&](std::size_t item, const ItemResult& result) {
                             ASSERT_EQ(result.num_sets(), 1U);
                             EXPECT_EQ(result.set(0).size(), item % 3 + 1);
                             EXPECT_EQ(result.set(0)[0], static_cast<graph_enum_t>(item));
                             ++checked;
                           },
                       .tick = {},
                       .drop = {}};
  EXPECT_EQ(run_in_order(500, 3, {.items = 5}, run, stop), 500U);
  EXPECT_EQ(checked, 500U);
}

// The first search that fails stops the run: the items committed are a prefix that ends before
// the failing item, and of the searches that fail, that of the lowest item is raised (item 90
// is never handed out while the window of 8 waits for item 37).
TEST(RunInOrder, AFailingSearchStopsTheRunAndIsRaisedOnce) {
  class FailingSearch : public ItemSearch {
   public:
    void search(std::size_t item, const ItemResult& /*input*/, ItemResult& result) override {
      if (item == 37 || item == 90) {
        throw std::runtime_error("item " + std::to_string(item));
      }
      fill(result, item);
    }
  };
  for (const int threads : {1, 3, 8}) {
    std::size_t committed = 0;
    std::atomic<int> stop{0};
    try {
      (void)run_in_order(200, threads, {.items = 8},
                         ordered([](int) { return std::make_unique<FailingSearch>(); },
                                 [&](std::size_t item, const ItemResult&) {
                                   EXPECT_EQ(item, committed);
                                   ++committed;
                                 }),
                         stop);
      ADD_FAILURE() << "no failure raised";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "item 37") << threads << " threads";
    }
    EXPECT_LE(committed, 37U);
    EXPECT_EQ(stop.load(), stop_failed);
  }
}

TEST(RunInOrder, FailuresToMakeASearchOrToCommitEndTheRun) {
  std::atomic<int> stop{0};
  const OrderedRun no_search = ordered(
      [](int worker) -> std::unique_ptr<ItemSearch> {
        // The run asks for 4 threads, so some workers get a search while this one fails.
        if (worker == 2) {
          throw std::runtime_error("no memory");
        }
        return std::make_unique<JitterSearch>(worker);
      },
      [](std::size_t, const ItemResult&) {});
  EXPECT_THROW((void)run_in_order(50, 4, {}, no_search, stop), std::runtime_error);
  EXPECT_EQ(stop.load(), stop_failed);

  // The flag still holds stop_failed from the first run; left so, the last check would pass
  // whatever the second run did.
  stop = 0;
  const OrderedRun no_commit =
      ordered([](int worker) { return std::make_unique<JitterSearch>(worker); },
              [](std::size_t item, const ItemResult&) {
                if (item == 5) {
                  throw std::runtime_error("disk full");
                }
              });
  EXPECT_THROW((void)run_in_order(500, 4, {.items = 4}, no_commit, stop), std::runtime_error);
  EXPECT_EQ(stop.load(), stop_failed);
}

TEST(RunInOrder, AStopEndsTheRunAtTheNextItemBoundary) {
  // The stop comes from a search, as a signal handler's flag would, while later items run.
  class StoppingSearch : public ItemSearch {
   public:
    explicit StoppingSearch(std::atomic<int>& stop) : stop_(stop) {}
    void search(std::size_t item, const ItemResult& /*input*/, ItemResult& result) override {
      if (item == 20) {
        stop_.store(1);
      }
      // Item 20 still completes its result after raising the stop, so it may or may not be among
      // the committed items.
      fill(result, item);
    }

   private:
    std::atomic<int>& stop_;
  };
  for (const int threads : {1, 2, 8}) {
    std::atomic<int> stop{0};
    std::size_t commits = 0;
    const std::size_t committed = run_in_order(
        100000, threads, {.items = 4},
        ordered([&](int) { return std::make_unique<StoppingSearch>(stop); },
                [&](std::size_t item, const ItemResult&) { EXPECT_EQ(item, commits++); }),
        stop);
    // Item 20 stops the run while it is in the window, so at most the window's items follow.
    EXPECT_LE(committed, 20U + 4U) << threads << " threads";
    EXPECT_EQ(committed, commits);
    // The caller's value is kept, which tells a requested stop from a failure, where stop_failed
    // is left.
    EXPECT_EQ(stop.load(), 1);
  }
}

}  // namespace
// Under mpirun a failure's message carries the number of the process it happened on; the graph
// store's out-of-memory messages, which start with 0 as a run of one process prints them, get
// the real number in place of that 0.
TEST(ProcessMessages, CarryTheRealProcessNumber) {
  EXPECT_EQ(parallel::message_of_process(2, "Unable to open file \"g\": No such file\n"),
            "2: Unable to open file \"g\": No such file\n");
  EXPECT_EQ(parallel::message_of_process(1, "0: Out of memory for adjacency hash table size 64\n"),
            "1: Out of memory for adjacency hash table size 64\n");
  EXPECT_EQ(parallel::message_of_process(0, "0: Out of memory for adjacency hash table size 64\n"),
            "0: Out of memory for adjacency hash table size 64\n");
  // A leading 0 without the colon is ordinary text, so it stays and the process number goes in
  // front.
  EXPECT_EQ(parallel::message_of_process(3, "0 is no vertex\n"), "3: 0 is no vertex\n");
}

}  // namespace parallel
