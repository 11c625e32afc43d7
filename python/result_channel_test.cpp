// Tests of the bounded hand-over between a producer thread and its reader.
#include "python/result_channel.hpp"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

using pykorvex::Batch;
using pykorvex::Ending;
using pykorvex::ResultChannel;
using namespace std::chrono_literals;

// Takes everything the channel hands over until its ending.
Ending drain(ResultChannel& channel, std::vector<std::vector<std::int32_t>>& sets) {
  // One batch serves every round: pop clears it and swaps it with the channel's buffer, so both
  // buffers keep their grown memory.
  Batch batch;
  for (;;) {
    const Ending ending = channel.pop(batch, 10ms);
    for (std::size_t k = 0; k < batch.size(); ++k) {
      sets.emplace_back(batch.set(k).begin(), batch.set(k).end());
    }
    // Checked after the copy, though pop reports an ending only with an empty batch; an empty
    // batch with running just means the 10 ms passed, so the loop goes on.
    if (ending != Ending::running) {
      return ending;
    }
  }
}

TEST(ResultChannel, HandsOverEverySetInOrderBeforeTheEnding) {
  // Pushes of three numbers enter at 0, 3 and 6 buffered; at 9 the next one waits for a pop.
  ResultChannel channel(8);  // far fewer numbers than the sets hold: the producer waits often
  std::thread producer([&channel] {
    for (std::int32_t k = 0; k < 1000; ++k) {
      const std::vector<std::int32_t> set = {k, k + 1, k + 2};
      ASSERT_TRUE(channel.push(set));
    }
    channel.finish(Ending::complete, {});
  });
  std::vector<std::vector<std::int32_t>> sets;
  EXPECT_EQ(drain(channel, sets), Ending::complete);
  producer.join();
  ASSERT_EQ(sets.size(), 1000U);
  for (std::int32_t k = 0; k < 1000; ++k) {
    EXPECT_EQ(sets[static_cast<std::size_t>(k)], (std::vector<std::int32_t>{k, k + 1, k + 2}));
  }
}

TEST(ResultChannel, ProducerWaitsWhileFullAndAcceptsAnOversizedSetWhenEmpty) {
  ResultChannel channel(4);
  const std::vector<std::int32_t> large(10, 7);  // more than the capacity
  // Let in because 0 buffered numbers is below 4; the 10 it leaves make the next push wait.
  ASSERT_TRUE(channel.push(large));
  std::atomic<bool> pushed{false};
  std::thread producer([&] {
    EXPECT_TRUE(channel.push(std::vector<std::int32_t>{1}));
    pushed = true;
  });
  // Gives the producer time to reach its wait. A slow start cannot fail the check, since no push
  // can return before the pop below.
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(pushed) << "a push into a full channel returned";
  Batch batch;
  EXPECT_EQ(channel.pop(batch, 1s), Ending::running);
  ASSERT_EQ(batch.size(), 1U);
  EXPECT_EQ(batch.set(0).size(), 10U);
  // After the join the second set is surely buffered, so the next pop finds it without waiting.
  producer.join();
  EXPECT_EQ(channel.pop(batch, 1s), Ending::running);
  EXPECT_EQ(batch.size(), 1U);
}

TEST(ResultChannel, CloseReleasesAWaitingProducerAndRefusesLaterSets) {
  ResultChannel channel(1);
  ASSERT_TRUE(channel.push(std::vector<std::int32_t>{1, 2}));
  std::atomic<int> refused{0};
  std::thread producer([&] {
    if (!channel.push(std::vector<std::int32_t>{3})) {
      ++refused;
    }
    if (!channel.push(std::vector<std::int32_t>{4})) {
      ++refused;
    }
  });
  // Meant to let the first push block on the 2 buffered numbers; if close comes first, both pushes
  // are still refused and the count is the same.
  std::this_thread::sleep_for(20ms);
  channel.close();
  producer.join();
  EXPECT_EQ(refused, 2);
}

TEST(ResultChannel, FailureComesAfterTheSetsHandedOverBeforeIt) {
  ResultChannel channel(100);
  ASSERT_TRUE(channel.push(std::vector<std::int32_t>{5}));
  channel.finish(Ending::failed, "Error enlarging quasi-clique maximality index: x\n");
  Batch batch;
  // The failure is already recorded, but the buffered set makes pop answer running; only the next,
  // empty pop reports it.
  EXPECT_EQ(channel.pop(batch, 1s), Ending::running);
  EXPECT_EQ(batch.size(), 1U);
  EXPECT_EQ(channel.pop(batch, 1s), Ending::failed);
  EXPECT_EQ(batch.size(), 0U);
  EXPECT_EQ(channel.message(), "Error enlarging quasi-clique maximality index: x\n");
}

TEST(ResultChannel, PopReturnsRunningAfterItsWaitWhenNothingCame) {
  ResultChannel channel(100);
  Batch batch;
  const auto start = std::chrono::steady_clock::now();
  // With no set and no ending the wait's condition stays false, so even a spurious wake-up cannot
  // end it early.
  EXPECT_EQ(channel.pop(batch, 20ms), Ending::running);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 20ms);
  EXPECT_EQ(batch.size(), 0U);
}

}  // namespace
