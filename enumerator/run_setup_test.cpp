// Tests of the set-up of a korvex run: the command line, the parameter checks and their order,
// the query vertex file, the tolerances, the allocations, and the position exchange.
#include "enumerator/run_setup.hpp"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/failure.hpp"
#include "enumerator/search.hpp"
#include "testing/test_support.hpp"

namespace {

using korvex::graph_enum_t;

using test_support::read_file;
using test_support::temp_path;
using test_support::write_file;

//   0 --- 1
//    \   /
//     \ /
//      2 --- 3
const std::string small_graph = "4 4\n0 1\n0 2\n1 2\n2 3\n";

// The message of the failure that set_up raised, or none; a failure's status must be 1.
std::optional<std::string> set_up_with(korvex::Run& run, const std::vector<std::string>& args) {
  // The program name takes argv[0], so args[0] becomes argv[1], the graph file, and args[4]
  // becomes argv[5], the output file. Five or six entries in args therefore give the 6 or 7
  // arguments that set_up accepts.
  std::vector<const char*> argv = {"korvex"};
  for (const std::string& a : args) {
    // The pointers borrow the characters of the strings in args, which must stay unchanged until
    // set_up returns.
    argv.push_back(a.c_str());
  }
  try {
    korvex::set_up(run, argv);
  } catch (const common::Failure& f) {
    // An EXPECT, since gtest's ASSERT macros return without a value and cannot be used in a
    // function that returns one. The message is still handed back for the caller to compare.
    EXPECT_EQ(f.status(), 1) << f.message();
    return f.message();
  }
  return std::nullopt;
}

// For tests that need only the message: the run is destroyed on return, so a test that looks at
// its state must pass its own run to the other overload.
std::optional<std::string> set_up_with(const std::vector<std::string>& args) {
  korvex::Run run;
  return set_up_with(run, args);
}

// gtest builds a new fixture for every test, so the graph and the query file are written again
// before each one. The query file holds a count of 1 and then vertex 0; out is only a path, and
// set_up is what creates the file.
class RunSetUp : public testing::Test {
 protected:
  std::string graph = write_file("graph", small_graph);
  std::string queries = write_file("queries", "1 0\n");
  std::string out = temp_path("out");
};

// The three calls make argv 1, 5 and 8 long, on both sides of the accepted 6 and 7. The last one
// keeps its run, to show that the clock is switched to inittime even when the count is refused.
TEST_F(RunSetUp, WrongArgumentCountGivesTheUsageAfterTheClockStarted) {
  const std::string usage =
      "Usage:  korvex <input graph file> <gamma> <mu> <query vertex file> <output file> [<min "
      "clique size>]\n";
  EXPECT_EQ(set_up_with({}), usage);
  EXPECT_EQ(set_up_with({graph, "0.5", "0.5", queries}), usage);
  korvex::Run run;
  EXPECT_EQ(set_up_with(run, {graph, "0.5", "0.5", queries, out, "1", "extra"}), usage);
  EXPECT_EQ(run.commit.clock.currclock, &run.commit.clock.inittime);
  EXPECT_FALSE(run.G) << "nothing is loaded before the count is checked";
}

// gamma in [0.5, 1] and mu in (0, 1], each read from the numeric prefix of its text; the
// optional minimum size is taken as given.
TEST_F(RunSetUp, ParameterChecks) {
  const std::string gamma_message = "Gamma must be between 0.5 and 1\n";
  const std::string mu_message = "Mu must be a positive real less than or equal to 1\n";
  // The last field is expected of refused runs too. set_up stores the size before it tests gamma,
  // and without a seventh argument the input keeps its default of 1.
  struct Case {
    std::string gamma, mu;
    std::optional<std::string> min_size;
    std::optional<std::string> failure;
    int min_qc_size;
  };
  // Text without a leading number parses as 0, which is below gamma's range, outside mu's open
  // lower end, and accepted as a minimum size. Trailing text is dropped, so "0.75abc" is 0.75 and
  // "7 apples" is 7, and 99999999999 is clamped to INT_MAX.
  const Case cases[] = {
      {"0.5", "0.5", std::nullopt, std::nullopt, 1},
      {"1", "1", "3", std::nullopt, 3},
      {"0.75abc", "1e-3", "0", std::nullopt, 0},
      {"0.5", "0.5", "-2", std::nullopt, -2},
      {"0.5", "0.5", "x", std::nullopt, 0},
      {"0.5", "0.5", "7 apples", std::nullopt, 7},
      {"0.5", "0.5", "99999999999", std::nullopt, INT_MAX},
      {"0.49", "0.5", std::nullopt, gamma_message, 1},
      {"1.01", "0.5", std::nullopt, gamma_message, 1},
      {"abc", "0.5", std::nullopt, gamma_message, 1},
      {"nan", "0.5", std::nullopt, gamma_message, 1},
      {"inf", "0.5", std::nullopt, gamma_message, 1},
      {"0.5", "0", std::nullopt, mu_message, 1},
      {"0.5", "-0.25", std::nullopt, mu_message, 1},
      {"0.5", "1.0001", std::nullopt, mu_message, 1},
      {"0.5", "abc", std::nullopt, mu_message, 1},
      {"0.5", "nan", std::nullopt, mu_message, 1},
      {"abc", "abc", std::nullopt, gamma_message, 1},  // gamma is checked first
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {graph, c.gamma, c.mu, queries, out};
    if (c.min_size) {
      args.push_back(*c.min_size);
    }
    korvex::Run run;
    // Comparing the whole optional checks both outcomes at once: an empty one means that set_up
    // returned normally.
    EXPECT_EQ(set_up_with(run, args), c.failure) << "gamma '" << c.gamma << "', mu '" << c.mu
                                                 << "', size '" << c.min_size.value_or("") << "'";
    EXPECT_EQ(run.input.min_qc_size, c.min_qc_size) << "size '" << c.min_size.value_or("") << "'";
  }
}

// Each call carries two reasons to stop or a trace of how far it came. With a missing graph and a
// gamma of 0.2, any message but gamma's shows that the graph was read first.
TEST_F(RunSetUp, GraphIsLoadedBeforeTheParametersAndTheOutputIsCreatedAfter) {
  // A file left at this path would make the last check of the test fail for the wrong reason.
  std::filesystem::remove(out);
  const std::optional<std::string> missing_graph =
      set_up_with({temp_path("no-such-graph"), "0.2", "0.5", queries, out});
  ASSERT_TRUE(missing_graph);
  EXPECT_NE(*missing_graph, "Gamma must be between 0.5 and 1\n");

  korvex::Run run;
  EXPECT_EQ(set_up_with(run, {graph, "0.2", "0.5", queries, out}),
            "Gamma must be between 0.5 and 1\n");
  // Stops the test here if no graph was loaded, since the next line dereferences the pointer.
  ASSERT_TRUE(run.G);
  EXPECT_EQ(run.G->num_vertices, 4) << "the whole graph is loaded first";
  EXPECT_FALSE(std::filesystem::exists(out));
}

// The query file lists 3 vertices: 2, 0 and 2 again. The repeat stays in run.query, while the
// marks, kept by vertex number, show vertices 0 and 2 once each with the value 2.
TEST_F(RunSetUp, AllocatesTheSearchStateAndTheIndexAndMarksTheQueries) {
  korvex::Run run;
  ASSERT_EQ(set_up_with(run, {graph, "0.5", "0.5", write_file("q3", "3 2 0 2"), out}),
            std::nullopt);
  // Room for the largest region a seed can have, here the whole graph, and one more.
  const std::size_t positions = 5;
  // Vertex 2 has the largest degree, 3, so the two-hop bound is min(4, 1 + 3 * 3) = 4, well under
  // the presizing cap of 4096. One more position makes 5.
  EXPECT_EQ(run.search.qc.v.size(), positions);
  EXPECT_EQ(run.search.qc.gv.size(), positions);
  EXPECT_EQ(run.search.qc.mv.size(), positions);
  EXPECT_EQ(run.search.qc.dv.size(), positions);
  EXPECT_EQ(run.commit.index.vertex_limit, 4);
  EXPECT_EQ(containment::num_sets(run.commit.index), 0);
  EXPECT_EQ(run.query, (std::vector<graph_enum_t>{2, 0, 2}));
  // The query marks are the search's own; the graph is not written.
  EXPECT_EQ(run.search.marks, (std::vector<korvex::mark_t>{2, 0, 2, 0}));
  for (graph_enum_t u = 0; u < 4; ++u) {
    EXPECT_EQ(run.G->active[u], 1) << "vertex " << u;
  }
  EXPECT_EQ(run.commit.num_qcs, 0);
  EXPECT_EQ(run.commit.clock.currclock, &run.commit.clock.inittime);
  EXPECT_TRUE(std::filesystem::exists(out));
}

// A positive x goes to the four preparation and removal tolerances, and otherwise -x goes to the
// two add tolerances, so at most one group is non-zero. The inputs are sums of powers of two,
// which doubles hold exactly, so comparing with EXPECT_EQ is sound.
TEST_F(RunSetUp, TolerancesFromGammaAndMu) {
  struct Case {
    std::string gamma, mu;
    double preparation_and_removal, add;
  };
  const Case cases[] = {
      {"0.5", "0.5", 0, 0},      // x = 0
      {"0.5", "0.25", 0.25, 0},  // x = 0.25
      {"0.75", "0.5", 0, 0.25},  // x = -0.25
  };
  for (const Case& c : cases) {
    korvex::Run run;
    // The tolerances are derived in the last step of set_up, so they mean nothing unless it
    // succeeded.
    ASSERT_EQ(set_up_with(run, {graph, c.gamma, c.mu, queries, out}), std::nullopt);
    const korvex::Tolerances& t = run.input.tolerances;
    const std::string label = "gamma " + c.gamma + ", mu " + c.mu;
    EXPECT_EQ(t.prepgadjnqc, c.preparation_and_removal) << label;
    EXPECT_EQ(t.remgadjnq, c.preparation_and_removal) << label;
    EXPECT_EQ(t.prepmnadjqc, c.preparation_and_removal) << label;
    EXPECT_EQ(t.remmnadjq, c.preparation_and_removal) << label;
    EXPECT_EQ(t.addgadjnq, c.add) << label;
    EXPECT_EQ(t.addmnadjq, c.add) << label;
  }
}

TEST_F(RunSetUp, QueryVertexFile) {
  struct Case {
    std::string content;
    std::optional<std::string> failure;  // the text after the file's quoted name
    std::vector<graph_enum_t> query;
  };
  // A token must be a number as a whole, so "2x" is refused here although gamma takes a numeric
  // prefix. 4294967296 does not fit a 32-bit unsigned and fails as a number; 4294967295 fits and
  // fails the vertex range check instead, which compares unsigned values before the cast to
  // graph_enum_t.
  const Case cases[] = {
      {"0", std::nullopt, {}},
      {"2\n3 1\n", std::nullopt, {3, 1}},
      {"  3\t0\n\n0 2 and more after the count", std::nullopt, {0, 0, 2}},
      {"+1 +2", std::nullopt, {2}},
      {"", " is empty: it must start with the number of query vertices\n", {}},
      {" \n\t", " is empty: it must start with the number of query vertices\n", {}},
      {"x 1", " starts with \"x\", which is not an unsigned number of query vertices\n", {}},
      {"-1 0", " starts with \"-1\", which is not an unsigned number of query vertices\n", {}},
      {"2x 0 1", " starts with \"2x\", which is not an unsigned number of query vertices\n", {}},
      {"4294967296 1",
       " starts with \"4294967296\", which is not an unsigned number of query vertices\n",
       {}},
      {"3 1 2", " ends after 2 of its 3 query vertices\n", {}},
      {"1", " ends after 0 of its 1 query vertices\n", {}},
      {"2 1 1.5", ": query vertex 2 is \"1.5\", which is not an unsigned number\n", {}},
      {"2 1 -3", ": query vertex 2 is \"-3\", which is not an unsigned number\n", {}},
      {"2 1 4",
       ": query vertex 2 is 4, which is not a vertex of the graph (it has 4 vertices, numbered "
       "from 0)\n",
       {}},
      {"1 4294967295",
       ": query vertex 1 is 4294967295, which is not a vertex of the graph (it has 4 vertices, "
       "numbered from 0)\n",
       {}},
  };
  for (const Case& c : cases) {
    const std::string path = write_file("query-case", c.content);
    korvex::Run run;
    const std::optional<std::string> failure = set_up_with(run, {graph, "0.5", "0.5", path, out});
    if (c.failure) {
      // The table leaves out the path, which is known only at run time, so the full message is put
      // together here.
      EXPECT_EQ(failure, "Query vertex file \"" + path + "\"" + *c.failure)
          << "content '" << c.content << "'";
      continue;
    }
    EXPECT_EQ(failure, std::nullopt) << "content '" << c.content << "'";
    EXPECT_EQ(run.query, c.query) << "content '" << c.content << "'";
    for (graph_enum_t u = 0; u < 4; ++u) {
      // Order and repeats in the file do not matter to the marks: a vertex listed twice, like 0 in
      // "3 0 0 2", has the same mark as one listed once.
      const bool listed = std::find(c.query.begin(), c.query.end(), u) != c.query.end();
      EXPECT_EQ(run.search.marks[static_cast<std::size_t>(u)], listed ? 2 : 0)
          << "content '" << c.content << "', vertex " << u;
    }
  }
}

// The token is 101 characters long, and the message keeps its first 40 followed by dots. Invalid
// and out-of-range tokens share this message, so the test does not depend on which of the two the
// scan reports.
TEST_F(RunSetUp, LongTokenIsShortenedInTheMessage) {
  const std::string path = write_file("long-token", "1 " + std::string(100, '7') + "x");
  EXPECT_EQ(set_up_with({graph, "0.5", "0.5", path, out}),
            "Query vertex file \"" + path + "\": query vertex 1 is \"" + std::string(40, '7') +
                "...\", which is not an unsigned number\n");
}

// The query vertex file is opened before the output file is created or truncated.
TEST_F(RunSetUp, UnopenableFilesAndAnEarlierResult) {
  const std::string earlier = write_file("earlier-result", "0 1\n");
  EXPECT_EQ(set_up_with({graph, "0.5", "0.5", temp_path("no-such-queries"), earlier}),
            "Unable to open query vertex file: No such file or directory\n");
  // The earlier result survives because set_up opens the output only after the query vertices have
  // been read.
  EXPECT_EQ(read_file(earlier), "0 1\n");
  // Opening the output comes after all input checks, so the graph, the parameters and the queries
  // must be valid here for this message to appear.
  EXPECT_EQ(set_up_with({graph, "0.5", "0.5", queries, temp_path("no-such-dir/out")}),
            "Unable to open output file for writing: No such file or directory\n");
}

// A graph beyond the ten million vertices that the search once refused: its one edge joins the
// first and the last vertex. Its per-vertex arrays take some hundred megabytes, so this runs in
// the plain build only.
TEST_F(RunSetUp, GraphsOfMoreThanTenMillionVerticesAreSearched) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "hundreds of megabytes of per-vertex arrays: plain build only";
#else
  // The vertices are numbered 0 to 10000000. With a largest degree of 1 the two-hop bound is 1 + 1
  // * 1 = 2, so the quasi-clique arrays start with 3 positions; the memory goes to arrays kept per
  // vertex, such as the marks.
  const std::string big = write_file("big", "10000001 1\n0 10000000\n");
  korvex::Run run;
  ASSERT_EQ(set_up_with(run, {big, "0.5", "0.5", write_file("q0", "1 0"), out}), std::nullopt);
  EXPECT_EQ(korvex::run_queries(run, nullptr), korvex::StopReason::none);
  // The file is closed before it is read back, so that no written line is still held in a buffer.
  run.commit.out.close();
  EXPECT_EQ(read_file(out), "0 10000000\n");
#endif
}

TEST(InfoText, HelpAndVersionOnlyAsTheSoleArgument) {
  // Taking a vector lets each case be a braced list, which then converts to the span that
  // info_text expects. The result owns its text, so it outlives the vector.
  const auto text = [](std::vector<const char*> argv) { return korvex::info_text(argv); };
  // The usage names the program as argv[0] gives it, here with the leading "./".
  EXPECT_EQ(text({"./korvex", "--help"}),
            "Usage:  ./korvex <input graph file> <gamma> <mu> <query vertex file> <output file> "
            "[<min clique size>]\n");
  EXPECT_EQ(text({"korvex", "--version"}), std::string("korvex ") + KORVEX_VERSION + "\n");
  EXPECT_EQ(text({"korvex"}), std::nullopt);
  // The option must match in full, and the next case shows that a further argument turns even a
  // correct option into no answer.
  EXPECT_EQ(text({"korvex", "--helpme"}), std::nullopt);
  EXPECT_EQ(text({"korvex", "--help", "x"}), std::nullopt);
}

// One position describes one vertex across the five parallel arrays, so an exchange that missed an
// array would pair a vertex with another's values. Every array holds values of its own, so a
// skipped or mixed-up one shows in the comparison.
TEST(QcSwap, ExchangesAPositionInAllFiveArrays) {
  korvex::Quasiclique qc;
  qc.v = {10, 11, 12, 13, 14};
  qc.gv = {0.0, 0.1, 0.2, 0.3, 0.4};
  qc.mv = {1.0, 1.1, 1.2, 1.3, 1.4};
  qc.dv = {2.0, 2.1, 2.2, 2.3, 2.4};
  qc.l = {0, 1, 2, 3, 4};
  // Exchanging a position with itself must leave it as it was.
  korvex::qc_swap(qc, 3, 3);
  EXPECT_EQ(qc.v, (std::vector<graph_enum_t>{10, 11, 12, 13, 14}));
  korvex::qc_swap(qc, 1, 4);
  EXPECT_EQ(qc.v, (std::vector<graph_enum_t>{10, 14, 12, 13, 11}));
  EXPECT_EQ(qc.gv, (std::vector<double>{0.0, 0.4, 0.2, 0.3, 0.1}));
  EXPECT_EQ(qc.mv, (std::vector<double>{1.0, 1.4, 1.2, 1.3, 1.1}));
  EXPECT_EQ(qc.dv, (std::vector<double>{2.0, 2.4, 2.2, 2.3, 2.1}));
  EXPECT_EQ(qc.l, (std::vector<korvex::local_t>{0, 4, 2, 3, 1}));
}

}  // namespace
