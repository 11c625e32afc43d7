// End-to-end runs of korvex that must lose nothing: inputs that are refused, an output that is
// one of the inputs, a stop by signal, a full file system, a file size limit and a small memory
// limit. Each row gives the exit status, the exact message and what becomes of an output file
// that existed before the run.
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "testing/test_support.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::quoted;
using test_support::read_file;
using test_support::temp_path;
using test_support::write_file;

// A random graph of n vertices and m edges. With 3000 and 15000, at gamma 0.5 and mu 0.2 around
// every vertex, it yields 1.7 MB of quasi-cliques, 64 KB of which (the first block written) come
// in the first few per cent of the run, so a run can be stopped or run out of room long before
// its end. With 15000 and 75000, at the same settings, it yields 709016 quasi-cliques of 2.1
// million vertices in all: their index alone (4 bytes per vertex and 9 per set at the least)
// passes 14 MB, so the run cannot end with 8 MB of address space above what korvex needs to
// start. With 200 and 6000, at gamma 0.6 and mu 0.1, the one seed 0 alone searches for minutes.
std::string busy_graph(int n = 3000, std::size_t m = 15000) {
  std::mt19937 random(15);
  std::uniform_int_distribution<int> vertex(0, n - 1);
  std::set<std::pair<int, int>> edges;
  while (edges.size() < m) {
    const int u = vertex(random);
    const int v = vertex(random);
    if (u != v) {
      edges.emplace(std::min(u, v), std::max(u, v));
    }
  }
  std::ostringstream text;
  text << n << ' ' << m << '\n';
  for (const auto& [u, v] : edges) {
    text << u << ' ' << v << '\n';
  }
  return text.str();
}

// The query file of the vertices 0 .. count - 1 in order.
std::string first_queries(int count) {
  std::string text = std::to_string(count) + "\n";
  for (int v = 0; v < count; ++v) {
    text += std::to_string(v) + (v + 1 == count ? "\n" : " ");
  }
  return text;
}

// True when text is a prefix of reference that ends at a line end.
bool is_line_prefix(const std::string& text, const std::string& reference) {
  return (text.empty() || text.back() == '\n') && reference.compare(0, text.size(), text) == 0;
}

enum class Outcome {
  kept,             // the earlier content of the file is unchanged
  complete_lines,   // the file holds the first complete lines of the result, and some of them
  large_lines,      // the same, of the result of the large graph
  seed_zero_lines,  // complete lines of quasi-cliques found from seed 0
};

struct Row {
  std::string name;
  std::string command;  // the shell command, korvex and its arguments
  int signal;           // sent once the output holds a byte; 0: none
  int status;
  std::string err;       // the exact standard error
  std::string out_tail;  // what standard output ends with ("" for nothing at all)
  std::string file;      // the file whose state is checked
  Outcome outcome;
  bool skip;  // the row cannot run here (no tmpfs; under the sanitizers for a memory limit)
};

// The smallest address space, in KB and to 256 KB, under which korvex starts and answers
// --version: what the build maps before any work (the libraries, MPI's among them when the build
// has it, and the sanitizers' shadow when it has those), so that a memory-limit row can allow a
// fixed amount above it whatever the build.
long startup_floor_kb(const std::string& program) {
  long low = 0;         // fails at low (or nothing is known)
  long high = 1 << 20;  // starts at high: 1 GB
  while (high - low > 256) {
    const long middle = (low + high) / 2;
    const test_support::ProgramRun run =
        test_support::run_command("bash -c 'ulimit -v " + std::to_string(middle) + "; exec " +
                                  program + "--version' >/dev/null");
    (run.status == 0 ? high : low) = middle;
  }
  return high;
}

TEST(KorvexFailures, NothingIsLostAndEveryFailureIsOneMessage) {
  const std::string graph = write_file("graph", busy_graph());
  const std::string large_graph = write_file("large-graph", busy_graph(15000, 75000));
  const std::string large_queries = write_file("large-queries", first_queries(15000));
  const std::string queries = write_file("queries", first_queries(3000));
  const std::string earlier_text = "0 1\n0 2\n";
  const std::string earlier = temp_path("earlier");
  const std::string program = quoted(KORVEX_PROGRAM) + " ";
  const long memory_floor_kb = test_support::sanitized ? 0 : startup_floor_kb(program);
  const auto run_with = [&](const std::string& query_file, const std::string& out) {
    return program + quoted(graph) + " 0.5 0.2 " + quoted(query_file) + " " + quoted(out);
  };
  const auto run_large = [&](const std::string& out) {
    return program + quoted(large_graph) + " 0.5 0.2 " + quoted(large_queries) + " " + quoted(out);
  };
  const std::string query_dir = temp_path("query-dir");
  fs::create_directories(query_dir);
  const std::string nul_queries = write_file("nul-queries", std::string(4 << 20, '\0'));
  const std::string huge_queries = write_file("huge-queries", std::string(64 << 20, '9'));
  const std::string symlink = temp_path("graph-symlink");
  const std::string hardlink = temp_path("graph-hardlink");
  fs::remove(symlink);
  fs::remove(hardlink);
  fs::create_symlink(graph, symlink);
  fs::create_hard_link(graph, hardlink);
  const std::string missing = temp_path("missing-graph");
  const std::string tmpfs = temp_path("tmpfs");
  fs::create_directories(tmpfs);
  const std::string tmpfs_copy = temp_path("tmpfs-copy");
  const std::string limited = temp_path("limited");
  const std::string stopped = " the output file ends after the last complete quasi-clique\n";
  const std::string no_space = ": No space left on device\n";
  const std::string shown_nul = "\"" + [] {
    std::string nul;
    for (int i = 0; i < 40; ++i) {
      nul += "\\x00";
    }
    return nul;
  }() + "...\"";

  const std::vector<Row> rows = {
      {"empty query file", run_with(write_file("q-empty", ""), earlier), 0, 1,
       "Query vertex file \"" + temp_path("q-empty") +
           "\" is empty: it must start with the number of query vertices\n",
       "", earlier, Outcome::kept, false},
      {"letter for the count", run_with(write_file("q-letter", "x 1\n"), earlier), 0, 1,
       "Query vertex file \"" + temp_path("q-letter") +
           "\" starts with \"x\", which is not an unsigned number of query vertices\n",
       "", earlier, Outcome::kept, false},
      {"vertex outside the graph", run_with(write_file("q-outside", "2 0 3000\n"), earlier), 0, 1,
       "Query vertex file \"" + temp_path("q-outside") +
           "\": query vertex 2 is 3000, which is not a vertex of the graph (it has 3000 vertices, "
           "numbered from 0)\n",
       "", earlier, Outcome::kept, false},
      {"escape sequence for a vertex", run_with(write_file("q-escape", "1 \x1b[2J\n"), earlier), 0,
       1,
       "Query vertex file \"" + temp_path("q-escape") +
           "\": query vertex 1 is \"\\x1b[2J\", which is not an unsigned number\n",
       "", earlier, Outcome::kept, false},
      {"query file is a directory", run_with(query_dir, earlier), 0, 1,
       "Error reading \"" + query_dir + "\": Is a directory\n", "", earlier, Outcome::kept, false},
      {"query file of NUL bytes", run_with(nul_queries, earlier), 0, 1,
       "Query vertex file \"" + nul_queries + "\" starts with " + shown_nul +
           ", which is not an unsigned number of query vertices\n",
       "", earlier, Outcome::kept, false},
      {"64 MB token under a 100 MB address space",
       "bash -c 'ulimit -v 100000; exec " + run_with(huge_queries, earlier) + "'", 0, 1,
       "Query vertex file \"" + huge_queries + "\" starts with \"" + std::string(40, '9') +
           "...\", which is not an unsigned number of query vertices\n",
       "", earlier, Outcome::kept, test_support::sanitized},
      {"output is the query file", run_with(queries, queries), 0, 1,
       "Output file \"" + queries + "\" is the same file as the query vertex file \"" + queries +
           "\"\n",
       "", queries, Outcome::kept, false},
      {"output is the query file, fast engine",
       program + "--engine fast " + quoted(graph) + " 0.5 0.2 " + quoted(queries) + " " +
           quoted(queries),
       0, 1,
       "Output file \"" + queries + "\" is the same file as the query vertex file \"" + queries +
           "\"\n",
       "", queries, Outcome::kept, false},
      {"output is the graph through a symlink", run_with(queries, symlink), 0, 1,
       "Output file \"" + symlink + "\" is the same file as the graph file \"" + graph + "\"\n", "",
       graph, Outcome::kept, false},
      {"output is the graph through a hard link", run_with(queries, hardlink), 0, 1,
       "Output file \"" + hardlink + "\" is the same file as the graph file \"" + graph + "\"\n",
       "", graph, Outcome::kept, false},
      {"missing graph file",
       program + quoted(missing) + " 0.5 0.2 " + quoted(queries) + " " + quoted(earlier), 0, 1,
       "Unable to open file \"" + missing + "\": No such file or directory\n", "", earlier,
       Outcome::kept, false},
      {"SIGINT", run_with(queries, earlier), SIGINT, 130, "",
       "Run interrupted by SIGINT:" + stopped, earlier, Outcome::complete_lines, false},
      {"SIGTERM", run_with(queries, earlier), SIGTERM, 143, "",
       "Run interrupted by SIGTERM:" + stopped, earlier, Outcome::complete_lines, false},
      {"full file system",
       test_support::on_small_tmpfs(tmpfs, 256, run_with(queries, tmpfs + "/out"), "out",
                                    tmpfs_copy),
       0, 1, "Error writing \"" + tmpfs + "/out\"" + no_space, "", tmpfs_copy,
       Outcome::complete_lines, !test_support::can_mount_tmpfs()},
      {"file size limit", "bash -c 'ulimit -f 200; exec " + run_with(queries, limited) + "'", 0, 1,
       "Error writing \"" + limited + "\": File too large\n", "", limited, Outcome::complete_lines,
       false},
      // The index grows with the sets written: with 8 MB above what korvex needs to start (the
      // large graph and the search's per-seed structures take little of it) it runs out before
      // the run ends.
      {"8 MB of address space above the start",
       "bash -c 'ulimit -v " + std::to_string(memory_floor_kb + 8192) + "; exec " +
           run_large(limited) + "'",
       0, 1, "Error enlarging quasi-clique maximality index: Cannot allocate memory\n", "", limited,
       Outcome::large_lines, test_support::sanitized},
      {"--help to a full device", "bash -c '" + program + "--help >/dev/full'", 0, 1,
       "Error writing standard output" + no_space, "", earlier, Outcome::kept, false},
  };
  const std::string complete = temp_path("complete");
  const test_support::ProgramRun full = test_support::run_command(run_with(queries, complete));
  ASSERT_EQ(full.status, 0) << full.err;
  const std::string reference = read_file(complete);
  std::string large_reference;
  if (!test_support::sanitized) {
    const test_support::ProgramRun large = test_support::run_command(run_large(complete));
    ASSERT_EQ(large.status, 0) << large.err;
    large_reference = read_file(complete);
  }
  // A stop inside one long seed: the search unwinds at its next poll, long before the seed ends.
  const std::string dense = write_file("dense", busy_graph(200, 6000));
  const std::string seed_zero = write_file("seed-zero", "1\n0\n");
  const std::string one_seed = temp_path("one-seed");
  std::vector<Row> all_rows = rows;
  all_rows.push_back(
      {"SIGINT inside a long seed",
       program + quoted(dense) + " 0.6 0.1 " + quoted(seed_zero) + " " + quoted(one_seed), SIGINT,
       130, "", "Run interrupted by SIGINT:" + stopped, one_seed, Outcome::seed_zero_lines, false});
  for (const Row& row : all_rows) {
    if (row.skip) {
      std::cout << "[ SKIPPED  ] " << row.name << ": not possible on this machine or build\n";
      continue;
    }
    std::ofstream(earlier, std::ios::binary) << earlier_text;
    if (row.signal != 0) {
      fs::remove(row.file);  // the signal is sent once the output holds a byte
    }
    fs::remove(limited);
    const std::string before = read_file(row.file);
    const test_support::ProgramRun r =
        test_support::run_and_signal(row.command, row.signal, row.file);
    EXPECT_EQ(r.status, row.status) << row.name;
    EXPECT_EQ(r.err, row.err) << row.name;
    if (row.out_tail.empty()) {
      EXPECT_EQ(r.out, "") << row.name;
    } else {
      EXPECT_TRUE(r.out.ends_with(row.out_tail)) << row.name << ": " << r.out;
    }
    const std::string after = read_file(row.file);
    if (row.outcome == Outcome::kept) {
      EXPECT_EQ(after, before) << row.name;
    } else if (row.outcome == Outcome::seed_zero_lines) {
      ASSERT_FALSE(after.empty()) << row.name;
      EXPECT_EQ(after.back(), '\n') << row.name;
      EXPECT_EQ(after.rfind("0 ", 0), 0U) << row.name;
      EXPECT_EQ(after.find("\n\n"), std::string::npos) << row.name;
    } else {
      const std::string& whole = row.outcome == Outcome::large_lines ? large_reference : reference;
      ASSERT_FALSE(after.empty()) << row.name;
      EXPECT_TRUE(is_line_prefix(after, whole)) << row.name;
      EXPECT_LT(after.size(), whole.size()) << row.name;
    }
  }
  fs::remove(nul_queries);
  fs::remove(huge_queries);
}

}  // namespace
