// The committed sets: the copy of the sets that hold a vertex, the mark of the sets committed at
// the copy, and the test for a set committed since.
#include "parallel/committed_sets.hpp"

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "parallel/family_of.hpp"

namespace parallel {
namespace {

using testing_support::family_of;

TEST(CommittedSets, CopiesTheSetsThatHoldAVertexInCommitOrder) {
  CommittedSets committed(10);
  committed.append(family_of({{0, 1, 2}, {3, 4}}));
  committed.append(family_of({}));
  committed.append(family_of({{4, 2, 9}}));
  ItemResult out;
  EXPECT_EQ(committed.copy_sets_holding(2, out), 3U);
  ASSERT_EQ(out.num_sets(), 2U);
  EXPECT_EQ(std::vector<graph_enum_t>(out.set(0).begin(), out.set(0).end()),
            (std::vector<graph_enum_t>{0, 1, 2}));
  EXPECT_EQ(std::vector<graph_enum_t>(out.set(1).begin(), out.set(1).end()),
            (std::vector<graph_enum_t>{4, 2, 9}));
  ItemResult none;
  EXPECT_EQ(committed.copy_sets_holding(5, none), 3U);
  EXPECT_EQ(none.num_sets(), 0U);

  EXPECT_TRUE(committed.holds_since(4, 2)) << "set 2 holds 4";
  EXPECT_FALSE(committed.holds_since(4, 3));
  EXPECT_FALSE(committed.holds_since(3, 2)) << "only set 1 holds 3, and it is before the mark";
  EXPECT_TRUE(committed.holds_since(3, 1));
  EXPECT_FALSE(committed.holds_since(7, 0));
}

TEST(CommittedSets, ReadersSeeWholeCommitsWhileTheCommitterAppends) {
  // Each commit is the pair {0, k}, {0, k + 1}: a reader never sees one without the other.
  // The reader reads once after each append it sees, while the next appends go on: a reader
  // that took the lock again at once would mostly keep it (a released lock stays with the
  // thread that takes it next), and the committer could wait for minutes under a sanitizer.
  CommittedSets committed(3000);
  std::atomic<int> appended{0};
  std::atomic<bool> done{false};
  std::thread reader([&] {
    ItemResult out;
    for (int seen = 0; !done.load();) {
      if (appended.load() == seen) {
        std::this_thread::yield();
        continue;
      }
      seen = appended.load();
      out.clear();
      const std::uint64_t mark = committed.copy_sets_holding(0, out);
      ASSERT_EQ(out.num_sets(), mark);
      ASSERT_EQ(mark % 2, 0U);
    }
  });
  for (graph_enum_t k = 1; k < 2000; k += 2) {
    committed.append(family_of({{0, k}, {0, k + 1}}));
    appended.fetch_add(1);
  }
  done = true;
  reader.join();
  EXPECT_EQ(committed.size(), 2000U);
}

}  // namespace
}  // namespace parallel
