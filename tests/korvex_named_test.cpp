// End-to-end runs of korvex's named command line: each output format against the numbered
// output of the same run, queries by name, statuses and messages, and the two tasks that used
// to need a page of shell steps (a biologist's TSV of gene names, a network scientist's SNAP
// edge list), each in one command and checked against the classic command line.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "testing/test_support.hpp"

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
  std::istringstream in(
      read_file(std::string(KORVEX_SOURCE_DIR) + "/examples/yeast-collins2007/edges_weighted.txt"));
  std::string tsv = "gene_a\tgene_b\n";
  for (std::string a, b, weight; in >> a >> b >> weight;) {
    tsv.append(a).append("\t").append(b).append("\n");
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
  EXPECT_EQ(rows[0], "group\tsize\tdensity\tquery\tmembers");
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const std::vector<std::string> columns = words_of(rows[i + 1], '\t');
    ASSERT_EQ(columns.size(), 5U) << rows[i + 1];
    EXPECT_EQ(columns[0], std::to_string(i + 1));
    EXPECT_EQ(columns[1], std::to_string(expected[i].size()));
    std::vector<std::string> queried;
    std::copy_if(expected[i].begin(), expected[i].end(), std::back_inserter(queried),
                 [](const std::string& name) { return name == "one" || name == "four"; });
    EXPECT_EQ(words_of(columns[3]), queried) << rows[i + 1];
    EXPECT_EQ(words_of(columns[4]), expected[i]);
  }

  const test_support::ProgramRun jsonl = korvex("--format jsonl" + common);
  const std::vector<std::string> objects = lines_of(jsonl.out);
  ASSERT_EQ(objects.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    std::string members;
    for (const std::string& name : expected[i]) {
      members += (members.empty() ? "\"" : ",\"") + name + "\"";
    }
    EXPECT_EQ(
        objects[i].substr(0, objects[i].find(",\"density\"")),
        "{\"group\":" + std::to_string(i + 1) + ",\"size\":" + std::to_string(expected[i].size()));
    EXPECT_NE(objects[i].find(",\"members\":[" + members + "]}"), std::string::npos) << objects[i];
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
       R"(Query "onee" (--query) is not a vertex name of graph ")" + graph +
           "\"; the closest names are \"one\"\n"},
      {"-g 0.5 -m 0.5 --min-size 8abc -q one " + quoted(graph), 1,
       "--min-size must be a positive whole number, not \"8abc\"\n"},
      {"-g 0.5 -m 0.5 -q one -o " + quoted(graph) + " " + quoted(graph), 1,
       "Output file \"" + graph + "\" is the same file as the graph file \"" + graph + "\"\n"},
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
      korvex("--engine classic -g 0.5 -m 0.5 -q one -o " + quoted(out) + " " + quoted(graph));
  ASSERT_EQ(human.status, 0) << human.err;
  EXPECT_EQ(human.out.rfind("korvex:   ", 0), 0U) << human.out;
  for (const char* part :
       {" written to ", " s, peak memory ", " MB\n", "Input:    ", "edge list",
        "5 vertices, 7 edges", "gamma 0.5, mu 0.5, min size 1", "at most q / 0.5 members",
        "Pruning rules:\n", "(degree bound):", "branches ended"}) {
    EXPECT_NE(human.out.find(part), std::string::npos) << part << "\n" << human.out;
  }
  const test_support::ProgramRun stats = korvex(
      "--engine classic -g 0.5 -m 0.5 -q one --stats -o " + quoted(out) + " " + quoted(graph));
  EXPECT_EQ(stats.out.rfind(std::to_string(lines_of(read_file(out)).size()) +
                                " mu, gamma-quasi-cliques discovered!\n\nFunction summary\n",
                            0),
            0U)
      << stats.out;
  // A header line's control bytes (a terminal sequence here) are shown as \xNN; its tab stays.
  const std::string headed = write_file("headed", "from\tto \x1b[2J\n" + std::string(small_edges));
  const test_support::ProgramRun escaped =
      korvex("-g 0.5 -m 0.5 -q one -o " + quoted(temp_path("headed-out")) + " " + quoted(headed));
  ASSERT_EQ(escaped.status, 0) << escaped.err;
  EXPECT_NE(escaped.out.find("read as a header: from\tto \\x1b[2J\n"), std::string::npos)
      << escaped.out;
  EXPECT_EQ(escaped.out.find('\x1b'), std::string::npos);
  // A query file whose first entry is the count of the others says so; one of one query a line
  // does not.
  const std::string counted = write_file("counted", "1\nthree\n");
  const std::string listed = write_file("listed", "three\none\n");
  const test_support::ProgramRun count_first =
      korvex("-g 0.5 -m 0.5 --query-file " + quoted(counted) + " --query-file " + quoted(listed) +
             " -o " + quoted(temp_path("counted-out")) + " " + quoted(graph));
  ASSERT_EQ(count_first.status, 0) << count_first.err;
  EXPECT_NE(count_first.out.find("query file \"" + counted +
                                 "\" was read in the count-first form: its first entry, 1, is the "
                                 "count of the entries after it, not a query vertex\n"),
            std::string::npos)
      << count_first.out;
  EXPECT_EQ(count_first.out.find("query file \"" + listed), std::string::npos) << count_first.out;
  EXPECT_NE(count_first.out.find(" 3 query vertices"), std::string::npos) << count_first.out;
  const test_support::ProgramRun quiet =
      korvex("--engine classic -g 0.5 -m 0.5 -q one --quiet " + quoted(graph));
  EXPECT_EQ(quiet.err, "");
  EXPECT_EQ(quiet.out, read_file(out)) << "the groups go to standard output, nothing else";
}

// A clique of six around one query vertex at mu 0.25: every group found has the 4 members mu
// allows with one query vertex, and the summary says so and what to change, for both engines.
TEST(NamedRun, SummaryExplainsGroupsAtMusSizeCap) {
  std::string clique = "6 15\n";
  for (int u = 0; u < 6; ++u) {
    for (int v = u + 1; v < 6; ++v) {
      clique += std::to_string(u) + " " + std::to_string(v) + "\n";
    }
  }
  const std::string graph = write_file("k6.txt", clique);
  const std::string note =
      "Size cap: 10 of 10 groups have 4 members, the most mu 0.25 allows with one query vertex: "
      "they are parts of larger groups; a smaller mu, such as 0.0625 (up to 16), finds those "
      "groups whole\n";
  for (const char* engine : {"fast", "classic"}) {
    const test_support::ProgramRun capped =
        korvex(std::string("--engine ") + engine + " -g 1 -m 0.25 -q 0 -o " +
               quoted(temp_path("capped")) + " " + quoted(graph));
    ASSERT_EQ(capped.status, 0) << capped.err;
    EXPECT_NE(capped.out.find(note), std::string::npos) << engine << "\n" << capped.out;
    const test_support::ProgramRun whole =
        korvex(std::string("--engine ") + engine + " -g 1 -m 0.0625 -q 0 -o " +
               quoted(temp_path("whole")) + " " + quoted(graph));
    ASSERT_EQ(whole.status, 0) << whole.err;
    EXPECT_EQ(whole.out.find("Size cap:"), std::string::npos) << engine << "\n" << whole.out;
    EXPECT_NE(whole.out.find("1 groups of 6 written"), std::string::npos) << whole.out;
  }
}

// A time limit beyond the clock's range is no limit (its deadline saturates, never overflows),
// and empty values are refused, not taken for absent options.
TEST(NamedRun, HugeTimeLimitRunsToTheEndAndEmptyValuesAreRefused) {
  const std::string graph = write_file("edges", small_edges);
  for (const char* engine : {"fast", "classic"}) {
    const test_support::ProgramRun r =
        korvex(std::string("--engine ") + engine + " -g 0.5 --all --time-limit 1e10 --quiet " +
               quoted(graph));
    EXPECT_EQ(r.status, 0) << engine << ": " << r.err;
    EXPECT_EQ(
        r.out,
        korvex(std::string("--engine ") + engine + " -g 0.5 --all --quiet " + quoted(graph)).out)
        << engine;
  }
  for (const char* option : {"--max-results", "--time-limit", "--threads", "--min-size"}) {
    const test_support::ProgramRun r =
        korvex(std::string("-g 1 --all ") + option + " '' " + quoted(graph));
    EXPECT_EQ(r.status, 1) << option;
    EXPECT_EQ(r.out, "") << option;
    EXPECT_NE(r.err.find(std::string(option) + " must be a positive"), std::string::npos)
        << option << ": " << r.err;
  }
}

// The sets of an output, each member list sorted, the whole sorted: what two engines must agree on.
std::vector<std::string> as_sets(const std::string& output) {
  std::vector<std::string> sets;
  for (const std::string& line : lines_of(output)) {
    std::vector<std::string> members = words_of(line);
    std::sort(members.begin(), members.end());
    std::string set;
    for (const std::string& member : members) {
      set += member + " ";
    }
    sets.push_back(set);
  }
  std::sort(sets.begin(), sets.end());
  return sets;
}

// A numbered graph of n vertices, each pair adjacent with the given percentage, from seed.
std::string random_graph(int n, int percent, std::uint64_t seed) {
  std::uint64_t state = seed;
  std::string edges;
  int count = 0;
  for (int u = 0; u < n; ++u) {
    for (int v = u + 1; v < n; ++v) {
      state = state * 6364136223846793005ULL + 1442695040888963407ULL;
      if (static_cast<int>((state >> 33) % 100) < percent) {
        edges += std::to_string(u) + " " + std::to_string(v) + "\n";
        ++count;
      }
    }
  }
  return std::to_string(n) + " " + std::to_string(count) + "\n" + edges;
}

// A graph on which the search of the first seed alone runs for minutes without finding a set
// at gamma 0.5 with every vertex a query vertex.
std::string hard_graph() { return random_graph(80, 30, 7); }

TEST(NamedRun, FastEngineWritesTheSetsOfTheClassicOne) {
  const std::string tsv = write_file("network.tsv", bundled_network_as_tsv());
  const std::string small = write_file("edges", small_edges);
  const std::string random = write_file("random.txt", random_graph(40, 25, 3));
  const std::string runs[] = {
      "-g 0.9 -m 0.04 --min-size 5 -q YDL140C -q YFR004W -q YER022W " + quoted(tsv),
      "-g 0.6 --all --min-size 4 " + quoted(random),
      "-g 0.5 -m 0.5 -q one -q four " + quoted(small),
  };
  for (const std::string& arguments : runs) {
    const test_support::ProgramRun classic = korvex("--quiet --engine classic " + arguments);
    const test_support::ProgramRun fast = korvex("--quiet --engine fast " + arguments);
    ASSERT_EQ(classic.status, 0) << arguments << classic.err;
    ASSERT_EQ(fast.status, 0) << arguments << fast.err;
    EXPECT_FALSE(classic.out.empty()) << arguments;
    EXPECT_EQ(as_sets(fast.out), as_sets(classic.out)) << arguments;
  }
}

// A cut gzip edge list and a gzip numbered file whose header asks for more memory than the
// process may use are refused, from the file and from standard input, with status 1 and nothing
// written (the earlier output is kept); the size check comes before any allocation (a 4 GB
// address-space limit, left out under the sanitizers, which reserve more).
TEST(NamedRun, DamagedOrOversizedCompressedInputIsRefusedWithNothingWritten) {
  std::string edges;
  for (int i = 0; i < 20000; ++i) {
    edges.append("v").append(std::to_string(i)).append(" v").append(std::to_string(i + 1));
    edges.append("\n");
  }
  const std::string plain = write_file("edges.txt", edges);
  const std::string cut = temp_path("half.gz");
  const std::string huge = temp_path("huge.gz");
  // The runs' own redirection of standard output comes last: the files are written by a shell
  // of its own.
  ASSERT_EQ(test_support::run_command("sh -c \"gzip -c " + quoted(plain) + " | head -c 44600 >" +
                                      quoted(cut) + "; printf '999999999 0\\n' | gzip >" +
                                      quoted(huge) + "\"")
                .status,
            0);
  const std::string output = write_file("earlier", "kept\n");
  const std::string limit = test_support::sanitized ? "" : "ulimit -v 4194304; ";
  struct Case {
    std::string file;
    std::string message;  // after the input's name
  };
  const Case cases[] = {
      {cut, "Error reading \"NAME\": compressed data ends early\n"},
      {huge, test_support::sanitized ? ""
                                     : "Graph file \"NAME\" is too large: 999999999 vertices and "
                                       "0 edges need 25000000079 bytes to be read, more than the "
                                       "4294967296 bytes this process may use\n"},
  };
  for (const Case& c : cases) {
    if (c.message.empty()) {
      continue;
    }
    for (const bool from_stdin : {false, true}) {
      const std::string command = limit + "'" + KORVEX_PROGRAM + "' -g 1 --all -o " +
                                  quoted(output) + " " +
                                  (from_stdin ? "- <" + quoted(c.file) : quoted(c.file));
      const test_support::ProgramRun r = test_support::run_command("sh -c \"" + command + "\"");
      std::string message = c.message;
      message.replace(message.find("NAME"), 4, from_stdin ? "standard input" : c.file);
      EXPECT_EQ(r.status, 1) << command;
      EXPECT_EQ(r.err, message) << command;
      EXPECT_EQ(read_file(output), "kept\n") << command;
    }
  }
}

// A reader that closes the output pipe early (korvex ... | head -1) ends the run quietly by
// SIGPIPE (status 141 in the shell); where SIGPIPE is ignored the write fails with a message
// and status 1.
TEST(NamedRun, ClosedOutputPipeEndsTheRunBySigpipe) {
  std::string edges;
  for (int i = 0; i < 200000; ++i) {  // more output than a pipe holds
    edges.append("v").append(std::to_string(i)).append(" w").append(std::to_string(i));
    edges.append("\n");
  }
  const std::string graph = write_file("pairs.txt", edges);
  const std::string err = temp_path("err");
  const std::string status = temp_path("status");
  for (const bool ignored : {false, true}) {
    const std::string command = std::string(ignored ? "trap '' PIPE; " : "") + "('" +
                                KORVEX_PROGRAM + "' -g 1 --all -o - " + quoted(graph) + " 2>" +
                                quoted(err) + "; echo \\$? >" + quoted(status) + ") | head -1";
    const test_support::ProgramRun r = test_support::run_command("sh -c \"" + command + "\"");
    EXPECT_EQ(lines_of(r.out).size(), 1U) << command;
    EXPECT_EQ(read_file(status), ignored ? "1\n" : "141\n") << command;
    EXPECT_EQ(read_file(err),
              ignored ? "Error writing \"standard output\": Broken pipe\n" : std::string())
        << command;
  }
}

// 1 --- 2 --- 0: no set of more than three vertices, nor of more than 20 with two query
// vertices and mu 0.1. A larger minimum size is an empty run that takes no memory by its value,
// in both searches and on threads (under a 1 GB address-space limit; the limit is left out
// under the sanitizers, which reserve more).
TEST(NamedRun, MinimumSizeBeyondTheGraphIsAnEmptyRunAtOnce) {
  const std::string graph = write_file("path.txt", "3 2\n1 2\n0 2\n");
  const std::string limit = test_support::sanitized ? "" : "ulimit -v 1048576; ";
  for (const char* engine : {"fast", "classic"}) {
    for (const char* threads : {"1", "3"}) {
      for (const char* run : {"-m 0.1 -q 0 -q 1 --min-size 2147483647", "-m 0.1 -q 0 --min-size 12",
                              "--all --min-size 4", "--all --min-size 100000000"}) {
        const std::string arguments = std::string("-g 0.6 ") + run + " --engine " + engine +
                                      " --threads " + threads + " --quiet -o - " + quoted(graph);
        const test_support::ProgramRun r = test_support::run_command(
            // NOLINTNEXTLINE(performance-inefficient-string-concatenation): once a case
            "sh -c \"" + limit + "'" + KORVEX_PROGRAM + "' " + arguments + "\"");
        EXPECT_EQ(r.status, 0) << arguments << ": " << r.err;
        EXPECT_EQ(r.out, "") << arguments;
        EXPECT_EQ(r.err, "") << arguments;
      }
    }
  }
}

TEST(NamedRun, LimitsStopTheRunWithCompleteLinesAndTheirStatus) {
  const std::string tsv = write_file("network.tsv", bundled_network_as_tsv());
  const std::string run = "-g 0.9 -m 0.04 --min-size 5 --query-file " +
                          quoted(write_file("queries", "YDL140C\nYFR004W\nYER022W\n")) +
                          " --format tsv " + quoted(tsv);
  for (const std::string engine : {"classic", "fast"}) {
    std::string engine_run = "--engine ";
    engine_run.append(engine).append(" ").append(run);
    const test_support::ProgramRun whole = korvex("--quiet " + engine_run);
    ASSERT_EQ(whole.status, 0) << whole.err;
    const std::vector<std::string> all = lines_of(whole.out);
    ASSERT_GT(all.size(), 6U);
    const std::string out = temp_path(engine + ".tsv");
    const test_support::ProgramRun limited =
        korvex("--max-results 5 -o " + quoted(out) + " " + engine_run);
    EXPECT_EQ(limited.status, 3) << engine;
    EXPECT_NE(limited.out.find("Stopped:  --max-results 5 reached; the output holds every group "
                               "found until then\n"),
              std::string::npos)
        << limited.out;
    EXPECT_EQ(lines_of(read_file(out)),
              std::vector<std::string>(all.begin(), all.begin() + 6))  // header and 5 rows
        << engine;
  }

  const std::string hard = write_file("hard.txt", hard_graph());
  for (const std::string engine : {"classic", "fast"}) {
    const std::string out = temp_path(engine + ".txt");
    const auto start = std::chrono::steady_clock::now();
    const test_support::ProgramRun timed =
        korvex("--all -g 0.5 --time-limit 0.3 --engine " + engine + " -o " + quoted(out) + " " +
               quoted(hard));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(timed.status, 4) << engine << timed.err;
    EXPECT_NE(timed.out.find("Stopped:  --time-limit 0.3 s reached"), std::string::npos)
        << timed.out;
    EXPECT_LT(seconds, 30) << "the limit stops the search inside its first seed: " << engine;
    const std::string written = read_file(out);
    EXPECT_TRUE(written.empty() || written.back() == '\n') << engine;
  }
}

// SIGTERM in the middle of a long seed: the run stops at the search's next poll, its summary says
// so, and the status is 128 + 15, with every line of the output complete.
TEST(NamedRun, SignalStopsALongSeedWithItsSummary) {
  const std::string hard = write_file("hard.txt", hard_graph());
  const std::string out = temp_path("out.txt");
  std::filesystem::remove(out);  // the run creates it once its inputs are read
  const test_support::ProgramRun r = test_support::run_command(
      std::string("sh -c \"'") + KORVEX_PROGRAM + "' --all -g 0.5 --time-limit 60 -o '" + out +
      "' '" + hard + R"(' & pid=\$!; while [ ! -e ')" + out +
      R"(' ]; do sleep 0.05; done; sleep 0.5; kill -TERM \$pid; wait \$pid")");
  EXPECT_EQ(r.status, 143) << r.err;
  EXPECT_NE(r.out.find("Stopped:  interrupted by SIGTERM; the output holds every group found"),
            std::string::npos)
      << r.out;
  const std::string written = read_file(out);
  EXPECT_TRUE(written.empty() || written.back() == '\n');
}

// The progress line in a pseudo-terminal: a long run shows a line that changes within its
// first seconds, although no seed is finished and no set written.
// What korvex writes on standard error when that is a terminal (a pseudo-terminal), run with
// arguments until it ends or 20 s have passed; none when the machine has no pseudo-terminal.
std::optional<std::string> drawn_on_a_terminal(const std::vector<std::string>& arguments) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
    return std::nullopt;
  }
  const std::string terminal = ::ptsname(master);
  std::vector<const char*> argv = {KORVEX_PROGRAM};
  for (const std::string& argument : arguments) {
    argv.push_back(argument.c_str());
  }
  argv.push_back(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    const int slave = ::open(terminal.c_str(), O_RDWR);
    const int null = ::open("/dev/null", O_WRONLY);
    if (slave < 0 || null < 0 || ::dup2(slave, STDERR_FILENO) < 0 ||
        ::dup2(null, STDOUT_FILENO) < 0) {
      ::_exit(127);
    }
    ::execv(KORVEX_PROGRAM, const_cast<char* const*>(argv.data()));
    ::_exit(127);
  }
  std::string drawn;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (;;) {
    pollfd ready{master, POLLIN, 0};
    if (std::chrono::steady_clock::now() > until || ::poll(&ready, 1, 100) < 0) {
      break;
    }
    if ((ready.revents & POLLIN) != 0) {
      char buffer[4096];
      const ssize_t got = ::read(master, buffer, sizeof buffer);
      if (got <= 0) {
        break;
      }
      drawn.append(buffer, static_cast<std::size_t>(got));
    } else if ((ready.revents & (POLLHUP | POLLERR)) != 0) {
      break;
    }
    int status = 0;
    if (::waitpid(child, &status, WNOHANG) == child) {
      break;
    }
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::close(master);
  return drawn;
}

TEST(NamedRun, ProgressLineMovesInsideALongSeed) {
  const std::string hard = write_file("hard.txt", hard_graph());
  const std::optional<std::string> shown =
      drawn_on_a_terminal({"--engine", "classic", "--all", "-g", "0.5", "--time-limit", "3", "-o",
                           temp_path("out.txt"), hard});
  if (!shown) {
    GTEST_SKIP() << "no pseudo-terminal on this machine";
  }
  const std::string& drawn = *shown;
  std::set<std::string> lines;
  std::size_t at = 0;
  while ((at = drawn.find("\rkorvex: 0 of 80 query vertices, 0 groups written, ", at)) !=
         std::string::npos) {
    const std::size_t end = drawn.find("\033[K", at);
    lines.insert(drawn.substr(at, end - at));
    ++at;
  }
  EXPECT_GE(lines.size(), 2U) << "the line is redrawn with a new time: " << drawn;
  EXPECT_NE(drawn.find("\rkorvex: 0 of 80 query vertices, 0 groups written, 0.0 s"),
            std::string::npos)
      << "the line is drawn at once: " << drawn;
  EXPECT_NE(drawn.find("time left unknown"), std::string::npos) << drawn;
  EXPECT_NE(drawn.find("\r\033[K"), std::string::npos) << "the line is cleared at the end";
}

// The fast search's line, on one thread and on two: its seeds done of all, the current rate, and
// the time left once a seed is done and a second has passed; the last thing drawn wipes it.
TEST(NamedRun, FastSearchProgressShowsSeedsAndTimeLeft) {
  const std::string hard = write_file("hard.txt", hard_graph());
  for (const char* threads : {"1", "2"}) {
    const std::optional<std::string> shown =
        drawn_on_a_terminal({"--all", "-g", "0.6", "--min-size", "5", "--threads", threads,
                             "--time-limit", "2.5", "-o", temp_path("out.txt"), hard});
    if (!shown) {
      GTEST_SKIP() << "no pseudo-terminal on this machine";
    }
    const std::string& drawn = *shown;
    EXPECT_NE(drawn.find(" query vertices, "), std::string::npos) << threads << ": " << drawn;
    EXPECT_NE(drawn.find(" groups/s, "), std::string::npos) << threads << ": " << drawn;
    // Under the sanitizers no seed ends within the limit: the time left stays unknown. Else an
    // estimate is shown, in seconds, minutes or hours as the machine's pace gives it.
    const bool estimated = drawn.find(" s left\033[K") != std::string::npos ||
                           drawn.find(" min left\033[K") != std::string::npos ||
                           drawn.find(" h left\033[K") != std::string::npos;
    EXPECT_TRUE(sanitized ? drawn.find("time left unknown\033[K") != std::string::npos : estimated)
        << threads << ": " << drawn;
    EXPECT_EQ(drawn.substr(drawn.rfind('\r')), "\r\033[K") << threads << ": " << drawn;
  }
}

// The biologist: a TSV of gene names with a header line and no weights, three query proteins
// by name, the groups with their names. Checked against the classic command line on the numbered
// graph that ranlo and awk make of the TSV, with the names joined back.
TEST(NamedRun, BiologistsTaskInOneCommand) {
  const std::string tsv = write_file("network.tsv", bundled_network_as_tsv());
  const std::string groups = temp_path("groups.txt");
  const test_support::ProgramRun r = korvex(
      "--gamma 0.9 --mu 0.04 --min-size 5 --query YDL140C --query YFR004W --query "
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
  const std::string graph = write_file(
      "graph.txt", std::to_string(name.size()) + " " + std::to_string(edges) + "\n" + numbered);
  const std::string queries =
      write_file("queries.txt", "3\n" + std::to_string(number["YDL140C"]) + " " +
                                    std::to_string(number["YFR004W"]) + " " +
                                    std::to_string(number["YER022W"]) + "\n");
  const std::string classic_out = temp_path("classic.txt");
  ASSERT_EQ(
      korvex(quoted(graph) + " 0.9 0.04 " + quoted(queries) + " " + quoted(classic_out) + " 5")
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
  // The named form runs the fast search by default: the same groups, in its own order.
  EXPECT_EQ(as_sets(read_file(groups)), as_sets(joined));
}

// The bundled example as examples/run.sh runs it: its query file read as it is, an ORF name a
// line and its description after '#'.
TEST(NamedRun, TheBundledExampleReadsItsQueryFileAsItIs) {
  const std::string folder = std::string(KORVEX_SOURCE_DIR) + "/examples/yeast-collins2007/";
  const test_support::ProgramRun r =
      korvex("-g 0.9 -m 0.04 --min-size 5 --query-file " + quoted(folder + "queries.txt") + " " +
             quoted(folder + "edges_weighted.txt"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(lines_of(r.out).size(), 81U);
  EXPECT_NE(r.err.find("6 query vertices"), std::string::npos) << r.err;
}

// Files as people have them: an isolated protein pair first (an edge, the summary saying how to
// read it as a header), SIF, and a wide table whose columns are named.
TEST(NamedRun, FilesAsPeopleHaveThem) {
  const struct {
    const char* content;
    const char* options;
    const char* groups;   // the groups written, a line each, members sorted
    const char* summary;  // a line of the summary
  } cases[] = {
      {"CYP51A1 LSS\nUSH1C CDH23\nCDH23 RALA\nRALA USH1C\n", "-g 1 --mu 0.5 -q LSS",
       "CYP51A1 LSS\n",
       "its first line was read as an edge, though its names are on no other line: CYP51A1 LSS\n"
       "          (if it is a header, give --header yes)"},
      {"CYP51A1 LSS\nUSH1C CDH23\n", "-g 1 --all --header yes", "CDH23 USH1C\n",
       "its first line was read as a header: CYP51A1 LSS"},
      {"a pp b c\nb pd c\nd\n", "-g 1 --all", "a b c\nd\n", "SIF file, 4 vertices, 3 edges"},
      {"src\tkind\tdst\tscore\na\tpp\tb\t0.5\nb\tpp\tc\t0.2\n",
       "-g 1 --all --columns src,dst,score", "a b\nb c\n", "its first line was read as a header"},
  };
  for (const auto& c : cases) {
    const std::string graph = write_file("people.txt", c.content);
    const test_support::ProgramRun r = korvex(std::string(c.options) + " " + quoted(graph));
    ASSERT_EQ(r.status, 0) << c.content << r.err;
    std::set<std::string> groups;
    for (const std::string& line : lines_of(r.out)) {
      std::vector<std::string> members = words_of(line);
      std::sort(members.begin(), members.end());
      std::string sorted;
      for (const std::string& member : members) {
        sorted += (sorted.empty() ? "" : " ") + member;
      }
      groups.insert(sorted + "\n");
    }
    std::string joined;
    for (const std::string& group : groups) {
      joined += group;
    }
    EXPECT_EQ(joined, c.groups) << c.content;
    EXPECT_NE(r.err.find(c.summary), std::string::npos) << c.content << r.err;
  }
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
    snap.append(a).append("\t").append(b).append("\n");
    snap.append(b).append("\t").append(a).append("\n");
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
  EXPECT_EQ(as_sets(read_file(named_out)), as_sets(classic));

  // The same graph by its own ids, the labels the user knows.
  const test_support::ProgramRun labels =
      korvex("--engine classic --all -g 0.9 --min-size 10 --quiet " + quoted(edges));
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
