// Tests of the velmo block pool: block and set layouts after each operation, the block
// boundaries at which sets are placed in a new block, payloads travelling with their vertices,
// the release of the pool, and the allocation failures.
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "vertex-sets/allocation_probe.hpp"
#include "vertex-sets/test_sets.hpp"
#include "vertex-sets/velmo.hpp"

namespace {

using namespace velmo;
using namespace velmo_test;

// The first block ends the chain with a null in slot 0, and slot 1 names slot 2 as the top set.
// Slot 2 points to itself, so the first free slot, read as the top set's p, is slot 2 until a set
// is made. An empty set is its header alone, hence the second set at slot 3.
TEST_F(Pool, InitLaysOutEmptyBlockAndFirstSetsStackFromSlotTwo) {
  const PVertexSet block = current_block;
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block[0].p, nullptr);
  EXPECT_EQ(block[1].p, block + 2);
  EXPECT_EQ(block[2].p, block + 2);

  const PVertexSet first = newVertexSet();
  EXPECT_EQ(first, block + 2);
  EXPECT_EQ(first->p, block + 3);
  EXPECT_EQ(block[1].p, first);

  const PVertexSet second = newVertexSet();
  EXPECT_EQ(second, block + 3);
  EXPECT_EQ(block[1].p, second);
  EXPECT_EQ(current_block, block);
}

// Slot 0 links back to the previous block, and the frame pointer marks slot 2, where the new
// block's first set goes.
TEST_F(Pool, AllocateNewBlockChainsBlocksAndSetsFramePointer) {
  const PVertexSet first = current_block;
  allocateNewBlock();
  const PVertexSet block = current_block;
  EXPECT_NE(block, first);
  EXPECT_EQ(block[0].p, first);
  EXPECT_EQ(block[1].p, block + 2);
  EXPECT_EQ(block[2].p, block + 2);
  EXPECT_EQ(vs_frame_pointer, block + 2);
  EXPECT_EQ(newVertexSet(), block + 2);
}

// A new set goes to the first free slot up to index 9,997; from 9,998 on it opens a new block,
// and only then is the allocator called.
TEST_F(Pool, NewVertexSetOpensNewBlockFromIndex9998) {
  struct Case {
    std::ptrdiff_t first_free;
    bool new_block;
  };
  for (const Case c : {Case{9997, false}, Case{9998, true}}) {
    cleanup();
    init();
    (void)fill_to(c.first_free);
    const PVertexSet old_block = current_block;
    // Only the allocations of newVertexSet are counted: stop_recording ends the recording before
    // it fills its own vectors.
    start_recording();
    const PVertexSet set = newVertexSet();
    const Recording recording = stop_recording();

    const std::ptrdiff_t expected_index = c.new_block ? 2 : c.first_free;
    EXPECT_EQ(current_block != old_block, c.new_block) << "first free " << c.first_free;
    EXPECT_EQ(recording.allocation_sizes.size(), c.new_block ? 1U : 0U);
    EXPECT_EQ(index_of(set), expected_index) << "first free " << c.first_free;
    EXPECT_EQ(set->p, set + 1);
    EXPECT_EQ(current_block[1].p, set);
    if (c.new_block) {
      EXPECT_EQ(current_block[0].p, old_block);
      EXPECT_EQ(vs_frame_pointer, set);
    }
  }
}

TEST_F(Pool, SetCopyPlacesBothFieldsAtFirstFreeSlot) {
  const PVertexSet source = make_set({3, 8, 20}, 1);
  (void)make_set({1}, 0);
  // The copy goes behind the top set, not behind its source: {3, 8, 20} fills slots 2 to 5 of the
  // fresh block and {1} slots 6 and 7, so the first free slot is 8.
  const PVertexSet first_free = current_block[1].p->p;

  const PVertexSet copy = setCopy(source);
  EXPECT_EQ(copy, first_free);
  EXPECT_EQ(slots_of(copy), slots_with({3, 8, 20}, 1));
  EXPECT_EQ(current_block[1].p, copy);

  const PVertexSet empty = newVertexSet();
  const PVertexSet empty_copy = setCopy(empty);
  EXPECT_EQ(empty_copy, empty + 1);
  EXPECT_EQ(empty_copy->p, empty_copy + 1);
  EXPECT_EQ(current_block[1].p, empty_copy);
}

// A copy whose end would lie above index 9,999 goes to slot 2 of a new block.
TEST_F(Pool, SetCopyOpensNewBlockWhenEndPassesIndex9999) {
  struct Case {
    std::ptrdiff_t first_free;
    bool new_block;
  };
  const Ids ids = {1, 2, 3, 4, 5};
  for (const Case c : {Case{9993, false}, Case{9994, true}}) {
    cleanup();
    init();
    const PVertexSet source = make_set(ids, 1);
    (void)fill_to(c.first_free);
    const PVertexSet old_block = current_block;

    // A header and five vertices take 6 slots: from 9,993 the copy ends at 9,999 and stays, from
    // 9,994 it would end at 10,000 and goes to a new block, while its source remains in the old
    // one.
    const PVertexSet copy = setCopy(source);
    EXPECT_EQ(current_block != old_block, c.new_block) << "first free " << c.first_free;
    EXPECT_EQ(index_of(copy), c.new_block ? 2 : c.first_free) << "first free " << c.first_free;
    EXPECT_EQ(slots_of(copy), slots_with(ids, 1));
    EXPECT_EQ(current_block[1].p, copy);
  }
}

TEST_F(Pool, DeepCopyIsExactlySizedAndLeavesPoolAlone) {
  const PVertexSet empty = newVertexSet();
  const PVertexSet set = make_set({2, 9, 40}, 1);
  const PVertexSet top = current_block[1].p;

  start_recording();
  const PVertexSet empty_copy = deepCopy(empty);
  const PVertexSet copy = deepCopy(set);
  const Recording recording = stop_recording();

  // A deep copy is one allocation of header plus vertices: 1 slot for the empty set, 1 + 3 = 4 for
  // the other.
  EXPECT_EQ(recording.allocation_sizes, (std::vector<std::size_t>{sizeof(vs), 4 * sizeof(vs)}));
  EXPECT_EQ(empty_copy->p, empty_copy + 1);
  EXPECT_EQ(slots_of(copy), slots_with({2, 9, 40}, 1));
  EXPECT_EQ(current_block[1].p, top);
  EXPECT_EQ(top->p, set->p);
  // The copies belong to the caller, who releases them with free; cleanup releases only the pool's
  // blocks.
  std::free(empty_copy);
  std::free(copy);
}

// A deep copy outlives the pool: after cleanup and a new init every operation that does not grow
// it still reads it.
TEST(DeepCopy, OutlivesThePool) {
  init();
  const PVertexSet copy = deepCopy(make_set({4, 9, 12}, 1));
  cleanup();
  init();

  EXPECT_EQ(containsVertex(vs{9, nullptr}, copy), -1);
  EXPECT_EQ(containsVertex(vs{10, nullptr}, copy), 0);
  EXPECT_EQ(subset(copy, copy), 1);
  PVertexSet set = make_set({1, 9}, 0);
  EXPECT_EQ(setEqual(set, copy), 0);
  // setUnion needs its first set on top of the current block, so the copy can only be the second
  // operand here. setIntersection and setMinus work in place and take it as the first: {4, 9, 12}
  // lies wholly in {1, 4, 9, 12} and then loses 4.
  set = setUnion(set, copy);
  EXPECT_EQ(ids_of(set), (Ids{1, 4, 9, 12}));
  setIntersection(copy, set);
  setMinus(copy, make_set({4}, 0));
  EXPECT_EQ(slots_of(copy), slots_with({9, 12}, 1));

  PVertexSetIterator* iter = getVertexIterator(copy);
  EXPECT_EQ(getNext(iter).v, 9U);
  std::free(iter);
  testing::internal::CaptureStdout();
  printvs(copy);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "9 12 \n");
  std::free(copy);
  cleanup();
}

// Each case starts from a set of ids with the payloads of side 0 and adds one vertex of side 1.
TEST_F(Pool, AddVertexInsertsInOrderWithPayload) {
  struct Case {
    const char* name;
    Ids ids;
    std::uint32_t added;
    Ids expected;
  };
  const Case cases[] = {
      {"into an empty set", {}, 5, {5}},
      {"below every vertex", {3, 6, 9}, 1, {1, 3, 6, 9}},
      {"above every vertex", {3, 6, 9}, 12, {3, 6, 9, 12}},
      {"between two vertices", {3, 6, 9}, 7, {3, 6, 7, 9}},
      {"id 0 first", {1}, 0, {0, 1}},
      {"ids compared unsigned", {1, 0x7FFFFFFF}, 0x80000000, {1, 0x7FFFFFFF, 0x80000000}},
      {"below an id from 2^31", {0xFFFFFFFF}, 5, {5, 0xFFFFFFFF}},
  };
  for (const Case& c : cases) {
    const PVertexSet set = make_set(c.ids, 0);
    // Side 1 marks the added vertex, so a vertex shifted without its payload would show in the
    // slot comparison. The set was made last and is the top one, which lets it grow in place.
    const PVertexSet result = addVertex(vs{c.added, payload(c.added, 1)}, set);
    EXPECT_EQ(result, set) << c.name;
    EXPECT_EQ(result->p, result + 1 + c.expected.size()) << c.name;
    Slots expected;
    for (const std::uint32_t id : c.expected) {
      expected.emplace_back(id, payload(id, id == c.added ? 1 : 0));
    }
    EXPECT_EQ(slots_of(result), expected) << c.name;
  }
}

// A top set whose header is at index 9,000 and that holds 999 vertices ends exactly at the
// block's end: the next vertex moves it to slot 2 of a new block. With 998 vertices (end at
// 9,999) it grows in place.
TEST_F(Pool, AddVertexMovesSetEndingAtBlockEnd) {
  struct Case {
    std::uint32_t vertices;
    bool moves;
  };
  for (const Case c : {Case{998, false}, Case{999, true}}) {
    cleanup();
    init();
    (void)fill_to(9000);
    // Even ids from 2 on, so that the added id 1 belongs in front and the whole set has to shift
    // by one slot.
    const Ids ids = id_range(2, 2 * c.vertices, 2);
    const PVertexSet set = make_set(ids, 0);
    ASSERT_EQ(index_of(set), 9000);
    ASSERT_EQ(index_of(set->p), 9001 + c.vertices);
    const PVertexSet old_block = current_block;

    const PVertexSet result = addVertex(vs{1, payload(1, 1)}, set);
    Slots expected = slots_with(ids, 0);
    expected.insert(expected.begin(), {1, payload(1, 1)});
    EXPECT_EQ(slots_of(result), expected) << c.vertices << " vertices";
    EXPECT_EQ(current_block[1].p, result);
    if (c.moves) {
      EXPECT_EQ(current_block[0].p, old_block);
      EXPECT_EQ(result, current_block + 2);
      EXPECT_EQ(vs_frame_pointer, result);
      EXPECT_EQ(result->p, current_block + 1003);
    } else {
      EXPECT_EQ(current_block, old_block);
      EXPECT_EQ(result, set);
      // Growing by one vertex may bring the end to VS_BLOCK_SLOTS, one past the last slot; a copy
      // or a union with that end index goes to a new block instead.
      EXPECT_EQ(index_of(result->p), VS_BLOCK_SLOTS);
    }
  }
}

TEST_F(Pool, RemoveVertexClosesTheGap) {
  struct Case {
    std::uint32_t removed;
    Ids expected;
  };
  const Case cases[] = {{2, {4, 6, 8}}, {6, {2, 4, 8}}, {8, {2, 4, 6}}};
  for (const Case& c : cases) {
    const PVertexSet set = make_set({2, 4, 6, 8}, 1);
    removeVertex(vs{c.removed, nullptr}, set);
    EXPECT_EQ(slots_of(set), slots_with(c.expected, 1)) << "removed " << c.removed;
  }
}

TEST_F(Pool, RemoveVertexFreesSlotOnlyForTopSet) {
  const PVertexSet lower = make_set({1, 2}, 0);
  const PVertexSet top = make_set({1, 2, 3}, 0);

  // `lower` fills slots 2 to 4 and `top` slots 5 to 8. Losing an id ends `lower` at 4, but the
  // first free slot is read from the top set alone and stays 9, that is top + 4.
  removeVertex(vs{2, nullptr}, lower);
  EXPECT_EQ(newVertexSet(), top + 4) << "a gap below the top set stays";

  const PVertexSet shrinking = make_set({1, 2, 3}, 0);
  // Here the shrunk set is the top one: its end goes from shrinking + 4 to shrinking + 3, and that
  // end is the first free slot.
  removeVertex(vs{3, nullptr}, shrinking);
  EXPECT_EQ(newVertexSet(), shrinking + 3) << "the top set's freed slot is reused";
}

TEST(Cleanup, FreesEveryBlockNewestFirst) {
  init();
  const PVertexSet first = current_block;
  // The second block is opened directly, the third by a new set that finds the first free slot at
  // 9,998; cleanup has to release both kinds alike, back to the block of init.
  allocateNewBlock();
  const PVertexSet second = current_block;
  (void)fill_to(9998);
  (void)newVertexSet();
  const PVertexSet third = current_block;
  ASSERT_NE(third, second);

  start_recording();
  cleanup();
  const Recording recording = stop_recording();
  EXPECT_EQ(recording.released, (std::vector<const void*>{third, second, first}));
  EXPECT_EQ(current_block, nullptr);
  // cleanup resets current_block but not the frame pointer, which keeps an address in the released
  // third block: it can be compared, not read through.
  EXPECT_EQ(vs_frame_pointer, third + 2);

  init();
  EXPECT_EQ(newVertexSet(), current_block + 2) << "a new pool starts after cleanup";
  cleanup();
}

// One allocation failure: `run` is executed in the child and must end the process itself,
// `message` is the text given to perror, and `status` is the exit status the parent sees.
struct FailureCase {
  const char* name;
  std::function<void()> run;
  std::string message;
  int status;
};

// Each case is a death test of its own: the armed failure and the pool that `run` leaves behind
// stay in the child, so the cases cannot affect each other. A `run` that returns makes the check
// fail.
void expect_failures(const std::vector<FailureCase>& cases) {
  for (const FailureCase& c : cases) {
    EXPECT_EXIT(
        {
          allow_leaks_at_exit();
          c.run();
        },
        testing::ExitedWithCode(c.status), out_of_memory_pattern(c.message))
        << c.name;
  }
}

// Each case sets the pool up so that the named operation has to allocate, and makes that
// allocation fail.
TEST(PoolDeathTest, AllocationFailuresPrintSystemFormAndExit) {
  const std::string new_sets = "Error allocating memory for new vertex sets: ";
  const std::vector<FailureCase> cases = {
      {"init",
       [] {
         fail_allocation(1);
         init();
       },
       "Error allocating memory for vertex sets: ", 1},
      {"allocateNewBlock",
       [] {
         init();
         // Armed after init, whose own block request would otherwise be the one to fail, with
         // init's message.
         fail_allocation(1);
         allocateNewBlock();
       },
       new_sets, 1},
      {"newVertexSet at 9,998",
       [] {
         init();
         (void)fill_to(9998);
         fail_allocation(1);
         (void)newVertexSet();
       },
       new_sets, 1},
      {"setCopy past the block",
       [] {
         init();
         // The source is made while there is room; from 9,998 its copy would end at 9,998 + 2 =
         // 10,000, past the limit of 9,999.
         const PVertexSet source = make_set({1}, 0);
         (void)fill_to(9998);
         fail_allocation(1);
         (void)setCopy(source);
       },
       new_sets, 1},
      {"addVertex at the block end",
       [] {
         init();
         (void)fill_to(9000);
         const PVertexSet set = fill_to(VS_BLOCK_SLOTS);
         fail_allocation(1);
         (void)addVertex(vs{0xFFFFFFFF, nullptr}, set);
       },
       new_sets, 1},
      {"setUnion past the block",
       [] {
         init();
         const PVertexSet b = make_set({1}, 0);
         // `a` is made last because setUnion takes only the top set. Its end 9,999 plus the one
         // vertex of `b` is 10,000, so the set has to move, which asks for a block.
         const PVertexSet a = fill_to(9999);
         fail_allocation(1);
         (void)setUnion(a, b);
       },
       new_sets, 1},
      {"deepCopy",
       [] {
         init();
         const PVertexSet set = make_set({1}, 0);
         fail_allocation(1);
         (void)deepCopy(set);
       },
       "Error allocating vertex set copy", 1},
      {"getVertexIterator",
       [] {
         init();
         const PVertexSet set = make_set({1}, 0);
         // getVertexIterator exits with -1, of which the parent sees the low eight bits, 255.
         fail_allocation(1);
         (void)getVertexIterator(set);
       },
       "Error allocating vertex set iterator: ", 255},
  };
  expect_failures(cases);
}

}  // namespace
