// The queue of written sets between the committing thread and the writing one: order, the byte
// bound, and the ends of either side.
#include "parallel/batch_queue.hpp"

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

namespace parallel {
namespace {

using std::chrono::milliseconds;

ItemResult batch_of(graph_enum_t v, std::size_t size) {
  ItemResult batch;
  batch.add_set(std::vector<graph_enum_t>(size, v));
  batch.counters = {1, 2};
  return batch;
}

TEST(BatchQueue, BatchesComeInOrderAndAFullQueueHoldsThePusherBack) {
  BatchQueue queue(100);  // bytes; a batch of 10 vertices takes 48
  ASSERT_TRUE(queue.push(batch_of(0, 10)));
  ASSERT_TRUE(queue.push(batch_of(1, 10)));
  ASSERT_TRUE(queue.push(batch_of(2, 10)));  // 96 bytes queued: still room
  std::atomic<bool> pushed{false};
  std::thread pusher([&] {
    EXPECT_TRUE(queue.push(batch_of(3, 10)));  // 144 bytes: waits
    pushed = true;
    queue.close();
  });
  std::this_thread::sleep_for(milliseconds(50));
  EXPECT_FALSE(pushed) << "the queue is past its bytes";
  ItemResult out;
  for (graph_enum_t v = 0; v < 4; ++v) {
    ASSERT_EQ(queue.pop(out, milliseconds(2000)), BatchQueue::Next::batch);
    EXPECT_EQ(out.set(0)[0], v);
  }
  pusher.join();
  EXPECT_EQ(queue.pop(out, milliseconds(1)), BatchQueue::Next::closed);
  // A spare has the buffers of a batch taken before, emptied.
  const ItemResult spare = queue.spare();
  EXPECT_EQ(spare.num_sets(), 0U);
  EXPECT_TRUE(spare.counters.empty());
}

TEST(BatchQueue, AnEmptyQueueIsIdleAndAQuitReaderReleasesTheWaitingPusher) {
  BatchQueue queue(10);
  ItemResult out;
  EXPECT_EQ(queue.pop(out, milliseconds(1)), BatchQueue::Next::idle);
  ASSERT_TRUE(queue.push(batch_of(7, 100)));  // one batch is always taken
  std::thread pusher([&] { EXPECT_FALSE(queue.push(batch_of(8, 1))); });
  std::this_thread::sleep_for(milliseconds(20));
  queue.quit();
  pusher.join();
  EXPECT_FALSE(queue.push(batch_of(9, 1)));
}

}  // namespace
}  // namespace parallel
