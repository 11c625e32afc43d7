// Tests of the set-up of a korvex run from the classic positional command line: the argument
// count, the parameter checks and their order, the query vertex file, the tolerances, the
// allocations; and the --threads and --engine fast words of the positional forms.
#include "cli/positional.hpp"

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
  // positional_request counts the program name, so the five arguments of a complete command line
  // make six entries here. The pointers borrow from args, which outlives the call.
  std::vector<const char*> argv = {"korvex"};
  for (const std::string& a : args) {
    argv.push_back(a.c_str());
  }
  // create_output keeps its default of true, so a successful call also creates the output file, as
  // process 0 does.
  try {
    cli::set_up(run, argv);
  } catch (const common::Failure& f) {
    EXPECT_EQ(f.status(), 1) << f.message();
    return f.message();
  }
  return std::nullopt;
}

std::optional<std::string> set_up_with(const std::vector<std::string>& args) {
  // For tests that look at the message alone; the run is gone when this returns.
  korvex::Run run;
  return set_up_with(run, args);
}

// Googletest builds a new fixture for each test, so the inputs are written afresh every time. The
// graph and the query file are valid (one query, vertex 0), which lets a test spoil one argument
// and know what caused the failure. out is only a path.
class RunSetUp : public testing::Test {
 protected:
  std::string graph = write_file("graph", small_graph);
  std::string queries = write_file("queries", "1 0\n");
  std::string out = temp_path("out");
};

TEST_F(RunSetUp, WrongArgumentCountGivesTheUsageAfterTheClockStarted) {
  const std::string usage =
      "Usage:  korvex <input graph file> <gamma> <mu> <query vertex file> <output file> [<min "
      "clique size>]\n";
  // With the name in front, these calls pass 1, 5 and 8 entries, on both sides of the 6 or 7 that
  // are accepted.
  EXPECT_EQ(set_up_with({}), usage);
  EXPECT_EQ(set_up_with({graph, "0.5", "0.5", queries}), usage);
  korvex::Run run;
  EXPECT_EQ(set_up_with(run, {graph, "0.5", "0.5", queries, out, "1", "extra"}), usage);
  // set_up switches the clock before it reads the arguments, so even a usage failure leaves
  // inittime as the current clock.
  EXPECT_EQ(run.commit.clock.currclock, &run.commit.clock.inittime);
  EXPECT_FALSE(run.G) << "nothing is loaded before the count is checked";
}

// gamma in [0.5, 1] and mu in (0, 1], each read from the numeric prefix of its text; the
// optional minimum size is taken as given.
TEST_F(RunSetUp, ParameterChecks) {
  const std::string gamma_message = "Gamma must be between 0.5 and 1\n";
  const std::string mu_message = "Mu must be a positive real less than or equal to 1\n";
  // The failure is the whole expected message, or none when set_up must succeed. min_qc_size is
  // compared on the refused rows too.
  struct Case {
    std::string gamma, mu;
    std::optional<std::string> min_size;
    std::optional<std::string> failure;
    int min_qc_size;
  };
  // Numbers are read by prefix: "0.75abc" gives 0.75, "7 apples" gives 7, and text with no leading
  // number gives 0. So "x" is a valid size of 0, while "abc" fails as a gamma below 0.5 and as a
  // mu that is not positive. 99999999999 is clamped to INT_MAX. "nan" parses as a real NaN, for
  // which every ordered comparison is false, so the range checks have to be phrased to refuse it.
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
    // Leaving the size out is a case of its own: positional_request then supplies 1, whereas an
    // unreadable size gives 0.
    if (c.min_size) {
      args.push_back(*c.min_size);
    }
    // A new run for each row, so that no size or parameter carries over from the row before.
    korvex::Run run;
    EXPECT_EQ(set_up_with(run, args), c.failure) << "gamma '" << c.gamma << "', mu '" << c.mu
                                                 << "', size '" << c.min_size.value_or("") << "'";
    EXPECT_EQ(run.input.min_qc_size, c.min_qc_size) << "size '" << c.min_size.value_or("") << "'";
  }
}

TEST_F(RunSetUp, GraphIsLoadedBeforeTheParametersAndTheOutputIsCreatedAfter) {
  // A file left at this path earlier would make the existence check at the end meaningless.
  std::filesystem::remove(out);
  // Gamma is bad here as well, so the message shows which check came first. Only a difference from
  // gamma's message is required, which leaves the wording of the graph reader free.
  const std::optional<std::string> missing_graph =
      set_up_with({temp_path("no-such-graph"), "0.2", "0.5", queries, out});
  ASSERT_TRUE(missing_graph);
  EXPECT_NE(*missing_graph, "Gamma must be between 0.5 and 1\n");

  // The whole graph is read first: a fault in its last record comes before gamma's.
  const std::optional<std::string> short_graph =
      set_up_with({write_file("short-graph", "4 4\n0 1\n0 2\n1 2\n"), "0.2", "0.5", queries, out});
  ASSERT_TRUE(short_graph);
  EXPECT_NE(*short_graph, "Gamma must be between 0.5 and 1\n");

  // With a sound graph the same gamma is what gets reported, which proves that the two messages
  // above came from the graph.
  EXPECT_EQ(set_up_with({graph, "0.2", "0.5", queries, out}), "Gamma must be between 0.5 and 1\n");
  // set_up opens the output as its last step, so a refused parameter must not leave even an empty
  // file.
  EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(RunSetUp, AllocatesTheSearchStateAndTheIndexAndMarksTheQueries) {
  korvex::Run run;
  // The file reads as a count of 3 followed by the vertices 2, 0 and 2; vertex 2 is repeated on
  // purpose.
  ASSERT_EQ(set_up_with(run, {graph, "0.5", "0.5", write_file("q3", "3 2 0 2"), out}),
            std::nullopt);
  // Room for the largest region a seed can have, here the whole graph, and one more.
  const std::size_t positions = 5;
  EXPECT_EQ(run.search.qc.v.size(), positions);
  EXPECT_EQ(run.search.qc.gv.size(), positions);
  EXPECT_EQ(run.search.qc.mv.size(), positions);
  EXPECT_EQ(run.search.qc.dv.size(), positions);
  // The index is sized by the graph's 4 vertices, without the extra position that the search
  // arrays have, and starts with no sets.
  EXPECT_EQ(run.commit.index.vertex_limit, 4);
  EXPECT_EQ(containment::num_sets(run.commit.index), 0);
  // The list keeps the order of the file and its duplicate, while the marks checked next hold a
  // single entry per vertex.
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

TEST_F(RunSetUp, TolerancesFromGammaAndMu) {
  // The rows agree with x = 1 - gamma - mu: for 0.5 and 0.25 it is 0.25, for 0.75 and 0.5 it is
  // -0.25. A positive x is expected in the preparation and removal tolerances, the size of a
  // negative one in the add tolerances, and the other group is 0. All these values are exact in
  // binary, so comparing with EXPECT_EQ is sound.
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
  // The first number is the count, and reading stops once that many vertices are taken, so
  // trailing text is ignored. A plus sign is accepted, a minus sign is not. 4294967296 is 2^32,
  // one more than 32 unsigned bits hold, and is refused as a number; 4294967295 still fits and is
  // refused as a vertex instead. Messages number the query vertices from 1.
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
      EXPECT_EQ(failure, "Query vertex file \"" + path + "\"" + *c.failure)
          << "content '" << c.content << "'";
      // After a refusal the marks may not have been allocated, so they must not be indexed.
      continue;
    }
    EXPECT_EQ(failure, std::nullopt) << "content '" << c.content << "'";
    EXPECT_EQ(run.query, c.query) << "content '" << c.content << "'";
    for (graph_enum_t u = 0; u < 4; ++u) {
      // A vertex listed twice, as 0 is in "0 0 2", has the same mark of 2 as one listed once.
      const bool listed = std::find(c.query.begin(), c.query.end(), u) != c.query.end();
      EXPECT_EQ(run.search.marks[static_cast<std::size_t>(u)], listed ? 2 : 0)
          << "content '" << c.content << "', vertex " << u;
    }
  }
}

TEST_F(RunSetUp, LongTokenIsShortenedInTheMessage) {
  // The token is 101 characters long and its final x makes it invalid; the message keeps the first
  // 40 characters and adds three dots.
  const std::string path = write_file("long-token", "1 " + std::string(100, '7') + "x");
  EXPECT_EQ(set_up_with({graph, "0.5", "0.5", path, out}),
            "Query vertex file \"" + path + "\": query vertex 1 is \"" + std::string(40, '7') +
                "...\", which is not an unsigned number\n");
}

// The query vertex file is opened before the output file is created or truncated.
TEST_F(RunSetUp, UnopenableFilesAndAnEarlierResult) {
  // This existing file is passed as the output path, so any early truncation would show in its
  // content.
  const std::string earlier = write_file("earlier-result", "0 1\n");
  EXPECT_EQ(set_up_with({graph, "0.5", "0.5", temp_path("no-such-queries"), earlier}),
            "Unable to open query vertex file: No such file or directory\n");
  EXPECT_EQ(read_file(earlier), "0 1\n");
  // The directory is missing, so creating the file must fail although every input is good.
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
  // 10000001 vertices are numbered from 0 to 10000000, so the edge reaches the last valid number.
  // The query is vertex 0, and the only group expected is that pair.
  const std::string big = write_file("big", "10000001 1\n0 10000000\n");
  korvex::Run run;
  ASSERT_EQ(set_up_with(run, {big, "0.5", "0.5", write_file("q0", "1 0"), out}), std::nullopt);
  EXPECT_EQ(korvex::run_queries(run, nullptr), korvex::StopReason::none);
  // Closed first, so that the file is complete when it is read back.
  run.commit.out.close();
  EXPECT_EQ(read_file(out), "0 10000000\n");
#endif
}

TEST(InfoText, HelpAndVersionOnlyAsTheSoleArgument) {
  // The vector gives the braced lists a type and keeps the words alive while info_text looks at
  // them through a span.
  const auto text = [](std::vector<const char*> argv) { return cli::info_text(argv); };
  EXPECT_EQ(text({"./korvex", "--help"}),
            "Usage:  ./korvex <input graph file> <gamma> <mu> <query vertex file> <output file> "
            "[<min clique size>]\n");
  EXPECT_EQ(text({"korvex", "--version"}), std::string("korvex ") + KORVEX_VERSION + "\n");
  EXPECT_EQ(text({"korvex"}), std::nullopt);
  // The option must match as a whole word, and argv must have exactly two entries, so the next
  // case fails on its count alone.
  EXPECT_EQ(text({"korvex", "--helpme"}), std::nullopt);
  EXPECT_EQ(text({"korvex", "--help", "x"}), std::nullopt);
}

// --threads N is taken right after the program or after --engine NAME, and --engine fast
// selects the fast form; the other words stay in order.
TEST(PositionalCommand, TakesThreadsAndTheFastEngine) {
  struct Case {
    std::vector<const char*> argv;
    run::Form form;
    int threads;
    std::vector<std::string> args;
  };
  // --threads is removed before --engine fast is looked for, so both orders end with the same
  // arguments: in the fifth row, taking out "--threads 2" moves --engine to position 1. In the
  // last row position 1 holds "g", so the later --threads stays as an ordinary argument and the
  // count remains 0, meaning not given.
  const Case cases[] = {
      {{"korvex", "g", "0.5"}, run::Form::classic_positional, 0, {"korvex", "g", "0.5"}},
      {{"korvex", "--threads", "3", "g"}, run::Form::classic_positional, 3, {"korvex", "g"}},
      {{"korvex", "--threads=2", "g"}, run::Form::classic_positional, 2, {"korvex", "g"}},
      {{"korvex", "--engine", "fast", "--threads", "4", "g"},
       run::Form::fast_positional,
       4,
       {"korvex", "g"}},
      {{"korvex", "--threads", "2", "--engine", "fast", "g"},
       run::Form::fast_positional,
       2,
       {"korvex", "g"}},
      {{"korvex", "g", "--threads", "2"},
       run::Form::classic_positional,
       0,
       {"korvex", "g", "--threads", "2"}},
  };
  for (const Case& c : cases) {
    const cli::PositionalCommand command = cli::parse_positional(c.argv);
    EXPECT_EQ(command.form, c.form) << c.argv.size() << " words, " << c.argv[1];
    EXPECT_EQ(command.threads, c.threads) << c.argv[1];
    // Converted to strings because comparing the pointers would compare addresses, not text.
    EXPECT_EQ(std::vector<std::string>(command.args.begin(), command.args.end()), c.args)
        << c.argv[1];
  }
  // Refused in turn because 0 is below 1, because a missing value is read as empty text, and
  // because "1x" has a character left after the number.
  for (const std::vector<const char*>& argv :
       {std::vector<const char*>{"korvex", "--threads", "0", "g"},
        {"korvex", "--threads"},
        {"korvex", "--threads=1x", "g"}}) {
    EXPECT_THROW((void)cli::parse_positional(argv), common::Failure) << argv.back();
  }
}

}  // namespace
