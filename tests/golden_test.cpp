// Golden runs of the korvex program: for a table of runs (the worked example, the random
// instances of the oracle test, and real graphs with every vertex or ten spread vertices as
// queries) the output file's checksum and the numbers of the run summary, all but the cycle
// counts, must stay exactly as recorded. Changes to where the search takes its adjacency answers
// from, or how its state is laid out, must keep every byte and every counter.
//
// To print the values of the current build in the table's form, run the test with
// KORVEX_GOLDEN_PRINT=1 set.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/random_instance.hpp"
#include "testing/test_support.hpp"

namespace korvex {
namespace {

namespace fs = std::filesystem;

// FNV-1a, 64 bits: a checksum of a byte string, folded into hash.
std::uint64_t fnv1a(const std::string& bytes, std::uint64_t hash = 14695981039346656037ULL) {
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ULL;
  }
  return hash;
}

std::string hex(std::uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

// The numbers of a run summary in order, without the timing block (cycle counts differ from run
// to run): the quasi-cliques written, the three call counts and the heuristic counters.
std::string summary_numbers(const std::string& summary) {
  std::istringstream lines(::test_support::summary_without_timing(summary));
  std::string numbers;
  for (std::string line; std::getline(lines, line);) {
    std::string number;
    for (const char c : line + ' ') {
      if (std::isdigit(static_cast<unsigned char>(c)) != 0) {
        number += c;
      } else if (!number.empty()) {
        numbers += (numbers.empty() ? "" : " ") + number;
        number.clear();
      }
    }
  }
  return numbers;
}

struct Result {
  int status = 0;
  std::string output;  // the output file's bytes
  std::string numbers;
};

// Runs korvex on graph with the query file queries; min_size empty means five arguments.
Result run_korvex(const std::string& graph, const std::string& queries, const std::string& gamma,
                  const std::string& mu, const std::string& min_size) {
  const std::string out = ::test_support::temp_path("out.txt");
  std::string command = std::string("'") + KORVEX_PROGRAM + "' '" + graph + "' " + gamma + " " +
                        mu + " '" + queries + "' '" + out + "'";
  if (!min_size.empty()) {
    command += " " + min_size;
  }
  const ::test_support::ProgramRun run = ::test_support::run_command(command);
  return {run.status, ::test_support::read_file(out), summary_numbers(run.out)};
}

// One golden run on a graph of the shared data: every vertex as a query ("all") or the ten
// vertices i * n / 10 ("ten"); heavy rows run only in the plain build.
struct GoldenRow {
  const char* graph;
  const char* queries;
  const char* gamma;
  const char* mu;
  const char* min_size;
  bool heavy;
  std::size_t bytes;     // of the output file
  const char* checksum;  // FNV-1a of the output file
  const char* numbers;   // of the summary
};

// clang-format off
const GoldenRow golden_rows[] = {
    {"yeast-dip", "all", "1", "0.5", "5", true, 26607, "24b4495db586ffc5", "1170 19468 18411 32122 259436 0 259436 0 0 0 0 0 0 259436 0 259436 2 0 336726"},
    {"yeast-dip", "all", "0.9", "0.5", "5", true, 26451, "093d4281dc4b6a37", "1165 25132 22792 47204 409220 52109 444503 0 0 0 0 0 0 270828 13888 299838 2 48979 225833"},
    {"yeast-dip", "ten", "0.9", "0.02", "5", false, 206, "0a4cd8eaffa5bd94", "7 76 66 109 794 54 783 0 0 0 22 0 72 0 0 0 2 27 902"},
    {"yeast-dip", "ten", "0.8", "0.2", "3", false, 1104, "87e557c3e33fc4f5", "50 142 132 134 803 0 350 0 0 30 1186 0 1186 1186 0 1186 2 0 477"},
    {"yeast-gavin2006", "all", "0.9", "0.5", "5", true, 91847, "6cd94c47f70c46a8", "1751 26570 26020 19934 35080 12596 83196 0 0 0 0 0 0 9125 4308 19435 2 5814 12467"},
    {"yeast-gavin2006", "ten", "0.8", "0.2", "3", false, 13261, "82bc74ea16ebc789", "775 1318 1308 1351 175 0 192 0 0 1638 803 0 804 803 0 804 2 0 40"},
    {"yeast-krogan2006-core", "all", "0.75", "0.5", "5", true, 95094, "05e40aaadf01d046", "3222 45912 45220 80183 262672 84461 1427303 0 0 0 0 0 0 18894 25171 4618 2 673605 15631"},
    {"yeast-krogan2006-core", "ten", "0.9", "0.02", "5", false, 10, "b9a65895ee204b7d", "1 39 30 70 435 148 488 0 0 0 4 0 0 0 0 0 2 108 355"},
    {"yeast-collins2007", "ten", "0.8", "0.2", "3", true, 100755, "38fca30764d04f76", "5033 6414 6404 9014 29 0 53 0 0 28662 371 0 371 371 0 371 2 0 19"},
    {"human-string-pc2p", "ten", "0.8", "0.2", "3", true, 26475, "9e79da8d53d102c8", "1325 1837 1832 2367 44 0 38 0 0 5636 252 0 252 252 0 252 2 0 20"},
    {"yeast-biogrid", "ten", "0.8", "0.2", "3", true, 3243511, "a79b06709e9e5091", "149035 167152 167142 286522 3406 0 4578 0 0 1899446 69301 0 69538 69300 0 69538 2 0 3773"},
    {"snap-ca-GrQc", "all", "0.9", "0.5", "5", true, 224364, "83188c2061bf6cb4", "1949 56824 55544 40398 49660 28505 436909 0 0 0 0 0 0 27765 11246 74303 2 23540 43098"},
    {"snap-ca-GrQc", "ten", "0.9", "0.02", "5", false, 494, "e50cdb9093b7f6d5", "18 226 220 371 1201 232 3128 0 0 0 25 0 907 0 0 0 2 340 179"},
    {"snap-ca-CondMat", "all", "1", "0.5", "5", true, 167451, "0c2237c4ae93f798", "4952 105139 99269 156067 843773 0 843773 0 0 0 0 0 0 843773 0 843773 2 0 1076554"},
    {"snap-ca-CondMat", "ten", "0.8", "0.2", "3", true, 3528, "d599a5ce275e3e24", "153 368 359 337 812 0 755 0 0 134 1937 0 1937 1937 0 1937 2 0 157"},
    {"snap-as20000102", "all", "0.9", "0.5", "5", true, 9023, "3c9f8ff257f6587e", "465 16355 14314 31391 1984136 5407 2224957 0 0 0 0 0 0 1561200 968 2124487 2 39554 1752098"},
    {"snap-as20000102", "ten", "0.9", "0.02", "5", true, 6553, "c70c87cf948337b6", "304 3513 3562 4330 66915 3293 102264 0 0 0 3126 140 15738 0 0 0 2 4184 8247"},
    {"snap-p2p-Gnutella31", "all", "0.75", "0.5", "5", true, 782, "61445360ac5593ab", "29 131830 93148 239347 1744921 47891 1011803 0 0 0 0 0 0 442362 49 77623 2 109552 389564"},
    {"snap-email-Eu-core", "ten", "0.8", "0.2", "3", true, 1139080, "a58568fcbfbfa14c", "46121 71723 71777 82845 441 21 1024 0 0 209639 19267 64 20661 19254 64 20661 2 17 148"},
    {"snap-facebook_combined", "ten", "0.8", "0.2", "3", true, 2891584, "6402fd3a09e11de8", "139948 170483 170473 265543 9130 0 23770 0 0 1152224 136580 0 137102 136580 0 137102 2 0 351"},
    {"planted-small", "all", "0.9", "0.5", "5", true, 892581, "d7932ba717a5d3d6", "18682 186954 190939 133206 123033 155868 647593 0 0 0 0 0 0 13761 128539 71411 2 95055 19021"},
    {"planted-small", "ten", "0.8", "0.2", "3", false, 110585, "09b8f8ed7f87993b", "5632 7290 7280 10858 599 0 384 0 0 30132 4514 0 4523 4514 0 4523 2 0 19"},
    {"planted-mid", "all", "1", "0.5", "5", true, 3654802, "11a2e6a47702c03d", "67600 2452884 2426837 4184139 2815543 0 2815543 0 0 0 0 0 0 2815543 0 2815543 2 0 1953575"},
    {"planted-mid", "ten", "0.9", "0.02", "5", true, 68036, "575265704da560e4", "1071 13303 15058 17076 5289 24386 14467 0 0 0 352 2030 10066 0 0 0 2 250 340"},
    {"planted-100k", "ten", "0.8", "0.2", "3", true, 0, "cbf29ce484222325", "0 84 74 158 984 0 337 0 0 0 984 0 984 984 0 984 2 0 10"},
    {"dimacs-p_hat300-1", "all", "1", "0.5", "5", true, 861397, "519fe36a2e8c1648", "45367 234075 233798 367890 733268 0 733268 0 0 0 0 0 0 733268 0 733268 2 0 33916"},
    {"dimacs-MANN_a27", "all", "0.9", "0.5", "5", true, 1402, "e04ae61e84604966", "1 378 377 0 0 0 0 0 0 0 0 0 0 0 0 0 2 0 0"},
};
// clang-format on

// Counts the vertices of a numbered graph file: its first number.
long vertex_count(const std::string& graph) {
  std::istringstream header(::test_support::read_file(graph).substr(0, 64));
  long n = 0;
  header >> n;
  return n;
}

std::string query_file(const std::string& graph, const std::string& kind) {
  const long n = vertex_count(graph);
  std::ostringstream text;
  if (kind == "all") {
    text << n << '\n';
    for (long i = 0; i < n; ++i) {
      text << i << '\n';
    }
  } else {
    text << 10 << '\n';
    for (long i = 0; i < 10; ++i) {
      text << i * n / 10 << '\n';
    }
  }
  return ::test_support::write_file("queries.txt", text.str());
}

bool print_mode() { return std::getenv("KORVEX_GOLDEN_PRINT") != nullptr; }

TEST(GoldenRuns, WorkedExample) {
  // 0 --- 1
  //  \   /
  //    2 --- 3
  const std::string graph = ::test_support::write_file("graph.txt", "4 4\n0 1\n0 2\n1 2\n2 3\n");
  const std::string queries = ::test_support::write_file("queries.txt", "1\n0\n");
  const Result result = run_korvex(graph, queries, "0.5", "0.5", "");
  ASSERT_EQ(result.status, 0);
  EXPECT_EQ(result.output, "0 1\n0 2\n");
  EXPECT_EQ(result.numbers, "2 3 2 3 0 0 0 0 0 2 1 0 1 1 0 1 2 0 0") << result.numbers;
}

TEST(GoldenRuns, OracleInstances) {
  std::uint64_t hash = fnv1a("");
  for (std::uint64_t seed = 1; seed <= 400; ++seed) {
    const search_testing::Instance instance = search_testing::random_instance(seed);
    std::string queries;
    queries += std::to_string(instance.queries.size()) + "\n";
    for (const graph::graph_enum_t q : instance.queries) {
      queries += std::to_string(q) + "\n";
    }
    const Result result =
        run_korvex(::test_support::write_file("graph.txt", instance.graph_file()),
                   ::test_support::write_file("queries.txt", queries), instance.gamma.text(),
                   instance.mu.text(), std::to_string(instance.min_size));
    ASSERT_EQ(result.status, 0) << "instance " << seed;
    hash = fnv1a(result.output + "|" + result.numbers + "\n", hash);
  }
  EXPECT_EQ(hex(hash), "70553cef0009884d");
}

TEST(GoldenRuns, RealGraphs) {
  const fs::path data = KORVEX_DATA_DIR;
  if (!fs::exists(data)) {
    GTEST_SKIP() << "the shared data folder " << data << " is absent";
  }
  for (const GoldenRow& row : golden_rows) {
    const std::string graph = (data / row.graph / "graph.txt").string();
    if (row.heavy && ::test_support::sanitized && !print_mode()) {
      continue;
    }
    const Result result =
        run_korvex(graph, query_file(graph, row.queries), row.gamma, row.mu, row.min_size);
    ASSERT_EQ(result.status, 0) << row.graph;
    const std::string checksum = hex(fnv1a(result.output));
    if (print_mode()) {
      std::printf("    {\"%s\", \"%s\", \"%s\", \"%s\", \"%s\", %s, %zu, \"%s\", \"%s\"},\n",
                  row.graph, row.queries, row.gamma, row.mu, row.min_size,
                  row.heavy ? "true" : "false", result.output.size(), checksum.c_str(),
                  result.numbers.c_str());
      continue;
    }
    SCOPED_TRACE(std::string(row.graph) + " " + row.queries + " gamma " + row.gamma + " mu " +
                 row.mu + " min " + row.min_size);
    EXPECT_EQ(result.output.size(), row.bytes);
    EXPECT_EQ(checksum, row.checksum);
    EXPECT_EQ(result.numbers, row.numbers);
  }
}

}  // namespace
}  // namespace korvex
