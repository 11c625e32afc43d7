// Tests of the output of quasi-cliques and of the maximality test of the search state, on a
// run record filled by hand: no graph is needed for either.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/failure.hpp"
#include "enumerator/run_setup.hpp"
#include "testing/test_support.hpp"

namespace {

using korvex::graph_enum_t;

using test_support::read_file;
using test_support::temp_path;

// A run over num_vertices vertices with an empty index, writing to path.
void start_run(korvex::Run& run, graph_enum_t num_vertices, const std::string& path) {
  containment::init_index(run.commit.index, num_vertices);
  containment::init_recent(run.search.recent, num_vertices,
                           static_cast<std::size_t>(num_vertices) + 1);
  run.search.qc.v.assign(static_cast<std::size_t>(num_vertices) + 1, 0);
  korvex::connect_search(run);
  run.search.input = &run.input;
  ASSERT_TRUE(run.commit.out.open(path));
}

// Puts members and then candidates into the search state.
void set_state(korvex::Run& run, const std::vector<graph_enum_t>& members,
               const std::vector<graph_enum_t>& candidates = {}) {
  std::size_t p = 0;
  for (const graph_enum_t u : members) {
    run.search.qc.v[p++] = u;
  }
  for (const graph_enum_t u : candidates) {
    run.search.qc.v[p++] = u;
  }
  run.search.qc.s = 0;
  run.search.qc.c = static_cast<int>(members.size());
  run.search.qc.n = static_cast<int>(p);
}

void output(korvex::Run& run, const std::vector<graph_enum_t>& members) {
  set_state(run, members);
  korvex::output_qc(run.search);
}

TEST(OutputQc, WritesTheMembersInPositionOrderOnePerLine) {
  const std::string path = temp_path("lines");
  korvex::Run run;
  start_run(run, 20, path);
  output(run, {7, 3, 12});
  output(run, {5});
  output(run, {0, 19});
  run.commit.out.close();
  EXPECT_EQ(read_file(path), "7 3 12\n5\n0 19\n");
  EXPECT_EQ(run.commit.num_qcs, 3);
}

// The candidates are not written, but are part of the tested set.
TEST(CheckMaximality, CutsSetsThatAreTooSmallOrContainedInAnOutput) {
  korvex::Run run;
  start_run(run, 10, temp_path("maximality"));
  set_state(run, {4});
  EXPECT_EQ(korvex::check_maximality(run.search), 1) << "empty index";
  run.input.min_qc_size = 2;
  EXPECT_EQ(korvex::check_maximality(run.search), 0) << "one vertex, minimum two, empty index";
  run.input.min_qc_size = 1;

  output(run, {1, 2, 3, 4});  // quasi-clique 0
  output(run, {5, 6});        // quasi-clique 1
  struct Case {
    std::vector<graph_enum_t> members;
    std::vector<graph_enum_t> candidates;
    int result;
  };
  const Case cases[] = {
      {{1, 2, 3, 4}, {}, 0},  // equal to an output
      {{3}, {1, 4}, 0},       // contained, candidates included
      {{3}, {1, 7}, 1},       // a candidate outside every output
      {{5}, {1}, 1},          // each in an output, never in the same one
      {{6, 5}, {}, 0},
  };
  for (const Case& c : cases) {
    set_state(run, c.members, c.candidates);
    EXPECT_EQ(korvex::check_maximality(run.search), c.result)
        << "members from " << c.members.front() << ", " << c.candidates.size() << " candidates";
    EXPECT_EQ(korvex::check_max(run.search), c.result);
  }
  set_state(run, {3}, {1, 4});
  run.input.min_qc_size = 4;
  EXPECT_EQ(korvex::check_maximality(run.search), 0) << "three vertices, minimum four";
}

// Quasi-cliques 0 .. 4096 written in turn: the 4097th grows the index, and every earlier
// output still cuts its subsets.
TEST(OutputQc, RecordsEachOutputUnderItsLineNumber) {
  const std::string path = temp_path("growth");
  korvex::Run run;
  start_run(run, 50, path);
  output(run, {0, 1, 2});
  for (int k = 1; k < 4096; ++k) {
    output(run,
           {static_cast<graph_enum_t>(3 + k % 40), static_cast<graph_enum_t>(3 + (k + 1) % 40)});
  }
  output(run, {44, 45, 46});
  EXPECT_EQ(run.commit.num_qcs, 4097);
  EXPECT_EQ(containment::num_sets(run.commit.index), 4097);
  EXPECT_EQ(containment::sets_holding(run.commit.index, 45), std::vector<std::int64_t>{4096});
  EXPECT_EQ(containment::sets_holding(run.commit.index, 0).front(), 0);
  set_state(run, {2}, {0});
  EXPECT_EQ(korvex::check_maximality(run.search), 0) << "contained in quasi-clique 0";
  set_state(run, {46}, {44});
  EXPECT_EQ(korvex::check_maximality(run.search), 0) << "contained in quasi-clique 4096";
  set_state(run, {0}, {44});
  EXPECT_EQ(korvex::check_maximality(run.search), 1);
  run.commit.out.close();
  const std::string text = read_file(path);
  EXPECT_EQ(text.rfind("0 1 2\n", 0), 0U);
  EXPECT_EQ(text.substr(text.size() - 9), "44 45 46\n");
}

TEST(OutputQc, FailedWriteEndsTheRun) {
  korvex::Run run;
  start_run(run, 4, "/dev/full");
  try {
    for (int k = 0; k < 100000; ++k) {
      output(run, {0, 1, 2, 3});
    }
    run.commit.out.close();
    FAIL() << "writes to a full device must fail";
  } catch (const common::Failure& f) {
    EXPECT_EQ(f.message(), "Error writing \"/dev/full\": No space left on device\n");
    EXPECT_EQ(f.status(), 1);
  }
  EXPECT_LT(run.commit.num_qcs, 100000) << "the failure must come while writing, not at the close";
}

}  // namespace
