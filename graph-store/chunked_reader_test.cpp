// Tests of the threaded block reader: whatever the block size and the thread count, a file
// reads into the graph, the bad-vertex report and the failure that the one-thread reader gives.
#include <algorithm>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "graph-store/graph.hpp"
#include "graph-store/test_graphs.hpp"

namespace {

using graph::graph_enum_t;

// Everything a read shows: every list, the largest degree, the warnings, and the failure.
struct ReadResult {
  std::vector<std::vector<graph_enum_t>> lists;
  graph::graph_size_t max_degree = 0;
  std::string reported;
  std::string failure;
  int status = 0;

  bool operator==(const ReadResult&) const = default;
};

ReadResult read_with(const std::string& path, graph::ReadOptions options) {
  ReadResult result;
  options.warnings = [&](std::string_view text) { result.reported += text; };
  try {
    const graph::GraphPtr G = graph::read_graph(path, options);
    for (graph_enum_t u = 0; u < G->num_vertices; ++u) {
      result.lists.push_back(graph_test::edge_list(*G, u));
    }
    result.max_degree = G->max_degree;
  } catch (const common::Failure& failure) {
    result.failure = failure.message();
    result.status = failure.status();
  }
  return result;
}

// Reads text with the one-thread reader and then in blocks of every size in chunk_sizes with
// 1, 2, 3 and 8 threads, and expects the same result each time.
void expect_same_reads(const std::string& name, const std::string& text,
                       const std::vector<std::size_t>& chunk_sizes) {
  const std::string path = graph_test::write_file("chunked.txt", text);
  const ReadResult expected =
      read_with(path, graph::ReadOptions{.threads = 1, .parallel_bytes = text.size() + 1});
  for (const std::size_t chunk : chunk_sizes) {
    for (const int threads : {1, 2, 3, 8}) {
      const ReadResult got = read_with(
          path, graph::ReadOptions{.threads = threads, .chunk_bytes = chunk, .parallel_bytes = 0});
      EXPECT_EQ(got.failure, expected.failure)
          << "graph: " << name << ", block " << chunk << ", threads " << threads;
      EXPECT_EQ(got.reported, expected.reported)
          << "graph: " << name << ", block " << chunk << ", threads " << threads;
      EXPECT_TRUE(got == expected)
          << "graph: " << name << ", block " << chunk << ", threads " << threads;
    }
  }
}

TEST(ChunkedRead, SmallFilesReadAsOnOneThreadAtEveryBlockSize) {
  const struct {
    const char* name;
    const char* file;
  } cases[] = {
      {"isolated vertices", "3 0\n"},
      {"triangle", "3 3\n0 2\n0 1\n2 1\n"},
      {"self-loop and repeat", "3 4\n1 1\n0 2\n2 0\n1 1\n"},
      {"any white space, records across lines", "3\t4 0\r\n\n1\v\f 1\t2 2\n\n0   1\t\t\r"},
      {"no line end at the end", "3 2\n0 1\n1 2"},
      {"ten-digit numbers", "3 2\n0000000001 2\n2147483647 1\n"},
      {"numbers beyond 32 bits", "3 3\n0 99999999999\n2147483648 2\n1 2\n"},
      {"signs midway", "10 3\n1 2\n+7 -8\n3 4\n"},
      {"bad vertices in many records", "3 6\n0 3\n5 1\n1 2\n9 9\n2 0\n1 4\n"},
      {"nothing after the last record is read", "2 1\n0 1\n9 x junk"},
      {"ends in a later record", "4 5\n0 1\n2 1\n3 0\n1"},
      {"ends after white space", "4 5\n0 1\n2 1\n3 0\n\n\n"},
      {"not a number in a later record", "4 4\n0 1\n2 1\n3 0\n1 z\n"},
      {"bad vertex before a failure", "4 4\n0 7\n2 1\n3 0\n1 2x\n"},
  };
  for (const auto& c : cases) {
    expect_same_reads(c.name, c.file, {1, 2, 3, 4, 5, 7, 11, 64, 4096});
  }
}

// The text of a random graph file whose numbers are separated by runs of every kind of white
// space, with a bad vertex in about one record in fifty; ends after edges of its m records.
std::string mixed_text(int n, int m, int edges, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> vertex(0, n - 1);
  std::uniform_int_distribution<int> bad(0, 49);
  const std::string spaces = " \t\n\v\f\r";
  std::uniform_int_distribution<std::size_t> space(0, spaces.size() - 1);
  std::uniform_int_distribution<int> run(1, 3);
  const auto separator = [&] {
    std::string text;
    for (int i = run(random); i > 0; --i) {
      text += spaces[space(random)];
    }
    return text;
  };
  std::string text = std::to_string(n) + separator() + std::to_string(m);
  for (int i = 0; i < edges; ++i) {
    const int u = bad(random) == 0 ? n + vertex(random) : vertex(random);
    text += separator() + std::to_string(u) + separator() + std::to_string(vertex(random));
  }
  return text + separator();
}

TEST(ChunkedRead, LargerFilesReadAsOnOneThread) {
  const struct {
    const char* name;
    std::string file;
  } cases[] = {
      {"complete, bad vertices in many blocks", mixed_text(500, 4000, 4000, 1)},
      {"ends early, in a later block", mixed_text(500, 4000, 3000, 2)},
      {"many vertices, few records each", mixed_text(20000, 3000, 3000, 3)},
  };
  for (const auto& c : cases) {
    expect_same_reads(c.name, c.file, {13, 1000, 4096, 1 << 20});
  }
}

// Every list of G in order, with num_edges and max_degree.
std::vector<std::vector<graph_enum_t>> lists_of(const graph::Graph& G) {
  std::vector<std::vector<graph_enum_t>> lists;
  for (graph_enum_t u = 0; u < G.num_vertices; ++u) {
    EXPECT_EQ(G.active[u], 1);
    std::vector<graph_enum_t>& list = lists.emplace_back();
    for (graph::graph_size_t i = 0; i < G.vertex[u].degree; ++i) {
      list.push_back(G.vertex[u].edge_list[i].vertex);
    }
  }
  lists.push_back(
      {static_cast<graph_enum_t>(G.num_edges), static_cast<graph_enum_t>(G.max_degree)});
  return lists;
}

// build_distinct_graph against build_graph of the pairs a set of the edges seen in order keeps:
// the first pair of each edge, in either orientation, whatever the thread count. Hubs give lists
// longer than the entry-by-entry search takes; few repeats (the largest graph) are packed in the
// block, many into a new one; a list without repeats is left whole.
TEST(DistinctGraph, KeepsTheFirstPairOfEachEdgeOnEveryThreadCount) {
  for (const int n : {2, 50, 5000, 200000}) {
    for (const bool repeats : {true, false}) {
      std::mt19937 random(static_cast<unsigned>(n));
      std::vector<graph_enum_t> ends;
      const auto vertex = [&](int hubs) {
        const int v = static_cast<int>(random() % static_cast<unsigned>(n));
        return random() % 4 == 0 ? v % hubs : v;  // a quarter of the ends on a few hubs
      };
      std::vector<graph_enum_t> expected;
      std::set<std::pair<int, int>> seen;
      for (int draw = 0; draw < 200000; ++draw) {
        const int a = vertex(std::min(n, 3));
        const int b = vertex(std::min(n, 40));
        if (a == b) {
          continue;
        }
        const bool first = seen.insert(std::minmax(a, b)).second;
        if (first || repeats) {
          ends.push_back(a);
          ends.push_back(b);
        }
        if (first) {
          expected.push_back(a);
          expected.push_back(b);
        }
      }
      const auto want =
          lists_of(*graph::build_graph(n, expected, std::numeric_limits<std::int64_t>::max(), 0));
      for (const int threads : {1, 3, 8}) {
        std::vector<graph_enum_t> given = ends;
        const graph::DistinctGraph got = graph::build_distinct_graph(
            n, given, std::numeric_limits<std::int64_t>::max(), 0, threads);
        const std::string where = "n " + std::to_string(n) + ", " + std::to_string(threads) +
                                  " threads" + (repeats ? "" : ", no repeats");
        EXPECT_EQ(lists_of(*got.G), want) << where;
        EXPECT_EQ(got.repeats,
                  static_cast<graph::graph_size_t>((ends.size() - expected.size()) / 2))
            << where;
        EXPECT_TRUE(given.empty()) << where;
      }
    }
  }
}

}  // namespace
