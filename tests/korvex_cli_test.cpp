// End-to-end runs of the korvex program: the exact messages on the two streams, the exit
// status, and what happens to the output file.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "testing/test_support.hpp"

namespace {

using test_support::read_file;
using test_support::temp_path;
using test_support::write_file;

// Runs korvex with the given arguments (each passed as one word) through the shell.
test_support::ProgramRun run_korvex(const std::string& arguments) {
  return test_support::run_command(std::string("'") + KORVEX_PROGRAM + "' " + arguments);
}

std::string quoted(const std::string& word) { return "'" + word + "'"; }

const std::string usage_tail =
    " <input graph file> <gamma> <mu> <query vertex file> <output file> [<min clique size>]\n";

// The classic usage line (with the path the program was run by, as the classic form has it),
// then on a line of its own the hint to the named options, which names the program.
TEST(KorvexProgram, WrongArgumentCountPrintsTheUsageOnStandardError) {
  for (const std::string arguments : {"a b", "a b c d", "a b c d e f g", "a b c d e -3 x"}) {
    const test_support::ProgramRun r = run_korvex(arguments);
    EXPECT_EQ(r.status, 1) << "arguments '" << arguments << "'";
    EXPECT_EQ(r.out, "") << "arguments '" << arguments << "'";
    EXPECT_EQ(r.err, std::string("Usage:  ") + KORVEX_PROGRAM + usage_tail +
                         "Run 'korvex --help' for the named options (korvex [options] GRAPH).\n")
        << "arguments '" << arguments << "'";
  }
}

// A bare korvex gets the named form's usage; korvex and one file the named form's message.
TEST(KorvexProgram, BareOrOneFileGetsTheNamedForm) {
  const test_support::ProgramRun bare = run_korvex("");
  EXPECT_EQ(bare.status, 1);
  EXPECT_EQ(bare.err,
            "Usage: korvex [OPTIONS] GRAPH\n"
            "  for example: korvex --gamma 0.9 --mu 0.01 --min-size 5 --query NAME network.tsv\n"
            "Run 'korvex --help' for every option.\n");
  const test_support::ProgramRun one = run_korvex("graph.txt");
  EXPECT_EQ(one.status, 1);
  EXPECT_EQ(one.err.rfind("--gamma is required", 0), 0U) << one.err;
}

TEST(KorvexProgram, HelpAndVersionGoToStandardOutput) {
  const test_support::ProgramRun help = run_korvex("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: korvex [OPTIONS] GRAPH\n"), std::string::npos);
  EXPECT_EQ(help.err, "");
  const test_support::ProgramRun version = run_korvex("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("korvex ") + KORVEX_VERSION + "\n");
  EXPECT_EQ(version.err, "");
}

TEST(KorvexProgram, ParameterAndFileFailures) {
  const std::string graph = write_file("graph", "4 4\n0 1\n0 2\n1 2\n2 3\n");
  const std::string queries = write_file("queries", "1 0\n");
  const std::string out = temp_path("out");
  const std::string earlier = write_file("earlier", "0 1\n0 2\n");
  struct Case {
    std::string arguments;
    std::string err;
  };
  const Case cases[] = {
      {quoted(graph) + " 0.49 0.5 " + quoted(queries) + " " + quoted(out),
       "Gamma must be between 0.5 and 1\n"},
      {quoted(graph) + " 0.5 nan " + quoted(queries) + " " + quoted(out),
       "Mu must be a positive real less than or equal to 1\n"},
      {quoted(graph) + " 0.5 0.5 " + quoted(write_file("bad-queries", "2 0 9")) + " " + quoted(out),
       "Query vertex file \"" + temp_path("bad-queries") +
           "\": query vertex 2 is 9, which is not a vertex of the graph (it has 4 vertices, "
           "numbered from 0)\n"},
      {quoted(graph) + " 0.5 0.5 " + quoted(temp_path("no-queries")) + " " + quoted(earlier),
       "Unable to open query vertex file: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(out);
    const test_support::ProgramRun r = run_korvex(c.arguments);
    EXPECT_EQ(r.status, 1) << c.arguments;
    EXPECT_EQ(r.out, "") << c.arguments;
    EXPECT_EQ(r.err, c.err) << c.arguments;
  }
  EXPECT_EQ(read_file(earlier), "0 1\n0 2\n") << "a missing query file keeps an earlier result";
}

// A record naming no vertex is skipped with a line on standard error, as it is read, by every
// form of the program; the run goes on and succeeds.
TEST(KorvexProgram, SkippedRecordsAreReportedOnStandardError) {
  const std::string graph = quoted(write_file("bad-records", "4 5\n0 1\n0 9\n1 2\n-3 2\n0 2\n"));
  const std::string queries = quoted(write_file("bad-records-queries", "0\n"));
  const std::string out = quoted(temp_path("bad-records-out"));
  const std::string forms[] = {
      graph + " 0.5 0.5 " + queries + " " + out,
      "--engine fast " + graph + " 0.5 0.5 " + queries + " " + out,
      "--input-format numbered -g 0.5 -m 0.5 -q 0 -o " + out + " " + graph,
  };
  for (const std::string& arguments : forms) {
    const test_support::ProgramRun r = run_korvex(arguments);
    EXPECT_EQ(r.status, 0) << arguments;
    EXPECT_EQ(r.err, "Edge 2 has bad vertex 9\nEdge 4 has bad vertex -3\n") << arguments;
  }
}

}  // namespace
