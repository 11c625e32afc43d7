// Tests of a search on its own thread: the command line's sets in its order, the checks of the
// parameters, failures, and a search stopped by its reader.
#include "python/search_session.hpp"

#include <chrono>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "cli/named_run.hpp"
#include "cli/options.hpp"
#include "testing/test_support.hpp"

namespace {

using pykorvex::Batch;
using pykorvex::Ending;
using pykorvex::Search;
using pykorvex::SearchParameters;
using pykorvex::vertex_t;
using namespace std::chrono_literals;

using Sets = std::vector<std::vector<vertex_t>>;

Ending collect(Search& search, Sets& sets) {
  Batch batch;
  for (;;) {
    const Ending ending = search.next(batch, 10ms);
    for (std::size_t k = 0; k < batch.size(); ++k) {
      sets.emplace_back(batch.set(k).begin(), batch.set(k).end());
    }
    if (ending != Ending::running) {
      return ending;
    }
  }
}

// The triangle 0-1-2 with the pendant vertex 3 at 2:
//
//   0 --- 1
//    \   /
//      2 --- 3
const std::vector<vertex_t> triangle_with_pendant = {0, 1, 0, 2, 1, 2, 2, 3};

// Each search gives the sets of the command line's same search, in its order.
TEST(Search, GivesTheCommandLinesSetsOfTheWorkedExample) {
  struct Case {
    double gamma, mu;
    std::vector<vertex_t> queries;
    std::int64_t min_size;
    Sets classic, fast;
  };
  const Case cases[] = {
      {0.5, 0.5, {0}, 1, {{0, 1}, {0, 2}}, {{0, 2}, {0, 1}}},
      {1.0, 1.0, {0, 1, 2, 3}, 1, {{0, 1, 2}, {2, 3}}, {{3, 2}, {0, 1, 2}}},
      {1.0, 1.0, {0, 1, 2, 3}, 3, {{0, 1, 2}}, {{0, 1, 2}}},
      // 2 is no query vertex; a repeated seed finds nothing new
      {1.0, 1.0, {3, 3}, 1, {{3}}, {{3}}},
      {1.0, 1.0, {}, 1, {}, {}},
  };
  for (const bool fast : {false, true}) {
    for (const Case& c : cases) {
      SearchParameters p;
      p.gamma = c.gamma;
      p.mu = c.mu;
      p.min_size = c.min_size;
      p.fast = fast;
      Search search(pykorvex::prepare_graph(4, triangle_with_pendant), c.queries, p, 16);
      Sets sets;
      EXPECT_EQ(collect(search, sets), Ending::complete);
      EXPECT_EQ(sets, fast ? c.fast : c.classic)
          << (fast ? "fast" : "classic") << ", gamma " << c.gamma << " mu " << c.mu << " min "
          << c.min_size;
    }
  }
}

TEST(Search, MaxResultsStopsAfterThatManySets) {
  for (const bool fast : {false, true}) {
    SearchParameters p;
    p.max_results = 1;
    p.fast = fast;
    Search search(pykorvex::prepare_graph(4, triangle_with_pendant), {0, 1, 2, 3}, p, 16);
    Sets sets;
    EXPECT_EQ(collect(search, sets), Ending::complete);
    EXPECT_EQ(sets, (fast ? Sets{{3, 2}} : Sets{{0, 1, 2}})) << (fast ? "fast" : "classic");
    EXPECT_EQ(search.stop_reason(), korvex::StopReason::max_results);
  }
}

TEST(Search, ParameterChecksGiveTheCommandLinesMessages) {
  const auto problem = [](double gamma, double mu, std::int64_t min_size) {
    SearchParameters p;
    p.gamma = gamma;
    p.mu = mu;
    p.min_size = min_size;
    return pykorvex::check_parameters(p).value_or("");
  };
  EXPECT_EQ(problem(0.5, 1, 1), "");
  EXPECT_EQ(problem(1, 0.01, 1), "");
  EXPECT_EQ(problem(0.49, 1, 1), "Gamma must be between 0.5 and 1");
  EXPECT_EQ(problem(1.01, 1, 1), "Gamma must be between 0.5 and 1");
  EXPECT_EQ(problem(0.0 / 0.0, 1, 1), "Gamma must be between 0.5 and 1");
  EXPECT_EQ(problem(1, 0, 1), "Mu must be a positive real less than or equal to 1");
  EXPECT_EQ(problem(1, 1.5, 1), "Mu must be a positive real less than or equal to 1");
  EXPECT_EQ(problem(1, 1, 0), "min_size must be a positive whole number, not 0");
}

TEST(Search, DestroyingARunningSearchStopsIt) {
  // A dense graph with every vertex a query, many sets at gamma 0.9, and a channel of one
  // number: the reader takes the first sets and leaves while the search waits on it.
  std::vector<vertex_t> ends;
  const vertex_t n = 30;
  for (vertex_t u = 0; u < n; ++u) {
    for (vertex_t v = u + 1; v < n; ++v) {
      if ((u * 7 + v * 3) % 5 != 0) {
        ends.push_back(u);
        ends.push_back(v);
      }
    }
  }
  std::vector<vertex_t> queries(static_cast<std::size_t>(n));
  for (vertex_t v = 0; v < n; ++v) {
    queries[static_cast<std::size_t>(v)] = v;
  }
  SearchParameters p;
  p.gamma = 0.9;
  Batch batch;
  {
    Search search(pykorvex::prepare_graph(n, ends), queries, p, 1);
    while (search.next(batch, 10ms) == Ending::running && batch.size() == 0) {
    }
    EXPECT_GE(batch.size(), 1U);
  }  // the destructor stops the search and joins its thread
}

// The same request from Python and on the named command line builds the same run: the same
// parameters, limits, engine and threads, the same queries in the same order, the same graph.
TEST(SearchRequest, PythonAndTheCommandLineBuildTheSameRun) {
  const std::string graph = test_support::write_file("request-graph", "4 4\n0 1\n0 2\n1 2\n2 3\n");
  struct Case {
    std::vector<std::string> words;  // after the graph
    SearchParameters parameters;
    std::vector<vertex_t> queries;
  };
  SearchParameters first;
  first.gamma = 0.8;
  first.mu = 0.5;
  SearchParameters second;
  second.min_size = 2;
  second.max_results = 4;
  second.time_limit = 2.5;
  second.threads = 3;
  second.fast = false;
  const Case cases[] = {
      {{"--gamma", "0.8", "--mu", "0.5", "--query", "2", "--query", "0", "--threads", "1"},
       first,
       {2, 0}},
      {{"--gamma", "1", "--mu", "1", "--query", "3", "--min-size", "2", "--max-results", "4",
        "--time-limit", "2.5", "--engine", "classic", "--threads", "3"},
       second,
       {3}},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv = {"korvex", graph.c_str()};
    for (const std::string& word : c.words) {
      argv.push_back(word.c_str());
    }
    const std::string label = c.words[1] + " " + c.words[3];
    const cli::Parsed parsed = cli::parse_options(argv);
    ASSERT_TRUE(parsed.options) << label;
    const run::Request command_line = cli::request_of(*parsed.options, {});
    const run::Request python = pykorvex::request_of(c.parameters, c.queries);
    for (const auto* request : {&command_line, &python}) {
      EXPECT_EQ(request->gamma, c.parameters.gamma) << label;
      EXPECT_EQ(request->mu, c.parameters.mu) << label;
      EXPECT_EQ(request->min_size, c.parameters.min_size) << label;
      EXPECT_EQ(request->max_results, c.parameters.max_results) << label;
      EXPECT_EQ(request->time_limit, c.parameters.time_limit) << label;
      EXPECT_EQ(request->engine, python.engine) << label;
      EXPECT_EQ(request->threads, c.parameters.threads) << label;
    }
    const run::RunInput a = run::build_run(command_line);
    readers::InputGraph edges;
    edges.G = pykorvex::prepare_graph(4, triangle_with_pendant).G;
    const run::RunInput b = run::build_run(python, std::move(edges));
    EXPECT_EQ(a.queries, b.queries) << label;
    EXPECT_EQ(a.queries, c.queries) << label;
    EXPECT_EQ(std::tie(a.gamma, a.mu, a.min_size, a.max_results, a.time_limit, a.engine, a.threads),
              std::tie(b.gamma, b.mu, b.min_size, b.max_results, b.time_limit, b.engine, b.threads))
        << label;
    ASSERT_EQ(a.graph.G->num_vertices, b.graph.G->num_vertices) << label;
    for (vertex_t v = 0; v < a.graph.G->num_vertices; ++v) {
      const graph::Vertex& u = a.graph.G->vertex[v];
      const graph::Vertex& w = b.graph.G->vertex[v];
      ASSERT_EQ(u.degree, w.degree) << label << ", vertex " << v;
      for (graph::graph_size_t k = 0; k < u.degree; ++k) {
        EXPECT_EQ(u.edge_list[k].vertex, w.edge_list[k].vertex) << label << ", vertex " << v;
      }
    }
  }
}

}  // namespace
