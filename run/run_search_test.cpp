// Tests of a built run searched for a front end: both engines hand over the same sets, on one
// thread and on several, and the limits, the taker and the poll each stop the run with their
// reason.
#include "run/run_search.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/test_support.hpp"

namespace {

using run::graph_enum_t;
using Sets = std::vector<std::vector<graph_enum_t>>;

// Two triangles sharing vertex 2, and a tail:
//   0 --- 1     3 --- 4
//    \   /       \   /
//     \ /         \ /
//      2 --------- +      (2-3, 2-4)      4 --- 5
run::Request two_triangles(run::Engine engine, int threads) {
  run::Request request;
  // The edges are a flat list read in pairs after the vertex count 6: 0-1, 0-2, 1-2, 2-3, 2-4, 3-4
  // and 4-5.
  request.edges = run::EdgeList{6, {0, 1, 0, 2, 1, 2, 2, 3, 2, 4, 3, 4, 4, 5}};
  // With gamma 1 each member must neighbour all the others, so the sets are the maximal cliques:
  // {0, 1, 2}, {2, 3, 4} and {4, 5}.
  request.gamma = 1;
  request.all_queries = true;
  // {4, 5} just meets this minimum; at 3 it would drop out and the count of three sets expected
  // below would fail.
  request.min_size = 2;
  request.engine = engine;
  request.threads = threads;
  return request;
}

struct Taken {
  Sets sets;
  run::Outcome outcome;
};

// Collects what a run hands over; the taker refuses once refuse_after sets are in, and the set it
// refuses on is kept. The default is never reached, so such a run ends by itself or by its own
// limits.
Taken search(const run::Request& request, std::size_t refuse_after = SIZE_MAX) {
  Taken taken;
  taken.outcome = run::search(run::build_run(request), [&](std::span<const graph_enum_t> members) {
    // The span only views the members, so they are copied to outlast the callback.
    taken.sets.emplace_back(members.begin(), members.end());
    return taken.sets.size() < refuse_after;
  });
  return taken;
}

TEST(RunSearch, BothEnginesOnAnyThreadCountHandOverTheSameSets) {
  const Taken reference = search(two_triangles(run::Engine::classic, 1));
  EXPECT_EQ(reference.outcome.reason, run::StopReason::none);
  EXPECT_EQ(reference.outcome.sets, 3);
  EXPECT_GT(reference.outcome.classic.enumcount, 0);
  for (const run::Engine engine : {run::Engine::classic, run::Engine::fast}) {
    for (const int threads : {1, 3}) {
      const Taken taken = search(two_triangles(engine, threads));
      // The engines may order sets and members differently, so both sides are sorted, first within
      // each set and then across sets. Duplicates survive the sorting, so a set handed over twice
      // still fails the comparison.
      Sets sorted = taken.sets;
      Sets expected = reference.sets;
      for (Sets* sets : {&sorted, &expected}) {
        for (auto& set : *sets) {
          std::sort(set.begin(), set.end());
        }
        std::sort(sets->begin(), sets->end());
      }
      EXPECT_EQ(sorted, expected) << "engine " << static_cast<int>(engine) << ", " << threads;
      EXPECT_EQ(taken.outcome.reason, run::StopReason::none);
    }
  }
}

TEST(RunSearch, StopsAtMaxResultsWhenTheTakerGoesAndWhenThePollAsks) {
  for (const run::Engine engine : {run::Engine::classic, run::Engine::fast}) {
    const int e = static_cast<int>(engine);
    run::Request request = two_triangles(engine, 1);
    // One below the three sets the graph holds, so the limit ends the run early.
    request.max_results = 2;
    Taken taken = search(request);
    EXPECT_EQ(taken.sets.size(), 2U) << e;
    EXPECT_EQ(taken.outcome.reason, run::StopReason::max_results) << e;

    // After the first set the taker's test is 1 < 1, which is false, so it refuses with one set
    // kept.
    taken = search(two_triangles(engine, 1), 1);
    EXPECT_EQ(taken.sets.size(), 1U) << e;
    EXPECT_EQ(taken.outcome.reason, run::StopReason::interrupted) << e;

    std::int64_t seen = 0;
    // The taker accepts every set here, so only the poll can interrupt the run.
    const run::Outcome polled = run::search(
        run::build_run(two_triangles(engine, 1)),
        [&seen](std::span<const graph_enum_t>) { return ++seen, true; }, [] { return true; });
    EXPECT_EQ(polled.reason, run::StopReason::interrupted) << e;
    // The poll is asked at safe points as well as after each set, so the run may stop before the
    // first set or just after it: 0 or 1.
    EXPECT_LT(polled.sets, 2) << e;
  }
}

TEST(RunSearch, ReasonsHaveTheFrontEndsNames) {
  EXPECT_STREQ(run::stop_reason_name(run::StopReason::max_results), "max_results");
  EXPECT_STREQ(run::stop_reason_name(run::StopReason::time_limit), "time_limit");
  EXPECT_STREQ(run::stop_reason_name(run::StopReason::interrupted), "interrupted");
  EXPECT_EQ(run::stop_reason_name(run::StopReason::none), nullptr);
}

// A front end's run of a named edge list by query names: the sets' members have their names.
TEST(RunSearch, AFileOfNamesGivesSetsByName) {
  run::Request request;
  request.graph_path =
      test_support::write_file("named-edges", "# a triangle and a tail\nx y\ny z\nz x\nz w\n");
  request.gamma = 1;
  // {w, z} has one query vertex in two members, 0.5, which passes; the triangle x, y, z has none
  // and fails.
  request.mu = 0.3;
  request.query_names = {"w"};
  for (const run::Engine engine : {run::Engine::classic, run::Engine::fast}) {
    request.engine = engine;
    // Built anew for each engine, as a prepared run is searched once, and held in a variable
    // because the callback looks up names in it during the search.
    run::PreparedRun prepared(run::build_run(request));
    std::vector<std::string> named;
    const run::Outcome outcome = prepared.search([&](std::span<const graph_enum_t> members) {
      for (const graph_enum_t v : members) {
        named.emplace_back(prepared.input().graph.names.name(v));
      }
      return true;
    });
    EXPECT_EQ(outcome.reason, run::StopReason::none);
    // Left unsorted: w is the only query vertex, hence the seed, and must come first.
    EXPECT_EQ(named, (std::vector<std::string>{"w", "z"})) << static_cast<int>(engine);
  }
}

}  // namespace
