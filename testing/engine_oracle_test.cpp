// Both searches against the brute-force oracle, by one test body over an engine parameter: on
// 3000 random graphs of up to 14 vertices (planted dense groups, random query order with repeats,
// some repeated edges and self-loops), a search must write exactly the maximal (mu,
// gamma)-quasi-cliques with at least the minimum size, each once, each line led by a query vertex
// of its set, and report as many as it wrote. The classic search runs as its positional command
// line would, through its files, and leads each line with its seed; the fast search runs through
// its library interface, on many instances on the queries' region alone. The oracle checks every
// subset in exact integer arithmetic, with gamma and mu as fractions.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <ostream>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "enumerator/search.hpp"
#include "fast-search/fast_search.hpp"
#include "graph-store/graph.hpp"
#include "testing/quasi_clique_oracle.hpp"
#include "testing/random_instance.hpp"
#include "testing/search_test_support.hpp"
#include "testing/test_support.hpp"

namespace {

using graph::graph_enum_t;
using korvex::search_testing::Instance;
using korvex::search_testing::maximal_quasi_cliques;
using korvex::search_testing::random_instance;
using korvex::search_testing::vertex_mask;

// What one search wrote on an instance: its lines in order, the number of sets its summary
// reports (-1 when the summary states none), and whether it ran on the queries' region alone.
struct Written {
  std::vector<std::vector<int>> lines;
  std::int64_t reported = -1;
  bool stopped = false;
  bool regional = false;
};

// The classic search through the files of its positional command line; the count is the one
// that opens its summary ("N mu, gamma-quasi-cliques discovered!").
Written run_classic(const Instance& instance) {
  korvex::search_testing::RunFiles files;
  korvex::Run run;
  korvex::search_testing::set_up_instance(run, files, instance);
  korvex::run_queries(run, nullptr);
  const std::string summary =
      korvex::search_testing::capture_stdout([&run] { korvex::finish_run(run); });
  Written written;
  std::istringstream lines(::test_support::read_file(files.file("out.txt")));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream numbers(line);
    std::vector<int>& members = written.lines.emplace_back();
    for (int u = 0; numbers >> u;) {
      members.push_back(u);
    }
  }
  const std::string count = std::to_string(written.lines.size());
  if (summary.rfind(count + " mu, gamma-quasi-cliques discovered!", 0) == 0) {
    written.reported = static_cast<std::int64_t>(written.lines.size());
  }
  return written;
}

// Keeps the sets a fast search writes, in order.
class LineSink {
 public:
  void operator()(std::span<const fast::vertex_t> members) {
    lines.emplace_back(members.begin(), members.end());
  }
  std::vector<std::vector<int>> lines;
};

// The fast search through its library interface on the graph read from the instance's file.
Written run_fast(const Instance& instance) {
  const std::string path = ::test_support::write_file("graph.txt", instance.graph_file());
  const graph::GraphPtr G = graph::read_graph(path, -1, -1);
  const fast::Params params{static_cast<double>(instance.gamma.p) / instance.gamma.q,
                            static_cast<double>(instance.mu.p) / instance.mu.q, instance.min_size};
  LineSink sink;
  const fast::Summary summary = fast::run_fast_search(*G, params, instance.queries, sink);
  return {std::move(sink.lines), summary.counters.written, summary.stopped,
          !fast::prepare_graph(*G, params, instance.queries).original.empty()};
}

struct Engine {
  const char* name;
  std::function<Written(const Instance&)> run;
  bool seed_leads;     // each line's first member is its seed: the first query vertex of
                       // the set in query file order
  int least_regional;  // more instances than this ran on the queries' region alone
};

void PrintTo(const Engine& engine, std::ostream* out) { *out << engine.name; }

class EngineOracle : public testing::TestWithParam<Engine> {};

// Checks what the engine wrote on the instance of seed against the oracle; returns whether the
// run was on the queries' region alone.
bool check_instance(const Engine& engine, std::uint64_t seed) {
  const Instance instance = random_instance(seed);
  SCOPED_TRACE("instance " + std::to_string(seed) + ": " + instance.describe());
  const Written written = engine.run(instance);
  EXPECT_FALSE(written.stopped);
  std::set<vertex_mask> sets;
  for (const std::vector<int>& members : written.lines) {
    const std::string line = testing::PrintToString(members);
    if (members.empty()) {
      ADD_FAILURE() << "empty line";
      continue;
    }
    vertex_mask s = 0;
    for (const int u : members) {
      EXPECT_EQ(s >> u & 1U, 0U) << "vertex " << u << " twice in the line " << line;
      s |= vertex_mask{1} << u;
    }
    EXPECT_TRUE(sets.insert(s).second) << "written twice: " << line;
    const auto& queries = instance.queries;
    EXPECT_NE(std::find(queries.begin(), queries.end(), members.front()), queries.end())
        << "line " << line << " led by " << members.front() << ", no query vertex";
    if (engine.seed_leads) {
      const auto seed_vertex = std::find_if(queries.begin(), queries.end(),
                                            [s](graph_enum_t q) { return (s >> q & 1U) != 0; });
      EXPECT_TRUE(seed_vertex != queries.end() && members.front() == *seed_vertex)
          << "line " << line;
    }
  }
  EXPECT_EQ(sets, maximal_quasi_cliques(instance));
  EXPECT_EQ(written.reported, static_cast<std::int64_t>(written.lines.size()));
  return written.regional;
}

TEST_P(EngineOracle, WritesExactlyTheMaximalQuasiCliquesOnRandomGraphs) {
  const Engine& engine = GetParam();
  int regional = 0;
  for (std::uint64_t seed = 1; seed <= 3000; ++seed) {
    regional += check_instance(engine, seed) ? 1 : 0;
    if (HasFailure()) {
      return;  // one instance is enough to debug
    }
  }
  if (engine.least_regional > 0) {
    EXPECT_GT(regional, engine.least_regional)
        << "many instances search their queries' region alone";
  }
}

INSTANTIATE_TEST_SUITE_P(BothEngines, EngineOracle,
                         testing::Values(Engine{"classic", run_classic, true, 0},
                                         Engine{"fast", run_fast, false, 500}),
                         [](const testing::TestParamInfo<Engine>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
