// Tests of the query loop and the end of a run: which seeds are searched, the summaries after
// the output file, the release of the run's memory, and the progress line on a terminal only.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "common/failure.hpp"
#include "testing/search_test_support.hpp"

// Every allocation of this test program through operator new is counted, so that a test can
// show that the search allocates nothing once the run is set up.
namespace {
std::atomic<long> new_calls{0};  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)
}  // namespace

void* operator new(std::size_t size) {
  new_calls.fetch_add(1, std::memory_order_relaxed);
  if (void* memory = std::malloc(size == 0 ? 1 : size)) {
    return memory;
  }
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t& /*tag*/) noexcept {
  new_calls.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
// The compiler cannot see that the replaced operators new take their memory from malloc.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t /*size*/) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t /*size*/) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t& /*tag*/) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t& /*tag*/) noexcept { std::free(memory); }
#pragma GCC diagnostic pop

namespace korvex {
namespace {

class QueryLoop : public ::testing::Test {
 protected:
  void set_up(const std::string& graph, const std::vector<graph_enum_t>& queries,
              const std::string& min_size = "") {
    search_testing::set_up_run(run, files, graph, queries, "0.5", "0.5", min_size);
  }
  // Runs the loop without a progress line and ends the run; returns standard output.
  std::string run_to_end() {
    run_queries(run, nullptr);
    return search_testing::capture_stdout([this] { finish_run(run); });
  }
  [[nodiscard]] std::string output() const {
    return ::test_support::read_file(files.file("out.txt"));
  }

  search_testing::RunFiles files;
  korvex::Run run;
};

// 0 --- 1
//  \   /
//    2 --- 3
const char* const worked_graph = "4 4\n0 1\n0 2\n1 2\n2 3\n";

TEST_F(QueryLoop, NoQueryVerticesRunsNoSearchAndPrintsZeroes) {
  set_up(worked_graph, {});
  const std::string summary = run_to_end();
  EXPECT_EQ(summary.rfind("0 mu, gamma-quasi-cliques discovered!\n\nFunction summary\n", 0), 0U);
  EXPECT_NE(summary.find("Enumerate():        0 calls\n"), std::string::npos);
  EXPECT_NE(summary.find("Preparing S                   0\n"), std::string::npos);
  EXPECT_EQ(output(), "");
}

TEST_F(QueryLoop, SeedsTooSmallOrCoveredAreNotSearched) {
  // Triangle of query vertices: seed 0 writes 0 1 2; seeds 1 and 2 see subsets of it.
  set_up("3 3\n0 1\n1 2\n0 2\n", {0, 1, 2});
  run_to_end();
  EXPECT_EQ(output(), "0 1 2\n");
  EXPECT_EQ(run.search.counters.enumcount, 3);  // all of seed 0: one call per member of 0 1 2
  // Minimum size 5 above the worked example's four vertices: nothing is searched.
  const search_testing::RunFiles small_files{"small_"};
  korvex::Run small;
  search_testing::set_up_run(small, small_files, worked_graph, std::vector<graph_enum_t>{0}, "0.5",
                             "0.5", "5");
  run_queries(small, nullptr);
  EXPECT_EQ(small.search.counters.enumcount, 0);
  EXPECT_EQ(small.commit.num_qcs, 0);
}

TEST_F(QueryLoop, FinishWritesTheSummariesAfterTheOutputAndReleasesEverything) {
  set_up(worked_graph, {0});
  const std::string summary = run_to_end();
  EXPECT_EQ(output(), "0 1\n0 2\n");
  EXPECT_EQ(summary.rfind("2 mu, gamma-quasi-cliques discovered!\n", 0), 0U);
  EXPECT_NE(summary.find("Enumerate():        3 calls\nAdd():              2 calls\n"
                         "Remove():           3 calls\n"),
            std::string::npos);
  EXPECT_NE(summary.find("crit e         2\n"), std::string::npos);
  EXPECT_NE(summary.find("low deg        0\n"), std::string::npos);
  EXPECT_EQ(run.commit.clock.currclock, nullptr);  // stopped
  EXPECT_EQ(run.G, nullptr);
  EXPECT_EQ(run.search.qc.v.capacity() + run.search.qc.gv.capacity() + run.search.qc.mv.capacity() +
                run.search.qc.dv.capacity() + run.query.capacity() +
                run.commit.index.slots.capacity() + run.commit.index.lists.capacity(),
            0U);
  EXPECT_EQ(run.commit.index.heads.size(), 0U);
}

TEST_F(QueryLoop, FinishFailsWhenStandardOutputCannotBeWritten) {
  set_up(worked_graph, {0});
  run_queries(run, nullptr);
  const int full = ::open("/dev/full", O_WRONLY);
  if (full < 0) {
    GTEST_SKIP() << "no /dev/full on this machine";
  }
  std::fflush(stdout);
  const int saved = ::dup(STDOUT_FILENO);
  ::dup2(full, STDOUT_FILENO);
  std::string message;
  try {
    finish_run(run);
  } catch (const common::Failure& failure) {
    message = failure.message();
    EXPECT_EQ(failure.status(), 1);
  }
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  ::close(full);
  std::clearerr(stdout);
  EXPECT_EQ(message.rfind("Unable to write the run summary to standard output: ", 0), 0U)
      << message;
  EXPECT_EQ(output(), "0 1\n0 2\n");  // the output file was complete before
}

TEST_F(QueryLoop, ProgressLineIsDrawnAndClearedOnTheGivenStreamOnly) {
  set_up(worked_graph, {0, 3});
  std::FILE* progress = std::tmpfile();
  ASSERT_NE(progress, nullptr);
  run_queries(run, progress);
  std::rewind(progress);
  std::string drawn;
  for (int ch = std::fgetc(progress); ch != EOF; ch = std::fgetc(progress)) {
    drawn.push_back(static_cast<char>(ch));
  }
  std::fclose(progress);
  EXPECT_EQ(drawn.rfind("\rkorvex: 0 of 2 query vertices, 0 quasi-cliques, 0.0 s\033[K", 0), 0U);
  ASSERT_GE(drawn.size(), 4U);
  EXPECT_EQ(drawn.substr(drawn.size() - 4), "\r\033[K");
  search_testing::capture_stdout([this] { finish_run(run); });
  EXPECT_EQ(output(), "0 3 2\n0 1\n");  // with 3 a query vertex, 0 2 3 is the larger one
}

// Two overlapping dense groups, 0-5 and 4-9, each vertex of a group joined to the next three
// around it.
std::string overlapping_groups() {
  std::string graph = "10 18\n";
  for (const int base : {0, 4}) {
    for (int i = 0; i < 6; ++i) {
      for (int k = 1; k <= 3 && i + k < 6; ++k) {
        graph += std::to_string(base + i) + " " + std::to_string(base + i + k) + "\n";
      }
    }
  }
  return graph;
}

const std::vector<graph_enum_t> all_ten{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

TEST_F(QueryLoop, SearchAllocatesNothingButTheIndexRecords) {
  // All vertices are queries. Seeding and the search work entirely in place, also with a poll
  // at every step; only the index grows as quasi-cliques are written, exactly as much as
  // recording the same sets into a fresh index.
  set_up(overlapping_groups(), all_ten);
  int polls = 0;
  run.control.poll_steps = 1;
  run.control.context = &polls;
  run.control.poll = [](void* context) { ++*static_cast<int*>(context); };
  const long before = ::new_calls.load();
  EXPECT_EQ(run_queries(run, nullptr), StopReason::none);
  const long during_search = ::new_calls.load() - before;
  EXPECT_GT(run.commit.num_qcs, 0);
  EXPECT_GT(run.search.counters.addcount, 10);
  EXPECT_GE(polls, run.search.counters.enumcount);

  std::vector<std::vector<korvex::graph_enum_t>> written(
      static_cast<std::size_t>(run.commit.num_qcs));
  for (korvex::graph_enum_t u = 0; u < 10; ++u) {
    for (const std::int64_t k : containment::sets_holding(run.commit.index, u)) {
      written[static_cast<std::size_t>(k)].push_back(u);
    }
  }
  containment::Index replay;
  containment::init_index(replay, 10);
  const long replay_before = ::new_calls.load();
  for (const auto& set : written) {
    (void)containment::add_set(replay, set);
  }
  EXPECT_EQ(during_search, ::new_calls.load() - replay_before);
}

// The output of a run of the overlapping groups at gamma 0.5 and mu 0.2, its control set up by
// control first; and the reason it ended.
struct ControlledRun {
  std::string output;
  StopReason reason;
  std::int64_t num_qcs;
};

template <class SetControl>
ControlledRun run_controlled(const std::string& name, SetControl set_control) {
  const search_testing::RunFiles files{name};
  korvex::Run run;
  search_testing::set_up_run(run, files, overlapping_groups(), all_ten, "0.5", "0.2");
  set_control(run.control);
  const StopReason reason = run_queries(run, nullptr);
  (void)search_testing::capture_stdout([&run] { finish_run(run); });
  return {::test_support::read_file(files.file("out.txt")), reason, run.commit.num_qcs};
}

// The first count lines of text.
std::string first_lines(const std::string& text, std::int64_t count) {
  std::size_t end = 0;
  for (std::int64_t i = 0; i < count; ++i) {
    end = text.find('\n', end) + 1;
  }
  return text.substr(0, end);
}

TEST(RunControl, MaxResultsStopsAfterThatManySetsWithEveryLineComplete) {
  const ControlledRun whole = run_controlled("whole_", [](RunControl& /*control*/) {});
  ASSERT_EQ(whole.reason, StopReason::none);
  ASSERT_GT(whole.num_qcs, 3);
  for (const std::int64_t limit :
       {std::int64_t{0}, std::int64_t{1}, std::int64_t{3}, whole.num_qcs, whole.num_qcs + 1}) {
    const ControlledRun limited =
        run_controlled("limit" + std::to_string(limit) + "_",
                       [limit](RunControl& control) { control.max_results = limit; });
    const std::int64_t written = std::min(limit, whole.num_qcs);
    EXPECT_EQ(limited.output, first_lines(whole.output, written)) << "limit " << limit;
    EXPECT_EQ(limited.num_qcs, written) << "limit " << limit;
    EXPECT_EQ(limited.reason, limit <= whole.num_qcs ? StopReason::max_results : StopReason::none)
        << "limit " << limit;
  }
}

TEST(RunControl, StopAskedByThePollUnwindsTheSearchAtTheNextStep) {
  const ControlledRun whole = run_controlled("whole_", [](RunControl& /*control*/) {});
  // The poll asks for a stop at its fifth call, inside the search of some seed.
  struct Countdown {
    RunControl* control;
    int left;
  };
  Countdown countdown{nullptr, 5};
  const ControlledRun stopped = run_controlled("stopped_", [&countdown](RunControl& control) {
    countdown.control = &control;
    control.poll_steps = 1;
    control.context = &countdown;
    control.poll = [](void* context) {
      auto& c = *static_cast<Countdown*>(context);
      if (--c.left == 0) {
        request_stop(*c.control, StopReason::interrupted);
      }
    };
  });
  EXPECT_EQ(stopped.reason, StopReason::interrupted);
  EXPECT_EQ(countdown.left, 0);
  EXPECT_LT(stopped.num_qcs, whole.num_qcs);
  EXPECT_EQ(stopped.output, first_lines(whole.output, stopped.num_qcs));
  // A stop asked before the run searches nothing; the first reason asked is kept.
  const ControlledRun before = run_controlled("before_", [](RunControl& control) {
    request_stop(control, StopReason::time_limit);
    request_stop(control, StopReason::interrupted);
  });
  EXPECT_EQ(before.reason, StopReason::time_limit);
  EXPECT_EQ(before.output, "");
}

// Runs the loop with standard error on the given descriptor and returns what reached it.
std::string standard_error_of_loop(korvex::Run& run, int descriptor, int reader) {
  std::fflush(stderr);
  const int saved = ::dup(STDERR_FILENO);
  ::dup2(descriptor, STDERR_FILENO);
  run_queries(run);
  std::fflush(stderr);
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  std::string text;
  char buffer[256];
  for (ssize_t got = ::read(reader, buffer, sizeof buffer); got > 0;
       got = ::read(reader, buffer, sizeof buffer)) {
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return text;
}

TEST_F(QueryLoop, ProgressLineAppearsWhenStandardErrorIsATerminalAndNotOtherwise) {
  set_up(worked_graph, {0});
  int pipe_ends[2];
  ASSERT_EQ(::pipe2(pipe_ends, O_NONBLOCK), 0);
  EXPECT_EQ(standard_error_of_loop(run, pipe_ends[1], pipe_ends[0]), "");
  ::close(pipe_ends[0]);
  ::close(pipe_ends[1]);

  const search_testing::RunFiles tty_files{"tty_"};
  korvex::Run tty_run;
  search_testing::set_up_run(tty_run, tty_files, worked_graph, std::vector<graph_enum_t>{0}, "0.5",
                             "0.5");
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
    GTEST_SKIP() << "no pseudo-terminal on this machine";
  }
  const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  const std::string drawn = standard_error_of_loop(tty_run, terminal, master);
  ::close(terminal);
  ::close(master);
  EXPECT_NE(drawn.find("korvex: 0 of 1 query vertices"), std::string::npos) << drawn;
  EXPECT_EQ(drawn.substr(drawn.size() - 4), "\r\033[K");
}

}  // namespace
}  // namespace korvex
