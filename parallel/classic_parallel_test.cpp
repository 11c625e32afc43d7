// The classic search on threads with a wrong prediction of its sets: whatever the prediction
// leaves out, adds or changes, the committing thread finds the seeds whose earlier or own sets
// differ and searches them again, so the output bytes and the counters stay the sequential
// run's.
#include "parallel/classic_parallel.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "enumerator/encoding.hpp"
#include "enumerator/search.hpp"
#include "parallel/family_of.hpp"
#include "testing/random_instance.hpp"
#include "testing/search_test_support.hpp"

namespace parallel {
namespace {

using korvex::search_testing::Instance;
using korvex::search_testing::random_instance;

constexpr std::uint64_t instances =
#if defined(__SANITIZE_THREAD__)
    15;
#elif defined(__SANITIZE_ADDRESS__)
    40;
#else
    120;
#endif

struct Finished {
  std::string output;
  std::vector<std::int64_t> counters;  // korvex::append_counters
};

Finished run_classic(const Instance& instance, const std::string& prefix,
                     const std::function<void(korvex::Run&)>& search) {
  const korvex::search_testing::RunFiles files{prefix};
  korvex::Run run;
  korvex::search_testing::set_up_run(run, files, instance.graph_file(), instance.queries,
                                     instance.gamma.text(), instance.mu.text(),
                                     std::to_string(instance.min_size));
  search(run);
  run.commit.out.close();
  Finished finished{.output = ::test_support::read_file(files.file("out.txt")), .counters = {}};
  korvex::append_counters(run.search.counters, finished.counters);
  return finished;
}

// The sets of an output file, one a line.
std::vector<std::vector<graph_enum_t>> sets_of(const std::string& output) {
  std::vector<std::vector<graph_enum_t>> sets;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::vector<graph_enum_t>& set = sets.emplace_back();
    for (graph_enum_t v = 0; words >> v;) {
      set.push_back(v);
    }
  }
  return sets;
}

using testing_support::family_of;

TEST(ClassicParallel, AWrongPredictionStillGivesTheSequentialBytesAndCounters) {
  using Sets = std::vector<std::vector<graph_enum_t>>;
  struct Change {
    const char* name;
    std::function<void(Sets&)> apply;
  };
  // Each change spoils the prediction of at least one seed when the run writes a set; a set
  // without its last member is contained in a written set and so never written itself.
  const std::vector<Change> changes = {
      {"no sets", [](Sets& sets) { sets.clear(); }},
      {"the middle set left out",
       [](Sets& sets) { sets.erase(sets.begin() + static_cast<std::ptrdiff_t>(sets.size() / 2)); }},
      {"a contained set too many",
       [](Sets& sets) {
         if (sets.front().size() > 1) {
           sets.push_back(sets.front());
           sets.back().pop_back();
         }
       }},
      {"the last set without its last member",
       [](Sets& sets) {
         if (sets.back().size() > 1) {
           sets.back().pop_back();
         }
       }},
  };
  int spoiled = 0;
  for (std::uint64_t seed = 1; seed <= instances; ++seed) {
    const Instance instance = random_instance(seed);
    const Finished sequential = run_classic(
        instance, "seq_", [](korvex::Run& run) { (void)korvex::run_queries(run, nullptr); });
    const Sets written = sets_of(sequential.output);
    if (written.empty()) {
      continue;
    }
    for (const Change& change : changes) {
      Sets predicted = written;
      change.apply(predicted);
      spoiled += predicted != written ? 1 : 0;
      const Finished parallel = run_classic(instance, "par_", [&](korvex::Run& run) {
        (void)run_queries_predicted(run, 3, family_of(predicted));
      });
      const std::string what =
          "instance " + std::to_string(seed) + ", " + change.name + ": " + instance.describe();
      ASSERT_EQ(parallel.output, sequential.output) << what;
      ASSERT_EQ(parallel.counters, sequential.counters) << what;
    }
  }
  EXPECT_GT(spoiled, static_cast<int>(instances));  // the changes did change predictions
}

}  // namespace
}  // namespace parallel
