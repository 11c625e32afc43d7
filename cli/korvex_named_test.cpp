// End-to-end runs of korvex's named command line: each output format against the numbered
// output of the same run, queries by name, statuses and messages, and the two tasks that used
// to need a page of shell steps (a biologist's TSV of gene names, a network scientist's SNAP
// edge list), each in one command and checked against the classic command line.
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_support.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::temp_path;
using test_support::write_file;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif

test_support::ProgramRun korvex(const std::string& arguments) {
  return test_support::run_command(std::string("'") + KORVEX_PROGRAM + "' " + arguments);
}

std::string quoted(const std::string& word) { return "'" + word + "'"; }

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> words_of(const std::string& line, char separator = ' ') {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string word; std::getline(in, word, separator);) {
    words.push_back(word);
  }
  return words;
}

// The bundled example's network as a biologist has it: tab-separated gene names under a header
// line, no weight column.
std::string bundled_network_as_tsv() {
  std::istringstream in(read_file(std::string(KORVEX_SOURCE_DIR) +
                                  "/examples/yeast-collins2007/edges_weighted.txt"));
  std::string tsv = "gene_a\tgene_b\n";
  for (std::string a, b, weight; in >> a >> b >> weight;) {
    tsv += a + "\t" + b + "\n";
  }
  return tsv;
}

// 0 --- 1 --- 4
//  \   / \   /
//    2 --- 3          names: the numbers spelt out
const char* const small_edges =
    "% a small network\nzero one\none two\ntwo zero\none three\ntwo three\none four\nthree four\n";

TEST(NamedRun, EveryFormatHoldsTheSetsOfTheNumberedOutput) {
  const std::string graph = write_file("edges", small_edges);
  const std::string common = " -g 0.5 -m 0.5 -q one -q four --quiet " + quoted(graph);
  const test_support::ProgramRun numbers = korvex("--format numbers" + common);
  ASSERT_EQ(numbers.status, 0) << numbers.err;
  const std::vector<std::string> names = {"zero", "one", "two", "three", "four"};
  // Every format, line by line, maps back to the numbered line.
  std::vector<std::vector<std::string>> expected;
  for (const std::string& line : lines_of(numbers.out)) {
    std::vector<std::string> members;
    for (const std::string& number : words_of(line)) {
      members.push_back(names.at(std::stoul(number)));
    }
    expected.push_back(members);
  }
  ASSERT_FALSE(expected.empty());

  const test_support::ProgramRun labels = korvex("--format labels" + common);
  std::vector<std::vector<std::string>> got;
  for (const std::string& line : lines_of(labels.out)) {
    got.push_back(words_of(line));
  }
  EXPECT_EQ(got, expected);

  const test_support::ProgramRun tsv = korvex("--format tsv" + common);
  const std::vector<std::string> rows = lines_of(tsv.out);
  ASSERT_EQ(rows.size(), expected.size() + 1);
  EXPECT_EQ(rows[0], "size\tdensity\tmembers");
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const std::vector<std::string> columns = words_of(rows[i + 1], '\t');
    ASSERT_EQ(columns.size(), 3U) << rows[i + 1];
    EXPECT_EQ(columns[0], std::to_string(expected[i].size()));
    EXPECT_EQ(words_of(columns[2]), expected[i]);
  }

  const test_support::ProgramRun jsonl = korvex("--format jsonl" + common);
  const std::vector<std::string> objects = lines_of(jsonl.out);
  ASSERT_EQ(objects.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    std::string members;
    for (const std::string& name : expected[i]) {
      members += (members.empty() ? "\"" : ",\"") + name + "\"";
    }
    EXPECT_EQ(objects[i].substr(0, objects[i].find(",\"density\"")),
              "{\"size\":" + std::to_string(expected[i].size()));
    EXPECT_NE(objects[i].find(",\"members\":[" + members + "]}"), std::string::npos)
        << objects[i];
  }
}

TEST(NamedRun, StatusesAndMessages) {
  const std::string graph = write_file("edges", small_edges);
  const std::string earlier = write_file("earlier", "kept\n");
  struct Case {
    std::string arguments;
    int status;
    std::string err;  // the whole of standard error
  };
  const Case cases[] = {
      {"-g 0.5 -m 0.5 -q onee -o " + quoted(earlier) + " " + quoted(graph), 1,
       "Query \"onee\" (--query) is not a vertex name of graph \"" + graph +
           "\"; the closest names are \"one\"\n"},
      {"-g 0.5 -m 0.5 --min-size 8abc -q one " + quoted(graph), 1,
       "--min-size must be a positive whole number, not \"8abc\"\n"},
      {"-g 0.5 -m 0.5 -q one -o " + quoted(graph) + " " + quoted(graph), 1,
       "Output file \"" + graph + "\" is the same file as the graph file \"" + graph + "\"\n"},
      {"-g 0.5 -m 0.5 -q one --engine fast " + quoted(graph), 1,
       "--engine fast: the fast search is not part of this build yet; use --engine classic (the "
       "default)\n"},
      {"-g 0.5 -m 0.5 -q one " + quoted(temp_path("absent")), 1,
       "Unable to open \"" + temp_path("absent") + "\": No such file or directory\n"},
  };
  for (const Case& c : cases) {
    const test_support::ProgramRun r = korvex(c.arguments);
    EXPECT_EQ(r.status, c.status) << c.arguments;
    EXPECT_EQ(r.err, c.err) << c.arguments;
    EXPECT_EQ(r.out, "") << c.arguments;
  }
  EXPECT_EQ(read_file(earlier), "kept\n") << "a refused run leaves an earlier output alone";
  EXPECT_EQ(read_file(graph), small_edges);

  // The shell's own redirection of the run's standard output comes last, so the one to the full
  // device is made inside a shell of its own.
  const test_support::ProgramRun help = test_support::run_command(
      std::string("sh -c \"'") + KORVEX_PROGRAM + "' --help >/dev/full\"");
  EXPECT_EQ(help.status, 1);
  EXPECT_EQ(help.err, "Error writing standard output: No space left on device\n");
}

TEST(NamedRun, HumanSummaryAndClassicStats) {
  const std::string graph = write_file("edges", small_edges);
  const std::string out = temp_path("out");
  const test_support::ProgramRun human =
      korvex("-g 0.5 -m 0.5 -q one -o " + quoted(out) + " " + quoted(graph));
  ASSERT_EQ(human.status, 0) << human.err;
  EXPECT_EQ(human.out.rfind("korvex:   ", 0), 0U) << human.out;
  for (const char* part : {" written to ", " s, peak memory ", " MB\n", "Input:    ", "edge list",
                           "5 vertices, 7 edges", "gamma 0.5, mu 0.5, min size 1",
                           "at most q / 0.5 members", "Pruning rules:\n",
                           "(degree bound):", "branches ended"}) {
    EXPECT_NE(human.out.find(part), std::string::npos) << part << "\n" << human.out;
  }
  const test_support::ProgramRun stats =
      korvex("-g 0.5 -m 0.5 -q one --stats -o " + quoted(out) + " " + quoted(graph));
  EXPECT_EQ(stats.out.rfind(std::to_string(lines_of(read_file(out)).size()) +
                                " mu, gamma-quasi-cliques discovered!\n\nFunction summary\n",
                            0),
            0U)
      << stats.out;
  const test_support::ProgramRun quiet = korvex("-g 0.5 -m 0.5 -q one --quiet " + quoted(graph));
  EXPECT_EQ(quiet.err, "");
  EXPECT_EQ(quiet.out, read_file(out)) << "the groups go to standard output, nothing else";
}

// The biologist: a TSV of gene names with a header line and no weights, three query proteins
// by name, the groups with their names. Checked against the classic command line on the numbered
// graph that ranlo and awk used to make, with the names joined back.
TEST(NamedRun, BiologistsTaskInOneCommand) {
  const std::string tsv = write_file("network.tsv", bundled_network_as_tsv());
  const std::string groups = temp_path("groups.txt");
  const test_support::ProgramRun r =
      korvex("--gamma 0.9 --mu 0.04 --min-size 5 --query YDL140C --query YFR004W --query "
             "YER022W -o " +
             quoted(groups) + " " + quoted(tsv));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("its first line was read as a header: gene_a\tgene_b"), std::string::npos)
      << r.out;

  // The classic way: numbers in order of first appearance, a count-first query file.
  std::map<std::string, int> number;
  std::vector<std::string> name;
  std::string numbered;
  int edges = 0;
  for (const std::string& line : lines_of(read_file(tsv))) {
    const std::vector<std::string> ends = words_of(line, '\t');
    if (ends[0] == "gene_a") {
      continue;
    }
    for (const std::string& end : ends) {
      if (number.emplace(end, static_cast<int>(name.size())).second) {
        name.push_back(end);
      }
    }
    numbered += std::to_string(number[ends[0]]) + " " + std::to_string(number[ends[1]]) + "\n";
    ++edges;
  }
  const std::string graph =
      write_file("graph.txt", std::to_string(name.size()) + " " + std::to_string(edges) + "\n" +
                                  numbered);
  const std::string queries =
      write_file("queries.txt", "3\n" + std::to_string(number["YDL140C"]) + " " +
                                    std::to_string(number["YFR004W"]) + " " +
                                    std::to_string(number["YER022W"]) + "\n");
  const std::string classic_out = temp_path("classic.txt");
  ASSERT_EQ(korvex(quoted(graph) + " 0.9 0.04 " + quoted(queries) + " " + quoted(classic_out) +
                   " 5")
                .status,
            0);
  std::string joined;
  for (const std::string& line : lines_of(read_file(classic_out))) {
    std::string named_line;
    for (const std::string& v : words_of(line)) {
      named_line += (named_line.empty() ? "" : " ") + name.at(std::stoul(v));
    }
    joined += named_line + "\n";
  }
  EXPECT_FALSE(joined.empty());
  EXPECT_EQ(read_file(groups), joined);
}

// The network scientist: a SNAP edge list (# comments, tabs, ids not contiguous, every edge in
// both directions), every vertex a query vertex; --format numbers against the classic command
// line on the shared numbered graph, byte for byte.
TEST(NamedRun, NetworkScientistsTaskInOneCommand) {
  const fs::path data = fs::path(KORVEX_SOURCE_DIR) / ".." / "shared" / "data";
  if (!fs::exists(data)) {
    GTEST_SKIP() << "the shared data folder " << data << " is absent";
  }
  if (sanitized) {
    GTEST_SKIP() << "a real graph: run in the Release build only";
  }
  const fs::path folder = data / "snap-ca-GrQc";
  std::string snap = "# Undirected graph: ca-GrQc.txt\n# FromNodeId\tToNodeId\n";
  std::istringstream in(read_file((folder / "edges.txt").string()));
  for (std::string a, b; in >> a >> b;) {
    snap += a + "\t" + b + "\n" + b + "\t" + a + "\n";
  }
  const std::string edges = write_file("ca-GrQc.txt", snap);
  const std::string named_out = temp_path("named.txt");
  const test_support::ProgramRun r = korvex("--all -g 0.9 --min-size 10 --format numbers -o " +
                                            quoted(named_out) + " " + quoted(edges));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("repeated edges (also reversed)"), std::string::npos) << r.out;

  std::string all = "5241\n";
  for (int v = 0; v < 5241; ++v) {
    all += std::to_string(v) + "\n";
  }
  const std::string queries = write_file("all.txt", all);
  const std::string classic_out = temp_path("classic.txt");
  ASSERT_EQ(korvex(quoted((folder / "graph.txt").string()) + " 0.9 0.5 " + quoted(queries) + " " +
                   quoted(classic_out) + " 10")
                .status,
            0);
  const std::string classic = read_file(classic_out);
  EXPECT_EQ(lines_of(classic).size(), 1665U);
  EXPECT_EQ(read_file(named_out), classic);

  // The same graph by its own ids, the labels the user knows.
  const test_support::ProgramRun labels =
      korvex("--all -g 0.9 --min-size 10 --quiet " + quoted(edges));
  const std::vector<std::string> first = words_of(lines_of(labels.out).at(0));
  std::map<std::string, std::string> label_of;
  std::istringstream key(read_file((folder / "labels.txt").string()));
  for (std::string number, label; key >> number >> label;) {
    label_of[number] = label;
  }
  const std::vector<std::string> numbered_first = words_of(lines_of(classic).at(0));
  ASSERT_EQ(first.size(), numbered_first.size());
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i], label_of[numbered_first[i]]);
  }
}

}  // namespace
