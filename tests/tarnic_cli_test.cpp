// End-to-end runs of the tarnic program: the usage, the exact messages and exit statuses, and a
// check of what korvex writes, before and after a line contained in another is planted in it.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/test_support.hpp"

namespace tarnic {
namespace {

using Result = test_support::ProgramRun;

// Runs program with the given arguments (each already quoted for the shell).
Result run(const std::string& program, const std::string& arguments) {
  return test_support::run_command("'" + program + "' " + arguments);
}

Result run_tarnic(const std::string& arguments) { return run(TARNIC_PROGRAM, arguments); }

std::string quoted(const std::string& word) { return "'" + word + "'"; }

TEST(TarnicProgram, WrongArgumentCountPrintsTheUsageOnStandardOutput) {
  for (const std::string arguments : {"", "a b", "a b c"}) {
    const Result r = run_tarnic(arguments);
    EXPECT_EQ(r.status, 1) << "arguments '" << arguments << "'";
    EXPECT_EQ(r.out, std::string("Usage:  ") + TARNIC_PROGRAM + " [clique file]\n")
        << "arguments '" << arguments << "'";
    EXPECT_EQ(r.err, "") << "arguments '" << arguments << "'";
  }
}

TEST(TarnicProgram, FailuresGoToStandardErrorWithStatusOne) {
  const std::string missing = test_support::temp_path("missing");
  Result r = run_tarnic(quoted(missing));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Unable to open clique file \"" + missing + "\": No such file or directory\n");

  // Line 2 lies in line 1, but the bad last line stops the check before anything is reported.
  const std::string bad = test_support::write_file("bad", "1 2\n1\n3 4 \n");
  r = run_tarnic(quoted(bad));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Line 3 of clique file \"" + bad + "\" ends with a blank\n");
}

TEST(TarnicProgram, ReportsOnStandardOutputWithStatusZero) {
  Result r = run_tarnic(quoted(test_support::write_file("empty", "")));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");

  r = run_tarnic(quoted(test_support::write_file("cliques", "3 1 2\n7 8\n2 3\n8 7\n")));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "Mu, gamma-quasi-clique #2 is a subset of #4\n"
            "Mu, gamma-quasi-clique #3 is a subset of #1\n"
            "Mu, gamma-quasi-clique #4 is a subset of #2\n");
  EXPECT_EQ(r.err, "");
}

// A graph of four overlapping dense groups on 24 vertices, with a few edges between them:
//
//   0 .. 6      group A
//         4 .. 10      group B (shares 4, 5, 6 with A)
//                9 .. 15      group C (shares 9, 10 with B)
//                      14 .. 20  group D (shares 14, 15 with C)
//
// Inside a group every pair is joined except those whose sum is a multiple of 7.
std::string overlapping_groups_graph() {
  std::set<std::pair<int, int>> edges;
  for (const auto& [first, last] : {std::pair{0, 6}, {4, 10}, {9, 15}, {14, 20}}) {
    for (int u = first; u <= last; ++u) {
      for (int v = u + 1; v <= last; ++v) {
        if ((u + v) % 7 != 0) {
          edges.insert({u, v});
        }
      }
    }
  }
  for (const auto& edge : {std::pair{2, 12}, {8, 17}, {1, 21}, {21, 22}, {22, 23}, {11, 23}}) {
    edges.insert(edge);
  }
  std::ostringstream text;
  text << 24 << ' ' << edges.size() << '\n';
  for (const auto& [u, v] : edges) {
    text << u << ' ' << v << '\n';
  }
  return text.str();
}

std::vector<std::vector<int>> parse_lines(const std::string& text) {
  std::vector<std::vector<int>> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::istringstream numbers(line);
    lines.emplace_back();
    for (int v = 0; numbers >> v;) {
      lines.back().push_back(v);
    }
  }
  return lines;
}

// A pipe and a FIFO are read once, into memory, and checked as the regular file is; lines on
// two threads too (the threaded pass reads the file again as well).
TEST(TarnicProgram, ReadsPipesAndFifosAsTheFile) {
  std::string lines = "0 1 2\n0 1\n3\n";
  for (int i = 0; i < 2000; ++i) {
    lines.append(std::to_string(i % 50)).append(" ").append(std::to_string(1000 + i));
    lines.append("\n");
  }
  const std::string file = test_support::write_file("cliques", lines + lines);
  const std::string fifo = test_support::temp_path("fifo");
  ASSERT_EQ(test_support::run_command("mkfifo " + quoted(fifo)).status, 0);
  for (const char* threads : {"1", "2"}) {
    const std::string options = std::string("--threads ") + threads + " ";
    const Result plain = run_tarnic(options + quoted(file));
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_NE(plain.out, "");
    const std::string tarnic = quoted(TARNIC_PROGRAM).append(" ").append(options);
    const Result piped =
        test_support::run_command("sh -c \"cat " + quoted(file) + " | " + tarnic + "/dev/stdin\"");
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.out, plain.out) << "a pipe on " << threads << " threads";
    const Result from_fifo = test_support::run_command(
        "sh -c \"cat " + quoted(file) + " >" + quoted(fifo) + " & " + tarnic + quoted(fifo) + "\"");
    EXPECT_EQ(from_fifo.status, 0) << from_fifo.err;
    EXPECT_EQ(from_fifo.out, plain.out) << "a FIFO on " << threads << " threads";
  }
  std::remove(fifo.c_str());
}

TEST(TarnicProgram, ChecksTheOutputOfKorvex) {
  const std::string graph = test_support::write_file("graph", overlapping_groups_graph());
  const std::string queries = test_support::write_file("queries", "5\n0 5 10 15 20\n");
  const std::string out = test_support::temp_path("korvex_out");
  const Result korvex =
      run(KORVEX_PROGRAM, quoted(graph) + " 0.6 0.2 " + quoted(queries) + " " + quoted(out) + " 3");
  ASSERT_EQ(korvex.status, 0) << korvex.err;
  const std::string written = test_support::read_file(out);
  const std::vector<std::vector<int>> lines = parse_lines(written);
  ASSERT_GE(lines.size(), 5U) << written;

  // What korvex writes is maximal: no line lies in another.
  Result r = run_tarnic(quoted(out));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");

  // Plant, as a last line, the longest line without its first vertex; it lies in that line and
  // perhaps in an earlier one, and the report names the lowest-numbered of them.
  const auto longest = std::max_element(
      lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.size() < b.size(); });
  ASSERT_GE(longest->size(), 2U);
  const std::vector<int> planted(longest->begin() + 1, longest->end());
  std::string planted_line;
  for (const int v : planted) {
    if (!planted_line.empty()) {
      planted_line += ' ';
    }
    planted_line += std::to_string(v);
  }
  std::size_t container = 0;
  while (!std::all_of(planted.begin(), planted.end(), [&](int v) {
    return std::find(lines[container].begin(), lines[container].end(), v) != lines[container].end();
  })) {
    ++container;
  }
  const std::string with_subset =
      test_support::write_file("planted", written + planted_line + "\n");
  r = run_tarnic(quoted(with_subset));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "Mu, gamma-quasi-clique #" + std::to_string(lines.size() + 1) +
                       " is a subset of #" + std::to_string(container + 1) + "\n");
  EXPECT_EQ(r.err, "");
}

// Every output format of korvex's named command line, from a file and from standard input: the
// report on each is the report on the numbers output, before and after the first line is copied
// to the end (then contained in line 1, and line 1 in it).
TEST(TarnicProgram, ReadsEveryOutputFormatOfKorvex) {
  const std::string graph = test_support::write_file(
      "edges",
      "% a labelled graph\nRPB2 RPB3\nRPB3 RPO21\nRPO21 RPB2\nRPB2 RPB11\nRPB11 RPB3\n"
      "SRB4 MED6\nMED6 MED8\nMED8 SRB4\nSRB4 RPB3\n");
  const std::string duplicate =
      "Mu, gamma-quasi-clique #1 is a subset of #LAST\nMu, gamma-quasi-clique #LAST is a subset of "
      "#1\n";
  for (const std::string format : {"numbers", "labels", "tsv", "jsonl"}) {
    const std::string out = test_support::temp_path("out." + format);
    const Result korvex = run(KORVEX_PROGRAM, "--all -g 0.6 --quiet --format " + format + " -o " +
                                                  quoted(out) + " " + quoted(graph));
    ASSERT_EQ(korvex.status, 0) << korvex.err;
    const std::string written = test_support::read_file(out);
    for (const std::string& how :
         {quoted(out), "- < " + quoted(out), "--format " + format + " " + quoted(out)}) {
      const Result r = run_tarnic(how);
      EXPECT_EQ(r.status, 0) << format << ": " << how << r.err;
      EXPECT_EQ(r.out, "") << format << ": " << how;
    }
    // The first group again at the end.
    const std::size_t header = format == "tsv" ? written.find('\n') + 1 : 0;
    const std::string first = written.substr(header, written.find('\n', header) + 1 - header);
    const std::string again = test_support::write_file("again." + format, written + first);
    const auto groups = static_cast<std::size_t>(std::count(written.begin(), written.end(), '\n')) +
                        (format == "tsv" ? 0 : 1);
    std::string expected = duplicate;
    for (std::size_t at; (at = expected.find("LAST")) != std::string::npos;) {
      expected.replace(at, 4, std::to_string(groups));
    }
    for (const std::string& how : {quoted(again), "- < " + quoted(again)}) {
      const Result r = run_tarnic(how);
      EXPECT_EQ(r.status, 0) << format << ": " << how << r.err;
      EXPECT_EQ(r.out, expected) << format << ": " << how;
    }
  }
  const Result wrong = run_tarnic("--format jsonl " + quoted(graph));
  EXPECT_EQ(wrong.status, 1);
  EXPECT_EQ(wrong.err, "Line 1 of clique file \"" + graph +
                           "\" is no JSON line of korvex: "
                           "{\"group\":...,\"size\":...,\"members\":[...]}\n");
  EXPECT_EQ(run_tarnic("--format csv " + quoted(graph)).err,
            "--format must be auto, numbers, labels, tsv or jsonl, not \"csv\"\n");
}

}  // namespace
}  // namespace tarnic
