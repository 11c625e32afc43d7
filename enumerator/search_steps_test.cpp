// Step-by-step tests of the search operations: the worked example (bounds, marks and counters
// after each step) and the edge cases of seeding, adding, removing, restoring, pruning and
// candidate choice.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/search_test_support.hpp"

namespace korvex {
namespace {

using search_testing::bounds_of;
using search_testing::marked;
using search_testing::position_of;

class SearchSteps : public ::testing::Test {
 protected:
  void set_up(const std::string& graph, const std::vector<graph_enum_t>& queries,
              const std::string& gamma, const std::string& mu, const std::string& min_size = "") {
    search_testing::set_up_run(run, files, graph, queries, gamma, mu, min_size);
  }
  [[nodiscard]] std::string output() {
    run.commit.out.close();
    return ::test_support::read_file(files.file("out.txt"));
  }
  void expect_bounds(graph_enum_t vertex, double dv, double gv, double mv) {
    const search_testing::Bounds b = bounds_of(run, vertex);
    EXPECT_DOUBLE_EQ(b.dv, dv) << "dv of vertex " << vertex;
    EXPECT_DOUBLE_EQ(b.gv, gv) << "gv of vertex " << vertex;
    EXPECT_DOUBLE_EQ(b.mv, mv) << "mv of vertex " << vertex;
  }
  [[nodiscard]] std::vector<graph_enum_t> positions() const {
    return {run.search.qc.v.begin(), run.search.qc.v.begin() + run.search.qc.n};
  }

  search_testing::RunFiles files;
  korvex::Run run;
};

// The worked example, gamma = mu = 0.5 (all tolerances 0), query vertex 0 only:
//
//   0 --- 1
//    \   /
//      2 --- 3
const char* const worked_graph = "4 4\n0 1\n0 2\n1 2\n2 3\n";

class WorkedExample : public SearchSteps {
 protected:
  void SetUp() override { set_up(worked_graph, {0}, "0.5", "0.5"); }
  void seed() { prepare_qc(run.search, 0); }
  void prune() {
    seed();
    ASSERT_EQ(check_candidates(run.search, 4), 1);
  }
  void add_first() {
    prune();
    candidate_vertex(run.search);
    ASSERT_EQ(add_to_qc(run.search), 1);
  }
};

TEST_F(WorkedExample, SeedingComputesEveryBound) {
  seed();
  EXPECT_EQ(positions(), (std::vector<graph_enum_t>{0, 1, 2, 3}));
  expect_bounds(0, 1.0, 0.25, 0.25);
  expect_bounds(1, 1.0, 0.25, 0.25);
  expect_bounds(2, 1.5, 0.25, 0.25);
  expect_bounds(3, 0.0, -0.25, -0.25);
  EXPECT_DOUBLE_EQ(run.search.qc.e, 0.5);
  EXPECT_EQ(run.search.qc.c, 1);
  EXPECT_EQ(run.search.qc.n, 4);
  EXPECT_EQ(run.search.qc.size, 4);
  EXPECT_EQ(run.search.qc.r, 4);
  // Vertex 3 fails gv and mv: marked, counted once in each.
  EXPECT_TRUE(marked(run, 3));
  EXPECT_FALSE(marked(run, 1) || marked(run, 2));
  EXPECT_EQ(run.search.counters.gvcand, 1);
  EXPECT_EQ(run.search.counters.mvcand, 1);
  EXPECT_EQ(run.search.counters.dvcand, 0);
  EXPECT_EQ(run.search.counters.lowdegcand, 0);
  EXPECT_NE(run.search.marks[0] & seed_done_bit, 0);
}

TEST_F(WorkedExample, FirstPruningPassRemovesVertexThree) {
  prune();  // remove_from_c(3, 4)
  EXPECT_EQ(run.search.counters.remcount, 1);
  EXPECT_EQ(run.search.qc.n, 3);
  EXPECT_EQ(run.search.qc.v[3], 3);
  EXPECT_DOUBLE_EQ(run.search.qc.e, 0.5);
  expect_bounds(0, 1.0, 0.25, 0.25);
  expect_bounds(2, 1.0, 0.25, 0.25);
  // The seed's gv and mv are critical against gamma and mu: G1 and M1 mark vertex 3 again.
  EXPECT_EQ(run.search.counters.cgvcand, 1);
  EXPECT_EQ(run.search.counters.cmvcand, 1);
  EXPECT_EQ(run.search.counters.cdvcand + run.search.counters.cecand, 0);
  EXPECT_TRUE(marked(run, 3));
}

TEST_F(WorkedExample, TieChoosesVertexOneAndItsAddMarksVertexTwo) {
  prune();
  candidate_vertex(run.search);
  EXPECT_EQ(run.search.qc.v[1], 1);  // both have smallest bound 0.25: the lower position wins
  ASSERT_EQ(add_to_qc(run.search), 1);
  EXPECT_EQ(run.search.counters.addcount, 1);
  EXPECT_EQ(run.search.qc.c, 2);
  EXPECT_DOUBLE_EQ(run.search.qc.e, 0.0);
  expect_bounds(0, 1.0, 0.25, 0.25);
  expect_bounds(2, 1.0, 0.25, 0.25);
  // e = 0 is critical against mu: the query-excess rule marks vertex 2.
  EXPECT_TRUE(marked(run, 2));
  EXPECT_EQ(run.search.counters.cecand, 1);
  EXPECT_EQ(run.search.counters.ebound, 0);
}

TEST_F(WorkedExample, DeeperCallWritesZeroOneAndRestores) {
  add_first();
  EXPECT_EQ(enumerate(run.search), 2);
  EXPECT_EQ(run.search.counters.enumcount, 1);
  EXPECT_EQ(run.search.counters.remcount, 2);
  EXPECT_EQ(run.search.qc.n, 3);
  EXPECT_EQ(run.search.qc.c, 2);
  EXPECT_FALSE(marked(run, 2));
  expect_bounds(2, 1.0, 0.25, 0.25);
  remove_from_qc(run.search);
  EXPECT_EQ(run.search.qc.c, 1);
  EXPECT_DOUBLE_EQ(run.search.qc.e, 0.5);
  expect_bounds(0, 1.0, 0.25, 0.25);
  expect_bounds(1, 1.0, 0.25, 0.25);
  EXPECT_EQ(output(), "0 1\n");
}

TEST_F(WorkedExample, WholeSearchWritesBothEdgesAndRestoresTheSeededState) {
  seed();
  const std::vector<search_testing::Bounds> seeded = {bounds_of(run, 0), bounds_of(run, 1),
                                                      bounds_of(run, 2), bounds_of(run, 3)};
  EXPECT_EQ(enumerate(run.search), -1);
  EXPECT_EQ(output(), "0 1\n0 2\n");
  EXPECT_EQ(run.search.counters.enumcount, 3);
  EXPECT_EQ(run.search.counters.addcount, 2);
  EXPECT_EQ(run.search.counters.remcount, 3);
  EXPECT_EQ(run.search.qc.c, 1);
  EXPECT_EQ(run.search.qc.n, 4);
  EXPECT_DOUBLE_EQ(run.search.qc.e, 0.5);
  for (graph_enum_t u = 0; u < 4; ++u) {
    expect_bounds(u, seeded[u].dv, seeded[u].gv, seeded[u].mv);
    EXPECT_FALSE(marked(run, u)) << "vertex " << u;
  }
}

TEST_F(SearchSteps, SeedWithoutCandidatesHasTheBoundsOfAQueryVertexAlone) {
  // 0   1 --- 2
  set_up("3 1\n1 2\n", {0}, "0.75", "0.25");
  prepare_qc(run.search, 0);
  EXPECT_EQ(run.search.qc.n, 1);
  EXPECT_DOUBLE_EQ(run.search.qc.e, 0.75);
  expect_bounds(0, 0.0, 0.75 * 0.75, 0.75 * 0.25);
  EXPECT_EQ(enumerate(run.search), 1);
  EXPECT_EQ(output(), "0\n");
}

TEST_F(SearchSteps, EarlierSeedsAreNoCandidates) {
  // 0 --- 1 --- 2: seeds 1 and 2 come first, so seed 0 finds no candidate at all.
  set_up("3 2\n0 1\n1 2\n", {1, 2, 0}, "0.5", "0.5");
  prepare_qc(run.search, 1);
  EXPECT_EQ(positions(), (std::vector<graph_enum_t>{1, 0, 2}));
  prepare_qc(run.search, 2);
  EXPECT_EQ(positions(), (std::vector<graph_enum_t>{2, 0}));  // 1 was a seed; 0 second-order
  prepare_qc(run.search, 0);
  EXPECT_EQ(positions(), (std::vector<graph_enum_t>{0}));
}

TEST_F(SearchSteps, LowDegreeRuleDropsNonNeighboursBelowGammaOverOneMinusGamma) {
  // Seed 0 with neighbour 1; second-order 2 (degree 2: 1, 3) and 4 (degree 3: 1, 5, 6).
  //   2 - 1 - 4 - 5
  //   |   |   |
  //   3   0   6
  const std::string graph = "7 6\n0 1\n1 2\n2 3\n1 4\n4 5\n4 6\n";
  struct Case {
    const char* gamma;
    std::vector<graph_enum_t> kept;
    int dropped;
  };
  const Case cases[] = {
      {"0.5", {0, 1, 2, 4}, 0},  // threshold 1 - 1e-10: none dropped
      {"0.75", {0, 1, 4}, 1},    // threshold 3 - 1e-10: degree 2 dropped, degree 3 kept
      {"1", {0, 1}, 2},          // infinite threshold: every non-neighbour dropped
  };
  for (const Case& c : cases) {
    const search_testing::RunFiles case_files{std::string("gamma") + c.gamma + "_"};
    korvex::Run case_run;
    search_testing::set_up_run(case_run, case_files, graph, std::vector<graph_enum_t>{0}, c.gamma,
                               "0.5");
    prepare_qc(case_run.search, 0);
    std::vector<graph_enum_t> kept(case_run.search.qc.v.begin(),
                                   case_run.search.qc.v.begin() + case_run.search.qc.n);
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, c.kept) << "gamma " << c.gamma;
    EXPECT_EQ(case_run.search.counters.lowdegcand, c.dropped) << "gamma " << c.gamma;
    EXPECT_EQ(case_run.search.qc.size, case_run.search.qc.n) << "gamma " << c.gamma;
  }
}

TEST_F(SearchSteps, RepeatedEdgesAndSelfLoopsPlaceEachVertexOnce) {
  // The worked example with 0-1 three times, 0-2 twice, and self-loops at 0 and 2: the seed's
  // state is that of the simple graph.
  set_up("4 9\n0 1\n0 0\n1 0\n0 2\n1 2\n0 1\n2 2\n2 0\n2 3\n", {0}, "0.5", "0.5");
  prepare_qc(run.search, 0);
  EXPECT_EQ(positions(), (std::vector<graph_enum_t>{0, 1, 2, 3}));
  expect_bounds(0, 1.0, 0.25, 0.25);
  expect_bounds(1, 1.0, 0.25, 0.25);
  expect_bounds(2, 1.5, 0.25, 0.25);
  expect_bounds(3, 0.0, -0.25, -0.25);
  for (graph_enum_t u = 0; u < 4; ++u) {
    EXPECT_EQ(run.search.marks[static_cast<std::size_t>(u)] & placed_bit, 0) << "vertex " << u;
  }
  EXPECT_EQ(enumerate(run.search), -1);
  EXPECT_EQ(output(), "0 1\n0 2\n");
}

TEST_F(SearchSteps, QueryVertexAdjacentToAllMembersChangesNoMemberBound) {
  // Triangle of query vertices.
  set_up("3 3\n0 1\n1 2\n0 2\n", {0, 1, 2}, "0.5", "0.5");
  prepare_qc(run.search, 0);
  const search_testing::Bounds seed = bounds_of(run, 0);
  const double e = run.search.qc.e;
  EXPECT_EQ(add_to_qc(run.search), 1);
  expect_bounds(0, seed.dv, seed.gv, seed.mv);
  EXPECT_DOUBLE_EQ(run.search.qc.e, e);
}

TEST_F(SearchSteps, NonQueryJoiningAtEExactlyMuMarksEveryNonQueryCandidate) {
  // K4 with the seed as its only query vertex: e = 1 - mu = mu.
  set_up("4 6\n0 1\n0 2\n0 3\n1 2\n1 3\n2 3\n", {0}, "0.5", "0.5");
  prepare_qc(run.search, 0);
  ASSERT_EQ(check_candidates(run.search, run.search.qc.n), 0);
  EXPECT_EQ(add_to_qc(run.search), 1);
  EXPECT_DOUBLE_EQ(run.search.qc.e, 0.0);
  EXPECT_EQ(run.search.counters.cecand, 2);
  EXPECT_TRUE(marked(run, run.search.qc.v[2]) && marked(run, run.search.qc.v[3]));
  EXPECT_EQ(run.search.counters.ebound, 0);
}

TEST_F(SearchSteps, CandidateBeyondTwoHopsIsMarkedByTheDegreeTwoRule) {
  // 1 - 0 - 2 - 3, queries 0 and 3; mu = 0.1 keeps every bound of 3 holding. Adding 1 (distance
  // three from 3) lowers 3's bounds as for a non-neighbour and marks it untested.
  set_up("4 3\n0 1\n0 2\n2 3\n", {0, 3}, "0.5", "0.1");
  prepare_qc(run.search, 0);
  ASSERT_EQ(positions(), (std::vector<graph_enum_t>{0, 1, 2, 3}));
  ASSERT_EQ(check_candidates(run.search, 4), 0);
  const search_testing::Bounds before = bounds_of(run, 3);
  ASSERT_EQ(add_to_qc(run.search), 1);  // vertex 1 at position c
  EXPECT_EQ(run.search.counters.d2cand, 1);
  EXPECT_TRUE(marked(run, 3));
  expect_bounds(3, before.dv - 0.5, before.gv - 0.5, before.mv - 0.1);
  EXPECT_FALSE(marked(run, 2));
}

TEST_F(SearchSteps, FailedAddIsUndoneExactlyAndLeavesTheSeedMarkerToRemoveFromQc) {
  // Triangle with the seed as the only query vertex and mu = 0.6: e = 0.4 is critical after
  // seeding (which applies no member rule), and the first non-query vertex makes it fail.
  set_up("3 3\n0 1\n1 2\n0 2\n", {0}, "0.5", "0.6");
  prepare_qc(run.search, 0);
  ASSERT_EQ(check_candidates(run.search, 3), 0);
  const search_testing::Bounds seed = bounds_of(run, 0);
  const search_testing::Bounds other = bounds_of(run, 2);
  EXPECT_EQ(add_to_qc(run.search), 0);
  EXPECT_EQ(run.search.counters.ebound, 1);
  EXPECT_EQ(run.search.counters.cecand, 1);  // vertex 2 was marked, and the mark was cleared again
  EXPECT_FALSE(marked(run, 2));
  EXPECT_TRUE(marked(run, 0));
  EXPECT_EQ(run.search.qc.c, 2);
  EXPECT_DOUBLE_EQ(bounds_of(run, 0).gv, seed.gv - 0.1);  // members are updated
  expect_bounds(2, other.dv, other.gv, other.mv);         // candidates are not
  remove_from_qc(run.search);
  EXPECT_FALSE(marked(run, 0));
  EXPECT_EQ(run.search.qc.c, 1);
  EXPECT_DOUBLE_EQ(run.search.qc.e, 0.4);
  expect_bounds(0, seed.dv, seed.gv, seed.mv);
  expect_bounds(2, other.dv, other.gv, other.mv);
}

TEST_F(SearchSteps, RemovingAQueryCandidateMakesECriticalAndMarksNonQueryVerticesRemovedToo) {
  // K4, queries 0 and 1, mu = 0.6: e = 0.8. Removing 1 and 2 leaves e = 0.4 < mu, still holding:
  // every non-query vertex of [c, N) is marked, the removed 2 included, until it is restored.
  set_up("4 6\n0 1\n0 2\n0 3\n1 2\n1 3\n2 3\n", {0, 1}, "0.5", "0.6");
  prepare_qc(run.search, 0);
  ASSERT_EQ(check_candidates(run.search, 4), 0);
  const search_testing::Bounds seed = bounds_of(run, 0);
  const search_testing::Bounds three = bounds_of(run, 3);
  qc_swap(run.search.qc, 1, 3);  // positions 1, 2, 3: vertices 3, 2, 1
  EXPECT_EQ(remove_from_c(run.search, 2, 4), 1);
  EXPECT_EQ(run.search.qc.n, 2);
  EXPECT_DOUBLE_EQ(run.search.qc.e, 0.4);
  EXPECT_EQ(run.search.counters.cecand, 2);
  EXPECT_TRUE(marked(run, 2) && marked(run, 3));
  EXPECT_FALSE(marked(run, 1));
  expect_bounds(0, seed.dv - 1.0, seed.gv - 0.4, seed.mv - 0.5);
  return_to_c(run.search, 4);
  EXPECT_EQ(run.search.qc.n, 4);
  EXPECT_DOUBLE_EQ(run.search.qc.e, 0.8);
  EXPECT_FALSE(marked(run, 1) || marked(run, 2));
  EXPECT_TRUE(marked(run, 3));  // a remaining candidate keeps its mark for the next pass
  expect_bounds(0, seed.dv, seed.gv, seed.mv);
  expect_bounds(3, three.dv, three.gv, three.mv);
}

// The 4-cycle 0 - 2 - 1 - 3 - 0, queries 0 and 1, gamma = mu = 0.5, searched from 0 with 1
// added: members 0 and 1, candidates 2 and 3, each member's dv 0.5.
class FourCycle : public SearchSteps {
 protected:
  void SetUp() override {
    set_up("4 4\n0 2\n0 3\n1 2\n1 3\n", {0, 1}, "0.5", "0.5");
    prepare_qc(run.search, 0);
    ASSERT_EQ(positions(), (std::vector<graph_enum_t>{0, 2, 3, 1}));
    ASSERT_EQ(check_candidates(run.search, 4), 0);
    qc_swap(run.search.qc, 1, 3);
    ASSERT_EQ(add_to_qc(run.search), 1);
    ASSERT_EQ(check_candidates(run.search, 4), 0);
  }
};

TEST_F(FourCycle, FailedRemovalReturnsZeroAndIsUndoneByTheRestore) {
  const search_testing::Bounds zero = bounds_of(run, 0);
  const search_testing::Bounds one = bounds_of(run, 1);
  // Removing both common neighbours makes the dv of both members fail.
  EXPECT_EQ(remove_from_c(run.search, 2, 4), 0);
  EXPECT_EQ(run.search.qc.n, 2);
  EXPECT_EQ(run.search.counters.dvbound, 2);
  EXPECT_DOUBLE_EQ(bounds_of(run, 0).dv, -0.5);
  return_to_c(run.search, 4);
  expect_bounds(0, zero.dv, zero.gv, zero.mv);
  expect_bounds(1, one.dv, one.gv, one.mv);
  EXPECT_FALSE(marked(run, 2) || marked(run, 3));
}

TEST_F(FourCycle, FailingRemovalInAPruningPassYieldsMinusOneAndStaysRemoved) {
  search_testing::mark(run, 2);
  search_testing::mark(run, 3);
  EXPECT_EQ(check_candidates(run.search, 4), -1);
  EXPECT_EQ(run.search.qc.n, 2);
  EXPECT_EQ(run.search.counters.remcount, 1);
  return_to_c(run.search, 4);
  EXPECT_EQ(run.search.qc.n, 4);
}

TEST_F(SearchSteps, ReturnWithNothingRemovedChangesOnlyR) {
  set_up(worked_graph, {0}, "0.5", "0.5");
  prepare_qc(run.search, 0);
  run.search.qc.r = -7;
  const double e = run.search.qc.e;
  return_to_c(run.search, run.search.qc.n);
  EXPECT_EQ(run.search.qc.r, 4);
  EXPECT_EQ(run.search.qc.n, 4);
  EXPECT_DOUBLE_EQ(run.search.qc.e, e);
  expect_bounds(2, 1.5, 0.25, 0.25);
}

TEST_F(SearchSteps, CheckCandidatesRemovesInOneCallPerScan) {
  // Star around 0 with non-query leaves; nothing marked after seeding.
  set_up("5 4\n0 1\n0 2\n0 3\n0 4\n", {0}, "0.5", "0.5");
  prepare_qc(run.search, 0);
  EXPECT_EQ(check_candidates(run.search, 5), 0);
  EXPECT_EQ(run.search.counters.remcount, 0);
  // Every candidate marked: one removal takes them all, and the next scan finds none.
  for (int p = 1; p < 5; ++p) {
    search_testing::mark(run, run.search.qc.v[p]);
  }
  EXPECT_EQ(check_candidates(run.search, 5), 1);
  EXPECT_EQ(run.search.counters.remcount, 1);
  EXPECT_EQ(run.search.qc.n, 1);
  return_to_c(run.search, 5);
}

TEST_F(SearchSteps, CheckCandidatesScansAgainWhenARemovalMarksMore) {
  // K4, queries 0 and 1, mu = 0.6: removing the marked query vertex 1 leaves e = 0.4 < mu, which
  // marks the two non-query candidates; a second scan removes them together.
  set_up("4 6\n0 1\n0 2\n0 3\n1 2\n1 3\n2 3\n", {0, 1}, "0.5", "0.6");
  prepare_qc(run.search, 0);
  search_testing::mark(run, 1);
  EXPECT_EQ(check_candidates(run.search, 4), 1);
  EXPECT_EQ(run.search.counters.remcount, 2);
  EXPECT_EQ(run.search.qc.n, 1);
  EXPECT_EQ(run.search.counters.cecand, 4);  // both marked in each of the two removals
  return_to_c(run.search, 4);
  EXPECT_EQ(run.search.qc.n, 4);
  EXPECT_DOUBLE_EQ(run.search.qc.e, 0.8);
}

TEST_F(SearchSteps, CandidateChoiceTakesTheSmallestBoundAndKeepsTheLowerPositionOnATie) {
  set_up("3 2\n0 1\n0 2\n", {0}, "0.5", "0.5");
  prepare_qc(run.search, 0);
  Quasiclique& qc = run.search.qc;
  const auto place = [&qc](int p, double dv, double gv, double mv) {
    qc.dv[p] = dv;
    qc.gv[p] = gv;
    qc.mv[p] = mv;
  };
  place(1, 0.5, 0.2, 0.3);
  place(2, 0.2, 0.9, 0.9);
  candidate_vertex(run.search);
  EXPECT_EQ(qc.v[1], 1);
  place(2, 0.9, 0.9, 0.1);
  candidate_vertex(run.search);
  EXPECT_EQ(qc.v[1], 2);
  EXPECT_DOUBLE_EQ(qc.mv[1], 0.1);  // the bounds follow their vertex
  EXPECT_DOUBLE_EQ(qc.gv[2], 0.2);
}

}  // namespace
TEST(QcSwap, ExchangesAPositionInAllFiveArrays) {
  korvex::Quasiclique qc;
  qc.v = {10, 11, 12, 13, 14};
  qc.gv = {0.0, 0.1, 0.2, 0.3, 0.4};
  qc.mv = {1.0, 1.1, 1.2, 1.3, 1.4};
  qc.dv = {2.0, 2.1, 2.2, 2.3, 2.4};
  qc.l = {0, 1, 2, 3, 4};
  korvex::qc_swap(qc, 3, 3);
  EXPECT_EQ(qc.v, (std::vector<graph_enum_t>{10, 11, 12, 13, 14}));
  korvex::qc_swap(qc, 1, 4);
  EXPECT_EQ(qc.v, (std::vector<graph_enum_t>{10, 14, 12, 13, 11}));
  EXPECT_EQ(qc.gv, (std::vector<double>{0.0, 0.4, 0.2, 0.3, 0.1}));
  EXPECT_EQ(qc.mv, (std::vector<double>{1.0, 1.4, 1.2, 1.3, 1.1}));
  EXPECT_EQ(qc.dv, (std::vector<double>{2.0, 2.4, 2.2, 2.3, 2.1}));
  EXPECT_EQ(qc.l, (std::vector<korvex::local_t>{0, 4, 2, 3, 1}));
}

}  // namespace korvex
