// korvex::SeedSearcher against the sequential run: the seeds searched one after another, each
// with the sets found before it that hold it as its prior sets, by three searchers in turn (each
// with an index of its own sets only), find the sequential run's sets in its order and count
// its counts.
#include "enumerator/seed_searcher.hpp"

#include <algorithm>
#include <cstdint>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "enumerator/search.hpp"
#include "testing/random_instance.hpp"
#include "testing/search_test_support.hpp"
#include "testing/test_support.hpp"

namespace korvex {
namespace {

using search_testing::Instance;
using search_testing::RunFiles;

constexpr std::uint64_t instances =
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    40;
#else
    150;
#endif

// The sets found, one after another as a driver keeps them.
struct FoundSets {
  std::vector<graph_enum_t> vertices;
  std::vector<std::uint64_t> ends;

  static void keep(void* context, std::span<const graph_enum_t> members) {
    auto* self = static_cast<FoundSets*>(context);
    self->vertices.insert(self->vertices.end(), members.begin(), members.end());
    self->ends.push_back(self->vertices.size());
  }
  // The sets as the output file's lines.
  [[nodiscard]] std::string lines() const {
    std::ostringstream text;
    for (std::size_t k = 0, begin = 0; k < ends.size(); begin = ends[k++]) {
      for (std::size_t i = begin; i < ends[k]; ++i) {
        text << (i == begin ? "" : " ") << vertices[i];
      }
      text << '\n';
    }
    return text.str();
  }
};

void set_up(Run& run, const Instance& instance, const std::string& prefix) {
  search_testing::set_up_run(run, RunFiles{prefix}, instance.graph_file(), instance.queries,
                             instance.gamma.text(), instance.mu.text(),
                             std::to_string(instance.min_size));
}

TEST(SeedSearcher, SeedsSearchedWithTheSetsFoundBeforeThemAreTheSequentialRun) {
  int with_sets = 0;
  for (std::uint64_t seed = 1; seed <= instances; ++seed) {
    const Instance instance = search_testing::random_instance(seed);
    const std::string what = "instance " + std::to_string(seed) + ": " + instance.describe();
    korvex::Run sequential;
    set_up(sequential, instance, "seq_");
    ASSERT_EQ(run_queries(sequential, nullptr), StopReason::none) << what;
    sequential.commit.out.close();
    const std::string expected = ::test_support::read_file(RunFiles{"seq_"}.file("out.txt"));

    korvex::Run run;  // its input and query vertices; its own search and index stay unused
    set_up(run, instance, "own_");
    FoundSets found;
    RunControl control;
    // Three searchers take the seeds in turn, as threads of a driver do: each skips seeds.
    SeedSearcher first(run.input, run.query, control, {&FoundSets::keep, &found});
    SeedSearcher second(run.input, run.query, control, {&FoundSets::keep, &found});
    SeedSearcher third(run.input, run.query, control, {&FoundSets::keep, &found});
    SeedSearcher* const searchers[] = {&first, &second, &third};
    Counters counters;
    FoundSets prior;  // a copy: the search appends to found while it reads its prior sets
    std::vector<std::uint64_t> picked;
    for (std::size_t item = 0; item < run.query.size(); ++item) {
      prior = found;
      picked.clear();
      for (std::uint64_t k = 0; k < prior.ends.size(); ++k) {
        const std::size_t begin = k == 0 ? 0 : prior.ends[k - 1];
        const auto set = std::span(prior.vertices).subspan(begin, prior.ends[k] - begin);
        if (std::find(set.begin(), set.end(), run.query[item]) != set.end()) {
          picked.push_back(k);
        }
      }
      const SeedRecord record = searchers[item % 3]->search(
          item, PriorSets{.vertices = prior.vertices, .ends = prior.ends, .picked = picked});
      ASSERT_TRUE(record.complete) << what;
      add_counters(counters, record.counters);
    }
    ASSERT_EQ(found.lines(), expected) << what;
    EXPECT_EQ(common::first_differing_field(counters, sequential.search.counters, counter_fields),
              counter_words)
        << what;
    with_sets += found.ends.empty() ? 0 : 1;
  }
  EXPECT_GT(with_sets, static_cast<int>(instances / 2));
}

}  // namespace
}  // namespace korvex
