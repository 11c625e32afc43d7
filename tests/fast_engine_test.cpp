// korvex --engine fast against the classic korvex, as sets of lines: random graphs with planted
// dense groups at every gamma from 0.5 to 1 and mu from 0.05 to 1, with few and with all query
// vertices, and real graphs of ../shared/data; and the fast command line's refusals.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/sparse_test_graph.hpp"
#include "testing/test_support.hpp"

namespace {

namespace fs = std::filesystem;

// The lines of an output file as sets of vertex numbers; a line twice counts as a failure.
std::set<std::vector<int>> read_sets(const std::string& path, bool& repeated) {
  // The result is a set of sets, so neither the order of the lines in the file nor, after the sort
  // below, the order of the vertices in a line affects a comparison.
  std::set<std::vector<int>> sets;
  std::istringstream lines(::test_support::read_file(path));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream numbers(line);
    std::vector<int> set;
    // Reading stops at the end of the line or at the first word that is not a number, and an empty
    // line gives an empty set.
    for (int v = 0; numbers >> v;) {
      set.push_back(v);
    }
    std::sort(set.begin(), set.end());
    // The flag is only ever raised here, never cleared, so a caller can pass the same one for
    // several files and test it once.
    repeated = repeated || !sets.insert(set).second;
  }
  return sets;
}

// Runs both engines on the files and expects the same sets; returns how many.
std::size_t compare_engines(const std::string& graph, const std::string& queries,
                            const std::string& gamma, const std::string& mu,
                            const std::string& min_size, const std::string& label) {
  const std::string classic_out = ::test_support::temp_path("classic.txt");
  const std::string fast_out = ::test_support::temp_path("fast.txt");
  // Both engines get the same arguments in the same order. The spaces at both ends join this piece
  // to the program before it and to the output path after it, and the single quotes keep a path
  // one word for the shell.
  const std::string args = " '" + graph + "' " + gamma + " " + mu + " '" + queries + "' ";
  const auto classic = ::test_support::run_command(std::string("'") + KORVEX_PROGRAM + "'" + args +
                                                   "'" + classic_out + "' " + min_size);
  const auto fast =
      ::test_support::run_command(std::string("'") + KORVEX_PROGRAM + "' --engine fast" + args +
                                  "'" + fast_out + "' " + min_size);
  EXPECT_EQ(classic.status, 0) << label << classic.err;
  EXPECT_EQ(fast.status, 0) << label << fast.err;
  // One flag serves both output files, so the check below fails if either engine wrote a set
  // twice, which comparing the sets alone would not show.
  bool repeated = false;
  const auto expected = read_sets(classic_out, repeated);
  const auto found = read_sets(fast_out, repeated);
  EXPECT_FALSE(repeated) << label;
  EXPECT_EQ(found, expected) << label;
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test: with 12 expected sets the fast summary must begin "12 mu, gamma-quasi-cliques", and a
  // count of 112 does not pass.
  EXPECT_EQ(fast.out.rfind(std::to_string(expected.size()) + " mu, gamma-quasi-cliques", 0), 0U)
      << label << fast.out;
  // The expectations above don't stop the test, so this is reached after a mismatch too; callers
  // that want to stop look at HasFailure themselves.
  return expected.size();
}

// A graph of n vertices with dense groups of 5 to 11 vertices over a sparse background, a few
// repeated edges and self-loops; a fixed seed per instance.
std::string planted_graph(std::mt19937_64& random, int n) {
  std::vector<std::pair<int, int>> edges;
  // -1 marks a loose vertex, one that belongs to no dense group.
  std::vector<int> group(static_cast<std::size_t>(n), -1);
  // Only the inner loop advances v, so groups are runs of consecutive vertices, and the last one
  // is cut short at n.
  for (int g = 0, v = 0; v < n; ++g) {
    const int size = 5 + static_cast<int>(random() % 7);
    for (int i = 0; i < size && v < n; ++i) {
      // Groups 2, 5, 8 and so on become background vertices.
      group[static_cast<std::size_t>(v++)] = g % 3 == 2 ? -1 : g;  // every third stays loose
    }
  }
  for (int u = 0; u < n; ++u) {
    for (int v = u + 1; v < n; ++v) {
      // The first test is needed because loose vertices all hold -1 and would otherwise count as
      // one big group.
      const bool together =
          group[static_cast<std::size_t>(u)] >= 0 &&
          group[static_cast<std::size_t>(u)] == group[static_cast<std::size_t>(v)];
      // Every pair takes exactly one draw, with an edge in 80% of cases inside a group and 6%
      // elsewhere. An added or dropped draw would change every later instance of the same
      // generator.
      if (random() % 100 < (together ? 80U : 6U)) {
        edges.emplace_back(u, v);
      }
    }
  }
  edges.emplace_back(3, 3);
  // The first edge again with its ends swapped. The self-loop just added ensures that the list is
  // not empty here; it also means n must be at least 4.
  edges.emplace_back(edges.front().second, edges.front().first);
  std::ostringstream text;
  // The header counts the self-loop and the repeated edge as well, since it gives the number of
  // records that follow.
  text << n << ' ' << edges.size() << '\n';
  for (const auto& [u, v] : edges) {
    text << u << ' ' << v << '\n';
  }
  return text.str();
}

// Writes the number of queries and then one per line, in the order given and with repeats kept, so
// the count includes them.
std::string query_file(const std::vector<int>& queries) {
  std::ostringstream text;
  text << queries.size() << '\n';
  for (const int q : queries) {
    text << q << '\n';
  }
  return ::test_support::write_file("queries.txt", text.str());
}

// Each gamma gets its own graph and its own short query list, and each mu is then run with both
// lists: 11 * 6 * 2 = 132 comparisons.
TEST(FastEngine, SameSetsAsTheClassicSearchOnPlantedGraphs) {
  const std::vector<std::string> gammas = {"0.5", "0.55", "0.6", "0.65", "0.7", "0.75",
                                           "0.8", "0.85", "0.9", "0.95", "1"};
  const std::vector<std::string> mus = {"0.05", "0.1", "0.25", "0.5", "0.75", "1"};
  std::mt19937_64 random(13);
  std::size_t total = 0;
  for (const std::string& gamma : gammas) {
    const int n = 36;
    const std::string graph = ::test_support::write_file("graph.txt", planted_graph(random, n));
    std::vector<int> all(static_cast<std::size_t>(n));
    for (int v = 0; v < n; ++v) {
      // The full list runs downwards, 35, 34, ..., 0, so the queries are not in vertex order.
      all[static_cast<std::size_t>(v)] = n - 1 - v;
    }
    std::vector<int> few;
    few.reserve(5);
    for (int i = 0; i < 4; ++i) {
      few.push_back(static_cast<int>(random() % n));
    }
    few.push_back(few.front());  // a repeat
    for (const std::string& mu : mus) {
      // From 1 to 4, drawn once per mu so that both query lists run with the same minimum size.
      const std::string min_size = std::to_string(1 + static_cast<int>(random() % 4));
      for (const auto* queries : {&few, &all}) {
        // NOLINTNEXTLINE(performance-inefficient-string-concatenation): a case's label
        const std::string label = "gamma " + gamma + ", mu " + mu + ", min " + min_size +
                                  (queries == &few ? ", few queries" : ", all queries");
        total += compare_engines(graph, query_file(*queries), gamma, mu, min_size, label);
        // Stops at the first case that differs, as its label already identifies it.
        if (::testing::Test::HasFailure()) {
          return;
        }
      }
    }
  }
  // Two engines that both wrote nothing would agree everywhere; this bound keeps the comparison
  // from passing emptily.
  EXPECT_GT(total, 1000U);  // the instances hold many sets
}

// Few query vertices on graphs where their two-hop region is a part of the graph, so that the
// fast search prepares the region alone: one query, several with a repeat, an isolated vertex
// beside them, the hub (whose region is most of the graph), and queries of degree below every
// set's need, which lie outside the core.
TEST(FastEngine, SameSetsAsTheClassicSearchAroundFewQueries) {
  const std::vector<std::string> gammas = {"0.55", "0.6", "0.75", "0.9", "1"};
  const std::vector<std::string> mus = {"0.05", "0.1", "0.25", "0.5"};
  std::mt19937_64 random(29);
  std::size_t total = 0;
  // Each gamma is used for two graphs: round 7, for example, takes gammas[7 % 5], which is "0.75".
  for (std::size_t round = 0; round < 2 * gammas.size(); ++round) {
    const int n = 200 + static_cast<int>(random() % 200);
    const std::string text =
        fast::test_graphs::graph_text(n, fast::test_graphs::sparse_edges(random, n, {}));
    const std::string graph = ::test_support::write_file("graph.txt", text);
    std::vector<int> degree(static_cast<std::size_t>(n), 0);
    std::istringstream lines(text);
    int u = 0;
    int v = 0;
    // The first read takes the header's two numbers and drops them, so that they don't count as an
    // edge.
    for (lines >> u >> v; lines >> u >> v;) {
      ++degree[static_cast<std::size_t>(u)];
      ++degree[static_cast<std::size_t>(v)];
    }
    const auto pick = [&] { return static_cast<int>(random() % static_cast<std::uint64_t>(n)); };
    std::vector<int> low;
    // Collects up to three vertices of degree 1, lowest numbers first; the list may come out
    // shorter.
    for (int w = 0; w < n - 2 && low.size() < 3; ++w) {
      if (degree[static_cast<std::size_t>(w)] == 1) {
        low.push_back(w);
      }
    }
    const int one = pick();
    // Elements in braces are evaluated from left to right, so the draws fall in a fixed order and
    // the seed reproduces the lists. The second list holds the first list's vertex twice.
    const std::vector<std::vector<int>> query_lists = {
        {one}, {pick(), pick(), one, pick(), one}, {pick(), n - 1, pick()}, {0, pick()}, low};
    for (const std::string& mu : mus) {
      const std::string min_size = std::to_string(2 + static_cast<int>(random() % 3));
      for (std::size_t k = 0; k < query_lists.size(); ++k) {
        // NOLINTBEGIN(performance-inefficient-string-concatenation): a case's label
        const std::string label = "round " + std::to_string(round) + ", gamma " +
                                  gammas[round % gammas.size()] + ", mu " + mu + ", min " +
                                  min_size + ", query list " + std::to_string(k);
        // NOLINTEND(performance-inefficient-string-concatenation)
        total += compare_engines(graph, query_file(query_lists[k]), gammas[round % gammas.size()],
                                 mu, min_size, label);
        if (::testing::Test::HasFailure()) {
          return;
        }
      }
    }
  }
  EXPECT_GT(total, 500U);  // the instances hold many sets
}

TEST(FastEngine, SameSetsAsTheClassicSearchOnRealGraphs) {
  if (::test_support::sanitized) {
    GTEST_SKIP() << "real graphs run in the Release build only";
  }
  const fs::path data = KORVEX_DATA_DIR;
  if (!fs::exists(data)) {
    GTEST_SKIP() << "the shared data folder " << data << " is absent";
  }
  struct Row {
    const char* graph;
    const char* gamma;
    const char* mu;
    const char* min_size;
    int queries;  // 0: every vertex
  };
  const Row rows[] = {
      {"snap-ca-GrQc", "0.9", "0.5", "10", 0}, {"planted-small", "0.9", "0.5", "10", 0},
      {"yeast-dip", "0.7", "0.2", "3", 100},   {"snap-ca-GrQc", "0.6", "0.25", "3", 30},
      {"yeast-biogrid", "0.9", "0.1", "4", 5}, {"human-string-pc2p", "1", "0.5", "3", 0},

  };
  for (const Row& row : rows) {
    const std::string graph = (data / row.graph / "graph.txt").string();
    std::ifstream header(graph);
    int n = 0;
    header >> n;
    std::vector<int> queries;
    queries.reserve(static_cast<std::size_t>(row.queries == 0 ? n : row.queries));
    // Seeded afresh for each row, so a row's queries don't depend on the rows before it.
    std::mt19937_64 random(7);
    // Numbers 0 to n - 1 when the row asks for every vertex, otherwise random picks, which may
    // repeat.
    for (int i = 0; i < (row.queries == 0 ? n : row.queries); ++i) {
      queries.push_back(row.queries == 0 ? i : static_cast<int>(random() % n));
    }
    // There is no early return here: a row that differs is reported and the remaining rows still
    // run.
    compare_engines(graph, query_file(queries), row.gamma, row.mu, row.min_size,
                    std::string(row.graph) + " " + row.gamma + " " + row.mu + " " + row.min_size);
  }
}

TEST(FastEngine, CommandLineRefusals) {
  // Nothing follows "fast" because each case's arguments start with their own space, and the usage
  // case has none.
  const std::string program = std::string("'") + KORVEX_PROGRAM + "' --engine fast";
  const std::string graph = ::test_support::write_file("graph.txt", "3 2\n0 1\n1 2\n");
  // Vertex 7 is outside the graph's range of 0 to 2. The gamma and mu cases pass this file too,
  // yet expect only the parameter's message, so they also pin down which refusal comes first.
  const std::string queries = ::test_support::write_file("queries.txt", "2\n0\n7\n");
  const std::string out = ::test_support::temp_path("out.txt");
  struct Case {
    std::string args;
    std::string err;
  };
  const std::vector<Case> cases = {
      {"", std::string("Usage:  korvex") +
               " --engine fast <input graph file> <gamma> <mu> <query vertex file> <output file> "
               "[<min clique size>]\n"},
      {" '" + graph + "' 0.4 0.5 '" + queries + "' '" + out + "'",
       "Gamma must be between 0.5 and 1\n"},
      {" '" + graph + "' 0.5 0 '" + queries + "' '" + out + "'",
       "Mu must be a positive real less than or equal to 1\n"},
      {" '" + graph + "' 0.5 0.5 '" + queries + "' '" + out + "'",
       "Query vertex file \"" + queries +
           "\": query vertex 2 is 7, which is not a vertex of the graph (it has 3 vertices, "
           "numbered from 0)\n"},
  };
  for (const Case& c : cases) {
    const auto run = ::test_support::run_command(program + c.args);
    EXPECT_EQ(run.status, 1) << c.args;
    // The whole stream is compared, so any extra line on standard error fails the case.
    EXPECT_EQ(run.err, c.err) << c.args;
  }
}

}  // namespace
