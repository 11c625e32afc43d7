// Tests of velmo's neighbourhood graph: the slot layout as arcs are added, the shared empty set,
// set operations on neighbourhoods, independence from the pool, release, and the allocation
// failures of newGraph.
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vertex-sets/allocation_probe.hpp"
#include "vertex-sets/test_sets.hpp"
#include "vertex-sets/velmo.hpp"

namespace {

using namespace velmo;
using namespace velmo_test;

// The graph of the arcs (0, 1), (0, 2), (1, 0) and (2, 0):
//
//     1 --- 0 --- 2
//
PGraph* build_path_graph() {
  // The arcs of a vertex come together because addEdge only extends the top set: returning to
  // vertex 0 after vertex 1 would open a second header and lose the first run. Ids are given in
  // ascending order, as addEdge appends without sorting.
  PGraph* graph = newGraph(3, 2);
  addEdge(0, 1, graph);
  addEdge(0, 2, graph);
  addEdge(1, 0, graph);
  addEdge(2, 0, graph);
  return graph;
}

// The request sizes follow the order of newGraph: graph, slots, set pointers, marks. For 4
// vertices and 3 edges the slots are 4 headers + 2 * 3 arc ends + 2 fixed ones = 12.
TEST(NeighborhoodGraph, NewGraphAllocatesItsSlotsAndStartsEmpty) {
  start_recording();
  PGraph* graph = newGraph(4, 3);
  const Recording recording = stop_recording();
  EXPECT_EQ(recording.allocation_sizes,
            (std::vector<std::size_t>{sizeof(PGraph), 12 * sizeof(vs), sizeof(PVertexSet[4]), 4}));

  const PVertexSet block = graph->neighborhood_block;
  EXPECT_EQ(graph->num_vertices, 4);
  EXPECT_EQ(graph->num_edges, 3);
  // Before the first arc, slot 0 names slot 2 as the top set, slot 1 is an empty set ending right
  // behind itself, and slot 2 points to itself so that addEdge finds the first free slot there.
  for (int slot = 0; slot < 3; ++slot) {
    EXPECT_EQ(block[slot].p, block + 2) << "slot " << slot;
  }
  for (int x = 0; x < 4; ++x) {
    EXPECT_EQ(graph->neighborhood[x], block + 1) << "vertex " << x;
    EXPECT_EQ(graph->marked[x], 0) << "vertex " << x;
  }
  freeGraph(graph);
}

// The 3 + 2 * 2 + 2 = 9 slots: vertex 0 has its header at 2 and its ids at 3 and 4, vertex 1 takes
// 5 and 6, vertex 2 takes 7 and 8.
TEST(NeighborhoodGraph, ArcsFillTheSlotArrayWithoutGaps) {
  PGraph* graph = build_path_graph();
  const PVertexSet block = graph->neighborhood_block;
  EXPECT_EQ(graph->neighborhood[0], block + 2);
  EXPECT_EQ(graph->neighborhood[1], block + 5);
  EXPECT_EQ(graph->neighborhood[2], block + 7);
  EXPECT_EQ(ids_of(graph->neighborhood[0]), (Ids{1, 2}));
  EXPECT_EQ(ids_of(graph->neighborhood[1]), (Ids{0}));
  EXPECT_EQ(ids_of(graph->neighborhood[2]), (Ids{0}));
  EXPECT_EQ(block[0].p, block + 7);
  EXPECT_EQ(block[7].p, block + 9) << "the last set ends just past the 9 slots";
  EXPECT_EQ(block[1].p, block + 2);

  const PVertexSet zero = graph->neighborhood[0];
  EXPECT_EQ(containsVertex(vs{1, nullptr}, zero), -1);
  EXPECT_EQ(containsVertex(vs{2, nullptr}, zero), -1);
  EXPECT_EQ(containsVertex(vs{0, nullptr}, zero), 0);
  PVertexSetIterator* iter = getVertexIterator(zero);
  EXPECT_EQ(getNext(iter).v, 1U);
  EXPECT_EQ(getNext(iter).v, 2U);
  EXPECT_EQ(iter->next, iter->end);
  std::free(iter);
  freeGraph(graph);
}

// The graph of the edges {1, 3} and {3, 4}; vertices 0 and 2 have no neighbours:
//
//     0     1 --- 3 --- 4     2
//
TEST(NeighborhoodGraph, VerticesWithoutArcsShareTheEmptySet) {
  // 5 + 2 * 2 + 2 = 11 slots are allocated, but vertices 0 and 2 get no header of their own, so
  // the last set ends at 9 and two slots stay unused.
  PGraph* graph = newGraph(5, 2);
  addEdge(1, 3, graph);
  addEdge(3, 1, graph);
  addEdge(3, 4, graph);
  addEdge(4, 3, graph);
  const PVertexSet block = graph->neighborhood_block;
  EXPECT_EQ(graph->neighborhood[0], block + 1);
  EXPECT_EQ(graph->neighborhood[2], block + 1);
  EXPECT_EQ(block[1].p, block + 2) << "the shared set stays empty";
  EXPECT_EQ(ids_of(graph->neighborhood[3]), (Ids{1, 4}));
  EXPECT_EQ(graph->neighborhood[4], block + 7);
  EXPECT_EQ(block[7].p, block + 9);
  freeGraph(graph);
}

TEST(NeighborhoodGraph, GraphWithoutVerticesHoldsItsFixedSlots) {
  // The count formula gives only 2 slots here; slotCount raises it to 3 because newGraph writes
  // slot 2 in any case.
  PGraph* graph = newGraph(0, 0);
  const PVertexSet block = graph->neighborhood_block;
  EXPECT_EQ(block[2].p, block + 2);
  EXPECT_EQ(graph->num_vertices, 0);
  freeGraph(graph);
}

// The graph and the pool share nothing: pool sets combine with neighbourhoods, cleanup leaves
// the graph readable, and freeGraph releases exactly the graph's four allocations.
TEST(NeighborhoodGraph, IsIndependentOfThePool) {
  PGraph* graph = build_path_graph();
  init();
  const PVertexSet set = make_set({0, 2, 5}, 0);
  setIntersection(set, graph->neighborhood[0]);
  EXPECT_EQ(slots_of(set), slots_with({2}, 0));
  cleanup();
  EXPECT_EQ(ids_of(graph->neighborhood[0]), (Ids{1, 2}));

  init();
  const PVertexSet kept = make_set({1, 2}, 0);
  const PVertexSet block = graph->neighborhood_block;
  // The pointers are saved first, since they cannot be read from the graph once it is freed;
  // freeGraph releases the graph itself last for the same reason.
  const PVertexSet* neighborhood = graph->neighborhood;
  const char* marked = graph->marked;
  start_recording();
  freeGraph(graph);
  const Recording recording = stop_recording();
  EXPECT_EQ(recording.released, (std::vector<const void*>{block, neighborhood, marked, graph}));
  EXPECT_EQ(slots_of(kept), slots_with({1, 2}, 0));
  cleanup();
}

TEST(NeighborhoodGraphDeathTest, AllocationFailuresPrintSystemFormAndExit) {
  const char* const messages[] = {
      "Error allocating graph: ",
      "Error allocating memory for storing vertex neighborhoods: ",
      "Error allocating neighborhood sets: ",
      "Error allocating memory vertex marks: ",
  };
  // The nth request of newGraph belongs to the nth message. The failure is armed in the death
  // test's child process, so the parent's counter is untouched for the next round.
  for (int nth = 1; nth <= 4; ++nth) {
    EXPECT_EXIT(
        {
          allow_leaks_at_exit();
          fail_allocation(nth);
          (void)newGraph(3, 2);
        },
        testing::ExitedWithCode(1), out_of_memory_pattern(messages[nth - 1]))
        << "allocation " << nth;
  }
}

// (2^31 - 1) + 2 * 2^30 + 2 slots would wrap to 1 in a 32-bit count: the whole array, 2^36 + 16
// bytes, is asked for and refused, before anything is written.
TEST(NeighborhoodGraphDeathTest, SlotCountPast32BitsIsAskedForInFull) {
  // The limit lets the small graph record through but not the slot array. The message matters: a
  // count wrapped to 1 would be raised to 3 slots and pass, and the failure would then come from
  // the neighborhood array, whose 2^31 - 1 pointers of 8 bytes also exceed 2^33 bytes.
  EXPECT_EXIT(
      {
        allow_leaks_at_exit();
        fail_allocations_above(std::size_t{1} << 33);
        (void)newGraph(std::numeric_limits<std::int32_t>::max(), 1 << 30);
      },
      testing::ExitedWithCode(1),
      out_of_memory_pattern("Error allocating memory for storing vertex neighborhoods: "));
}

}  // namespace
